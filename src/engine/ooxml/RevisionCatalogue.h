// The one catalogue of tracked-change element names, and the namespace lookup it relies on.
#pragma once

#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine::ooxml {

// The namespaces the engine tells apart (R: relationships); everything else is Other.
enum class Ns { Other, W, M, W14, Mc, R };

// The namespace a URI names; Ns::Other for every one not listed above.
Ns NamespaceOfUri(std::string_view uri);

// What an element of the catalogue records.
enum class Role {
    Inserted,        // inserted content, mark, row or math object (ins, moveTo, conflictIns)
    Deleted,         // deleted content, mark, row or math object (del, moveFrom, conflictDel)
    MoveRange,       // start or end of a move range
    WrapperInsStart, // a custom-XML / content-control tag was inserted: range start
    WrapperInsEnd,
    WrapperDelStart, // ... deleted: range start
    WrapperDelEnd,
    Snapshot, // the previous properties (rPrChange, pPrChange, ...)
    CellInserted,
    CellDeleted,
    CellMerged,
    NumberingChange,
    DeletedText,     // w:delText
    DeletedInstrText // w:delInstrText
};

// One entry: the element's name, its role and the name of its mirror image for Reject.
struct RevisionName
{
    Ns ns;
    const char* local;
    Role role;
    const char* reversed; // nullptr when Reject has nothing to swap
};

// A qualified name cut at its first colon; the prefix is empty when there is none.
struct SplitName
{
    std::string_view prefix;
    std::string_view local;
};

// A qualified name already measured, cut at its first colon. Names are a few bytes long: a loop is quicker than
// a call.
inline SplitName Split(std::string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i)
        if (name[i] == ':')
            return {name.substr(0, i), name.substr(i + 1)};
    return {{}, name};
}

// Splits a name in one scan: the passes ask this of every node, so it neither measures nor copies twice.
inline SplitName Split(const char* name)
{
    const char* colon = nullptr;
    const char* end = name;
    for (; *end != '\0'; ++end)
        if (*end == ':' && colon == nullptr)
            colon = end;
    if (colon == nullptr)
        return {{}, {name, static_cast<std::size_t>(end - name)}};
    return {{name, static_cast<std::size_t>(colon - name)}, {colon + 1, static_cast<std::size_t>(end - colon - 1)}};
}

// An element's namespace and local name, worked out once so a pass can test it against many names.
struct ElementName
{
    bool element = false; // false for text, comments and the like; then ns and local mean nothing
    Ns ns = Ns::Other;
    std::string_view local;

    bool is(Ns wanted, std::string_view name) const { return element && local == name && ns == wanted; }
    bool isW(std::string_view name) const { return is(Ns::W, name); }
};

// Where a part binds its prefixes, when that is known before its tree is read.
enum class Declarations { Anywhere, OnRootOnly };

// Maps the prefixes declared in one part to the namespaces above, wherever the part declares them. A prefix
// the part binds to different namespaces in different places is resolved per element, by the declarations
// in scope there.
class PartNames
{
public:
    // Reads every namespace declaration under root and on its ancestors; with OnRootOnly (the part's text
    // binds no prefix below the root otherwise than the root does) only those on root and its ancestors.
    explicit PartNames(pugi::xml_node root, Declarations declarations = Declarations::Anywhere);
    // The prefixes (prefix, namespace URI) a root element declares, for a part that binds none otherwise below it.
    explicit PartNames(const std::vector<std::pair<std::string_view, std::string_view>>& rootDeclarations);
    // Namespace of an element or attribute name such as "w:p"; Other for a prefix bound to different
    // namespaces in different places, which only the element using it can tell.
    Ns nsOf(std::string_view qualifiedName) const;
    // Namespace bound to a prefix ("" for the default namespace), with the same exception.
    Ns nsOfPrefix(std::string_view prefix) const;
    // Namespace bound to prefix in scope at element.
    Ns nsAt(pugi::xml_node element, std::string_view prefix) const;
    // True when some prefix is bound to different namespaces in different places: the answers then belong
    // to the tree as read, and a tree reshaped since needs a new PartNames.
    bool scoped() const { return !m_scopedIndex.empty(); }
    // True when an element below the root declares a namespace.
    bool declaresBelowRoot() const { return m_declaresBelowRoot; }
    // Local part of a qualified name.
    static std::string_view localOf(std::string_view qualifiedName);
    // Local name of node when it is an element of namespace ns, otherwise empty.
    std::string_view localIn(pugi::xml_node node, Ns ns) const;
    // True when node is the element local in namespace ns.
    bool is(pugi::xml_node node, Ns ns, std::string_view local) const;
    bool isW(pugi::xml_node node, std::string_view local) const { return is(node, Ns::W, local); }
    // Namespace and local name of node.
    ElementName element(pugi::xml_node node) const;
    // The catalogue entry of an element, or nullptr.
    const RevisionName* revision(pugi::xml_node node) const;
    const RevisionName* revision(const ElementName& name) const;
    // Qualified name for a new element of namespace ns ("w:p" in nearly every file).
    std::string qualify(Ns ns, std::string_view local) const;

    // Child element local in namespace ns, or a null node.
    pugi::xml_node child(pugi::xml_node parent, Ns ns, std::string_view local) const;
    // Attribute local in namespace ns of node, or a null attribute.
    pugi::xml_attribute attr(pugi::xml_node node, Ns ns, std::string_view local) const;
    pugi::xml_attribute attrW(pugi::xml_node node, std::string_view local) const { return attr(node, Ns::W, local); }

private:
    struct PrefixHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view prefix) const { return std::hash<std::string_view>{}(prefix); }
    };
    struct PlaceHash
    {
        std::size_t operator()(const std::pair<const void*, std::size_t>& place) const
        {
            return std::hash<const void*>{}(place.first) ^ (place.second * 0x9e3779b97f4a7c15U);
        }
    };
    // Up to this many prefixes are compared one by one, which is quicker than hashing.
    static constexpr std::size_t kScannedPrefixes = 16;
    // What the table answers for a prefix bound to different namespaces in different places.
    static constexpr Ns kScoped = static_cast<Ns>(-1);

    Ns tableNs(std::string_view prefix) const;
    // Only prefixes of the namespaces told apart are kept (ns is never Other): every other one answers Other
    // anyway, and a part may declare hundreds of thousands of them.
    void addDeclaration(std::string_view prefix, Ns ns, std::unordered_set<std::string>& seen);
    void finishTable();
    void setQualifiedPrefixes();
    void findScopedPrefixes(const std::vector<pugi::xml_node>& declaring);
    void resolveScoped(pugi::xml_node root);

    std::vector<std::pair<std::string, Ns>> m_prefixes;
    std::unordered_map<std::string, Ns, PrefixHash, std::equal_to<>> m_byPrefix; // filled for many prefixes
    std::array<std::optional<std::string>, 6> m_qualified;                       // "w:" and the like, by Ns
    bool m_declaresBelowRoot = false;
    // The prefixes bound to different namespaces, numbered, and what each means on the elements that use it
    // (by element and number), worked out in one walk so a lookup never climbs the tree.
    std::unordered_map<std::string, std::size_t, PrefixHash, std::equal_to<>> m_scopedIndex;
    std::unordered_map<std::pair<const void*, std::size_t>, Ns, PlaceHash> m_scopedAt;
};

// The catalogue entry for a namespace and local name, or nullptr.
const RevisionName* FindRevisionName(Ns ns, std::string_view local);
// The catalogue entry with this local name in whatever namespace, or nullptr: a walk tests the name first
// and looks up the prefix only for the few elements that pass.
const RevisionName* RevisionNamed(std::string_view local);
// A quick test of local names against a set of them, by length and first and last character: true for every
// name of the set and for few others.
class LocalNameFilter
{
public:
    void add(std::string_view local);
    bool mayBe(std::string_view local) const
    {
        const std::size_t length = local.size();
        return length != 0 && length < kLongest && (m_first[length] & bitOf(local.front())) != 0 &&
               (m_last[length] & bitOf(local.back())) != 0;
    }

private:
    static constexpr std::size_t kLongest = 64;
    static std::uint64_t bitOf(char c) { return std::uint64_t{1} << (static_cast<unsigned char>(c) & 63); }

    std::array<std::uint64_t, kLongest> m_first{};
    std::array<std::uint64_t, kLongest> m_last{};
};

// The catalogue's local names (all shorter than 64 characters).
LocalNameFilter RevisionNameFilter();

// True for the qualified name ("w:ins", "w14:conflictDel"...) of an element that records a tracked
// change, assuming the usual prefixes.
bool IsRevisionElement(std::string_view qualifiedName);

// Number of tracked-change elements in the tree under root (root included), matched by namespace.
std::size_t CountRevisionElements(pugi::xml_node root);

// True when the tree under root holds any tracked-change element; stops at the first one.
bool HoldsRevisionElements(pugi::xml_node root, const PartNames& names);

// False only when the unparsed XML text certainly holds no tracked-change element: no tag's local name is
// one of the catalogue's, whatever its prefix. Text in an encoding other than UTF-8 or Latin-1 counts as
// holding some.
bool MayHoldRevisionElements(std::string_view xml);

// False only when the unparsed XML text certainly binds no prefix below its root element to another of the
// namespaces told apart than its root does: then the root's declarations tell what every name means. Text in
// an encoding other than UTF-8 or Latin-1 counts as binding some.
bool MayRebindNamespacesBelowRoot(std::string_view xml);

} // namespace engine::ooxml
