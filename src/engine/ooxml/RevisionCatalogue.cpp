// The names of the elements that record tracked changes, and per-part namespace lookup.
#include "engine/ooxml/RevisionCatalogue.h"

#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/TagScan.h"
#include "engine/ooxml/TreeWalk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::ooxml {

namespace {

// Each entry holds a namespace, a local name, a role, and the local name of its opposite entry, or
// nullptr when it has none. Every local name appears once and is at most 30 characters long.
// CatalogueIndex depends on this, because it finds entries by name and length alone and checks the
// namespace afterwards.
constexpr std::array kNames{
    RevisionName{Ns::W, "ins", Role::Inserted, "del"},
    RevisionName{Ns::W, "del", Role::Deleted, "ins"},
    RevisionName{Ns::W, "moveTo", Role::Inserted, "moveFrom"},
    RevisionName{Ns::W, "moveFrom", Role::Deleted, "moveTo"},
    RevisionName{Ns::W14, "conflictIns", Role::Inserted, "conflictDel"},
    RevisionName{Ns::W14, "conflictDel", Role::Deleted, "conflictIns"},
    RevisionName{Ns::W, "moveFromRangeStart", Role::MoveRange, nullptr},
    RevisionName{Ns::W, "moveFromRangeEnd", Role::MoveRange, nullptr},
    RevisionName{Ns::W, "moveToRangeStart", Role::MoveRange, nullptr},
    RevisionName{Ns::W, "moveToRangeEnd", Role::MoveRange, nullptr},
    RevisionName{Ns::W, "customXmlInsRangeStart", Role::WrapperInsStart, "customXmlDelRangeStart"},
    RevisionName{Ns::W, "customXmlInsRangeEnd", Role::WrapperInsEnd, "customXmlDelRangeEnd"},
    RevisionName{Ns::W, "customXmlDelRangeStart", Role::WrapperDelStart, "customXmlInsRangeStart"},
    RevisionName{Ns::W, "customXmlDelRangeEnd", Role::WrapperDelEnd, "customXmlInsRangeEnd"},
    RevisionName{Ns::W, "customXmlMoveToRangeStart", Role::WrapperInsStart, "customXmlMoveFromRangeStart"},
    RevisionName{Ns::W, "customXmlMoveToRangeEnd", Role::WrapperInsEnd, "customXmlMoveFromRangeEnd"},
    RevisionName{Ns::W, "customXmlMoveFromRangeStart", Role::WrapperDelStart, "customXmlMoveToRangeStart"},
    RevisionName{Ns::W, "customXmlMoveFromRangeEnd", Role::WrapperDelEnd, "customXmlMoveToRangeEnd"},
    RevisionName{Ns::W14, "customXmlConflictInsRangeStart", Role::WrapperInsStart, "customXmlConflictDelRangeStart"},
    RevisionName{Ns::W14, "customXmlConflictInsRangeEnd", Role::WrapperInsEnd, "customXmlConflictDelRangeEnd"},
    RevisionName{Ns::W14, "customXmlConflictDelRangeStart", Role::WrapperDelStart, "customXmlConflictInsRangeStart"},
    RevisionName{Ns::W14, "customXmlConflictDelRangeEnd", Role::WrapperDelEnd, "customXmlConflictInsRangeEnd"},
    RevisionName{Ns::W, "rPrChange", Role::Snapshot, nullptr},
    RevisionName{Ns::W, "pPrChange", Role::Snapshot, nullptr},
    RevisionName{Ns::W, "sectPrChange", Role::Snapshot, nullptr},
    RevisionName{Ns::W, "tblPrChange", Role::Snapshot, nullptr},
    RevisionName{Ns::W, "tblPrExChange", Role::Snapshot, nullptr},
    RevisionName{Ns::W, "tblGridChange", Role::Snapshot, nullptr},
    RevisionName{Ns::W, "trPrChange", Role::Snapshot, nullptr},
    RevisionName{Ns::W, "tcPrChange", Role::Snapshot, nullptr},
    RevisionName{Ns::W, "cellIns", Role::CellInserted, "cellDel"},
    RevisionName{Ns::W, "cellDel", Role::CellDeleted, "cellIns"},
    RevisionName{Ns::W, "cellMerge", Role::CellMerged, nullptr},
    RevisionName{Ns::W, "numberingChange", Role::NumberingChange, nullptr},
    RevisionName{Ns::W, "delText", Role::DeletedText, nullptr},
    RevisionName{Ns::W, "delInstrText", Role::DeletedInstrText, nullptr},
};

struct KnownNamespace
{
    const char* uri;
    Ns ns;
};

// W, M and R each have two URIs, W14 and Mc one each. A URI not listed here maps to Ns::Other.
constexpr std::array kNamespaces{
    KnownNamespace{"http://schemas.openxmlformats.org/wordprocessingml/2006/main", Ns::W},
    KnownNamespace{"http://purl.oclc.org/ooxml/wordprocessingml/main", Ns::W},
    KnownNamespace{"http://schemas.openxmlformats.org/officeDocument/2006/math", Ns::M},
    KnownNamespace{"http://purl.oclc.org/ooxml/officeDocument/math", Ns::M},
    KnownNamespace{"http://schemas.microsoft.com/office/word/2010/wordml", Ns::W14},
    KnownNamespace{"http://schemas.openxmlformats.org/markup-compatibility/2006", Ns::Mc},
    KnownNamespace{"http://schemas.openxmlformats.org/officeDocument/2006/relationships", Ns::R},
    KnownNamespace{"http://purl.oclc.org/ooxml/officeDocument/relationships", Ns::R},
};

// For example, "w:ins" gives "w" and "ins" gives "".
std::string_view PrefixOf(std::string_view qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view{} : qualifiedName.substr(0, colon);
}

// "xmlns" or "xmlns:..." without measuring the attribute name first.
bool IsDeclaration(const char* name)
{
    // The && chain stops at the first byte that differs, so it never reads past the terminator of
    // a shorter name: "xml" fails at name[3]. "xmlns" and "xmlns:w" are accepted, "xmlnsx" is not.
    return name[0] == 'x' && name[1] == 'm' && name[2] == 'l' && name[3] == 'n' && name[4] == 's' &&
           (name[5] == '\0' || name[5] == ':');
}

// The catalogue grouped by the length of the local name: most element names fail on the length alone.
class CatalogueIndex
{
public:
    // Each entry goes into the bucket for its local name's length. There are 32 buckets, and every
    // catalogue name is shorter than that.
    CatalogueIndex()
    {
        for (const auto& entry : kNames) {
            const std::string_view local = entry.local;
            m_byLength[local.size()].push_back(&entry);
        }
    }
    // A name of 32 or more characters returns nullptr without indexing. Bucket 0 is always empty
    // because no catalogue name is empty, so local[0] is never read for an empty name. Comparing
    // the first character before the whole name rejects most names in the same bucket cheaply.
    const RevisionName* find(std::string_view local) const
    {
        if (local.size() >= m_byLength.size())
            return nullptr;
        for (const RevisionName* entry : m_byLength[local.size()])
            if (entry->local[0] == local[0] && local == entry->local)
                return entry;
        return nullptr;
    }

private:
    std::array<std::vector<const RevisionName*>, 32> m_byLength;
};

// The index is built once, on first use, by any of the lookups below, and is shared by all of
// them.
const CatalogueIndex& Catalogue()
{
    static const CatalogueIndex index;
    return index;
}

} // namespace

// The comparison is exact and case-sensitive.
Ns NamespaceOfUri(std::string_view uri)
{
    for (const auto& known : kNamespaces)
        if (uri == known.uri)
            return known.ns;
    return Ns::Other;
}

namespace {

// NamespaceOfUri for a value in the tree, which is not measured: nearly every URI differs from each known one
// within its first bytes.
Ns namespaceOfValue(const char* uri)
{
    // strcmp needs a NUL-terminated value, which pugixml attribute values are.
    for (const auto& known : kNamespaces)
        if (std::strcmp(uri, known.uri) == 0)
            return known.ns;
    return Ns::Other;
}

} // namespace

// Declarations from the root's ancestors and from the root, or from the whole subtree, become a
// prefix table. The order of the steps matters. finishTable builds the table that
// findScopedPrefixes reads. setQualifiedPrefixes has to run after scoping so it skips prefixes
// that are scoped. resolveScoped runs last, and only when some prefix is bound to different
// namespaces.
PartNames::PartNames(pugi::xml_node root, Declarations declarations)
{
    root = passes::ElementRoot(root);
    std::unordered_set<std::string> seen;
    std::vector<pugi::xml_node> declaring;
    // True when node declares any namespace.
    auto declare = [&](pugi::xml_node node) {
        // Any xmlns attribute counts as a declaration, even one with an unknown URI, but only
        // known URIs enter the table. Nodes that declare are kept so findScopedPrefixes can read
        // them again.
        bool declares = false;
        for (auto attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
            const char* name = attribute.name();
            if (!IsDeclaration(name))
                continue;
            declares = true;
            if (const Ns ns = namespaceOfValue(attribute.value()); ns != Ns::Other)
                addDeclaration(name[5] == ':' ? std::string_view(name + 6) : std::string_view(), ns, seen);
        }
        if (declares)
            declaring.push_back(node);
        return declares;
    };
    // Declarations on ancestors are in scope at the root too, so they feed the table first,
    // nearest ancestor first.
    for (auto ancestor = root.parent(); ancestor; ancestor = ancestor.parent())
        declare(ancestor);
    // Declarations below the root are rare but legal.
    if (declarations == Declarations::OnRootOnly)
        declare(root);
    else
        passes::WalkTree(root, [&](pugi::xml_node node) {
            if (node.type() != pugi::node_element)
                return false;
            // Only a declaration on a node other than the root can bind a prefix differently
            // inside the part.
            if (declare(node) && node != root)
                m_declaresBelowRoot = true;
            return true;
        });
    finishTable();
    if (m_declaresBelowRoot)
        findScopedPrefixes(declaring);
    setQualifiedPrefixes();
    if (!m_scopedIndex.empty())
        resolveScoped(root);
}

// No tree is given, so no prefix becomes scoped and nsAt always answers from the table.
// Declarations of unknown URIs are dropped.
PartNames::PartNames(const std::vector<std::pair<std::string_view, std::string_view>>& rootDeclarations)
{
    std::unordered_set<std::string> seen;
    for (const auto& [prefix, uri] : rootDeclarations)
        if (const Ns ns = NamespaceOfUri(uri); ns != Ns::Other)
            addDeclaration(prefix, ns, seen);
    finishTable();
    setQualifiedPrefixes();
}

// The key is the prefix, then a newline, then one character derived from ns. A prefix cannot hold
// a newline, so two different pairs cannot give the same key. The same prefix bound to two known
// namespaces gives two entries.
void PartNames::addDeclaration(std::string_view prefix, Ns ns, std::unordered_set<std::string>& seen)
{
    // Producers repeat the same declarations on many elements; one copy answers the same.
    if (seen.insert(std::string(prefix) + '\n' + static_cast<char>('0' + static_cast<int>(ns))).second)
        m_prefixes.emplace_back(std::string(prefix), ns);
}

// stable_partition keeps declaration order within the W entries and within the rest. The map is
// built only when the table has more than kScannedPrefixes entries; smaller tables are scanned by
// tableNs. emplace keeps the first entry of a repeated prefix, just as the scan returns the first
// match.
void PartNames::finishTable()
{
    // Nearly every element is WordprocessingML: its prefixes are tried first.
    std::stable_partition(m_prefixes.begin(), m_prefixes.end(),
                          [](const auto& prefix) { return prefix.second == Ns::W; });
    if (m_prefixes.size() > kScannedPrefixes)
        for (const auto& [prefix, ns] : m_prefixes)
            m_byPrefix.emplace(prefix, ns);
}

// For each namespace, the first prefix in table order wins, so W prefixes come first. A default
// declaration gives "" so names are written unprefixed, and other prefixes get a colon. Scoped
// prefixes are skipped because they do not mean the same thing everywhere.
void PartNames::setQualifiedPrefixes()
{
    for (const auto& [prefix, ns] : m_prefixes)
        if (ns != kScoped && !m_qualified[static_cast<std::size_t>(ns)])
            m_qualified[static_cast<std::size_t>(ns)] = prefix.empty() ? prefix : prefix + ":";
}

// A declaration makes its prefix scoped when the table knows the prefix but the declaration's URI
// maps to a different namespace. For example, if w is bound to W and a descendant binds w to the
// math URI, w becomes scoped. Prefixes the table maps to Ns::Other never become scoped.
void PartNames::findScopedPrefixes(const std::vector<pugi::xml_node>& declaring)
{
    // Every declaration of a kept prefix is held against the namespace the table has for it.
    for (const pugi::xml_node node : declaring)
        for (auto attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
            const char* name = attribute.name();
            if (!IsDeclaration(name))
                continue;
            const std::string_view prefix = name[5] == ':' ? std::string_view(name + 6) : std::string_view();
            const Ns ns = tableNs(prefix);
            if (ns == Ns::Other || ns == kScoped || NamespaceOfUri(attribute.value()) == ns)
                continue;
            // size() is read before the insert, so indices run 0, 1, 2 and so on. A prefix found
            // again keeps its first index, because emplace does not replace an existing key.
            m_scopedIndex.emplace(std::string(prefix), m_scopedIndex.size());
            if (const auto found = m_byPrefix.find(prefix); found != m_byPrefix.end())
                found->second = kScoped;
        }
    // When there is no map, tableNs reads the vector, so the vector entries are marked only after
    // every declaration has been checked against the unmarked table.
    if (!m_scopedIndex.empty())
        for (auto& [prefix, ns] : m_prefixes)
            if (m_scopedIndex.count(prefix) != 0)
                ns = kScoped;
}

// The walk keeps one stack of bindings per scoped prefix. Each stack starts with the binding in
// scope above the root, or Ns::Other when there is none. An element's own declarations are pushed
// before its name and attributes are recorded, so they apply to the element itself. The leave
// callback pops them again. Attribute bindings are stored under their owning element, which is
// where attr looks them up.
void PartNames::resolveScoped(pugi::xml_node root)
{
    // Each scoped prefix's bindings in scope, innermost last, and the declarations to undo on leaving.
    std::vector<std::vector<Ns>> bound(m_scopedIndex.size());
    for (const auto& [prefix, index] : m_scopedIndex) {
        const auto uri = NamespaceInScope(root.parent(), prefix);
        bound[index].push_back(uri ? NamespaceOfUri(*uri) : Ns::Other);
    }
    std::vector<std::pair<pugi::xml_node, std::size_t>> declared;
    const auto indexOf = [&](std::string_view prefix) -> std::optional<std::size_t> {
        const auto found = m_scopedIndex.find(prefix);
        return found == m_scopedIndex.end() ? std::nullopt : std::optional(found->second);
    };
    const auto record = [&](pugi::xml_node element, const char* name) {
        if (const auto index = indexOf(Split(name).prefix))
            m_scopedAt[{element.internal_object(), *index}] = bound[*index].back();
    };
    passes::WalkTree(
        root,
        [&](pugi::xml_node node) {
            if (node.type() != pugi::node_element)
                return false;
            for (auto attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
                const char* name = attribute.name();
                if (!IsDeclaration(name))
                    continue;
                if (const auto index = indexOf(name[5] == ':' ? std::string_view(name + 6) : std::string_view())) {
                    bound[*index].push_back(NamespaceOfUri(attribute.value()));
                    declared.emplace_back(node, *index);
                }
            }
            record(node, node.name());
            for (auto attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute())
                if (!IsDeclaration(attribute.name()))
                    record(node, attribute.name());
            return true;
        },
        [&](pugi::xml_node node) {
            // declared works as a stack, so the entries on top belong to the node being left, and
            // each one pops the binding it pushed.
            for (; !declared.empty() && declared.back().first == node; declared.pop_back())
                bound[declared.back().second].pop_back();
        });
}

// Scoping is ignored here: a scoped prefix gives Ns::Other through nsOfPrefix.
Ns PartNames::nsOf(std::string_view qualifiedName) const
{
    return nsOfPrefix(PrefixOf(qualifiedName));
}

Ns PartNames::nsOfPrefix(std::string_view prefix) const
{
    const Ns ns = tableNs(prefix);
    return ns == kScoped ? Ns::Other : ns;
}

// An unscoped prefix means the same thing everywhere, so the table answers. A scoped one uses the
// binding recorded for this element. kScoped is only ever set for prefixes held in m_scopedIndex.
Ns PartNames::nsAt(pugi::xml_node element, std::string_view prefix) const
{
    const Ns ns = tableNs(prefix);
    if (ns != kScoped)
        return ns;
    const std::size_t index = m_scopedIndex.find(prefix)->second;
    if (const auto found = m_scopedAt.find({element.internal_object(), index}); found != m_scopedAt.end())
        return found->second;
    // An element made or renamed since the walk.
    const auto uri = NamespaceInScope(element, prefix);
    return uri ? NamespaceOfUri(*uri) : Ns::Other;
}

// The map is used when it was built. Otherwise the table is scanned in order, W prefixes first. An
// unknown prefix gives Ns::Other.
Ns PartNames::tableNs(std::string_view prefix) const
{
    if (!m_byPrefix.empty()) {
        const auto found = m_byPrefix.find(prefix);
        return found == m_byPrefix.end() ? Ns::Other : found->second;
    }
    for (const auto& [declared, ns] : m_prefixes)
        if (SameName(declared, prefix))
            return ns;
    return Ns::Other;
}

// For example, "w:ins" gives "ins", and a name without a colon is returned whole.
std::string_view PartNames::localOf(std::string_view qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

// The result is empty unless node is an element whose name resolves to ns.
std::string_view PartNames::localIn(pugi::xml_node node, Ns ns) const
{
    const auto [prefix, local] = Split(node.name());
    if (local.empty() || node.type() != pugi::node_element || nsAt(node, prefix) != ns)
        return {};
    return local;
}

ElementName PartNames::element(pugi::xml_node node) const
{
    // Text nodes, the commonest non-elements, have no name: they are told apart without asking the type.
    const char* name = node.name();
    // The name is tested first; only named nodes need the type check.
    if (*name == '\0' || node.type() != pugi::node_element)
        return {};
    const auto [prefix, local] = Split(name);
    return {true, nsAt(node, prefix), local};
}

const RevisionName* PartNames::revision(const ElementName& name) const
{
    // Only W and W14 have catalogue entries. The entry must also carry the same namespace:
    // "w14:ins" finds the ins entry, but that entry is W, so the result is nullptr.
    if (!name.element || (name.ns != Ns::W && name.ns != Ns::W14))
        return nullptr;
    const RevisionName* entry = Catalogue().find(name.local);
    return entry != nullptr && entry->ns == name.ns ? entry : nullptr;
}

bool PartNames::is(pugi::xml_node node, Ns ns, std::string_view local) const
{
    const auto split = Split(node.name());
    // The local name is compared first because it is the cheapest test; namespace resolution runs
    // only when it matches.
    return split.local == local && node.type() == pugi::node_element && nsAt(node, split.prefix) == ns;
}

const RevisionName* PartNames::revision(pugi::xml_node node) const
{
    const auto [prefix, local] = Split(node.name());
    // The catalogue lookup comes before the type check and namespace resolution because most names
    // fail on their length alone.
    const RevisionName* entry = Catalogue().find(local);
    if (entry == nullptr || node.type() != pugi::node_element)
        return nullptr;
    return nsAt(node, prefix) == entry->ns ? entry : nullptr;
}

// This uses the prefix the part declares for ns. When there is none, or only a scoped one, the
// result uses "m:" for Ns::M and "w:" for any other namespace.
std::string PartNames::qualify(Ns ns, std::string_view local) const
{
    if (const auto& prefix = m_qualified[static_cast<std::size_t>(ns)])
        return *prefix + std::string(local);
    return std::string(ns == Ns::M ? "m:" : "w:") + std::string(local);
}

pugi::xml_node PartNames::child(pugi::xml_node parent, Ns ns, std::string_view local) const
{
    for (auto node = parent.first_child(); node; node = node.next_sibling())
        if (is(node, ns, local))
            return node;
    return {};
}

pugi::xml_attribute PartNames::attr(pugi::xml_node node, Ns ns, std::string_view local) const
{
    for (auto attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const auto split = Split(attribute.name());
        // An attribute's prefix is resolved in the scope of the element that owns it.
        if (split.local == local && nsAt(node, split.prefix) == ns)
            return attribute;
    }
    return {};
}

const RevisionName* RevisionNamed(std::string_view local)
{
    return Catalogue().find(local);
}

void LocalNameFilter::add(std::string_view local)
{
    // Empty names, and names of kLongest characters or more, add nothing. For each other name, the
    // bitOf values of its first and last bytes are ORed into the masks for its length.
    if (local.empty() || local.size() >= kLongest)
        return;
    m_first[local.size()] |= bitOf(local.front());
    m_last[local.size()] |= bitOf(local.back());
}

LocalNameFilter RevisionNameFilter()
{
    LocalNameFilter filter;
    for (const auto& entry : kNames)
        filter.add(entry.local);
    return filter;
}

const RevisionName* FindRevisionName(Ns ns, std::string_view local)
{
    const RevisionName* entry = Catalogue().find(local);
    return entry != nullptr && entry->ns == ns ? entry : nullptr;
}

// Only the literal prefixes "w" and "w14" count, and declarations are not read. Any other prefix
// gives Ns::Other, which no entry has, so "x:ins" is false while "w:ins" is true.
bool IsRevisionElement(std::string_view qualifiedName)
{
    const auto prefix = PrefixOf(qualifiedName);
    const Ns ns = prefix == "w" ? Ns::W : prefix == "w14" ? Ns::W14 : Ns::Other;
    return FindRevisionName(ns, PartNames::localOf(qualifiedName)) != nullptr;
}

std::size_t CountRevisionElements(pugi::xml_node root)
{
    root = passes::ElementRoot(root);
    const PartNames names(root);
    std::size_t count = 0;
    passes::WalkTree(root, [&](pugi::xml_node node) {
        if (names.revision(node))
            ++count;
        // Only elements are descended into.
        return node.type() == pugi::node_element;
    });
    return count;
}

bool HoldsRevisionElements(pugi::xml_node root, const PartNames& names)
{
    root = passes::ElementRoot(root);
    if (!root)
        return false;
    // Walked by hand so the search ends at the first hit instead of visiting the rest of the tree.
    for (auto node = root;;) {
        if (names.revision(node))
            return true;
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        for (;;) {
            if (node == root)
                return false;
            if (const auto next = node.next_sibling()) {
                node = next;
                break;
            }
            node = node.parent();
        }
    }
}

namespace {

// The bytes the XML parser takes into an element name; any other byte ends it.
bool IsNameByte(unsigned char byte)
{
    // Bytes of 0x80 and above are accepted so that multi-byte UTF-8 names stay whole.
    return byte >= 0x80 || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '_' || byte == ':' || byte == '-' || byte == '.';
}

// The first "xmlns" in text from at on. Sixteen places at a time are tested for its 'x', 'n' and 's' where the
// processor has SSE2: "xml:space", on every run of text, is passed over without a comparison.
std::size_t findXmlns(std::string_view text, std::size_t at)
{
#if defined(__SSE2__)
    const auto load = [&](std::size_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + offset));
    };
    // Lane i is a candidate when bytes at+i, at+i+3 and at+i+4 are 'x', 'n' and 's'; the full
    // compare confirms it. The bound at + 20 <= size keeps the load at at+4 inside text.
    // Candidates are taken lowest lane first, so the first hit is the earliest one. find then
    // covers the tail that no block reached.
    for (; at + 16 + 4 <= text.size(); at += 16) {
        const __m128i x = _mm_cmpeq_epi8(load(at), _mm_set1_epi8('x'));
        const __m128i n = _mm_cmpeq_epi8(load(at + 3), _mm_set1_epi8('n'));
        const __m128i s = _mm_cmpeq_epi8(load(at + 4), _mm_set1_epi8('s'));
        for (auto candidates = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(x, _mm_and_si128(n, s))));
             candidates != 0; candidates &= candidates - 1) {
            const std::size_t found = at + static_cast<std::size_t>(__builtin_ctz(candidates));
            if (text.substr(found, 5) == "xmlns")
                return found;
        }
    }
#endif
    return text.find("xmlns", at);
}

// UTF-16 and UTF-32 text is told by its byte order mark or the zero bytes around its first '<'.
bool LooksWideEncoded(std::string_view xml)
{
    const std::string_view head = xml.substr(0, 4);
    // A zero byte anywhere in the first four bytes is enough to count the text as wide.
    return head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE") || head.find('\0') != std::string_view::npos;
}

} // namespace

// Byte scans cannot read wide text, so it is always answered true. For narrow text, each name
// after a '<' is looked up by the part after its first colon, ignoring namespaces, so any prefix
// can give a true answer. An end tag such as "</w:ins>" has '/' first, which reads as an empty
// name and is skipped.
bool MayHoldRevisionElements(std::string_view xml)
{
    if (LooksWideEncoded(xml))
        return true;
    // Every start tag is '<' and its name; a '<' in a comment or CDATA only makes the answer more cautious.
    const CatalogueIndex& catalogue = Catalogue();
    const char* const end = xml.data() + xml.size();
    for (const char* at = xml.data(); at < end;) {
        const auto* open = static_cast<const char*>(std::memchr(at, '<', static_cast<std::size_t>(end - at)));
        if (open == nullptr)
            return false;
        const char* name = open + 1;
        const char* local = name; // after the first colon, as the passes split names
        const char* stop = name;
        for (; stop < end && IsNameByte(static_cast<unsigned char>(*stop)); ++stop)
            if (*stop == ':' && local == name)
                local = stop + 1;
        if (stop > name && catalogue.find({local, static_cast<std::size_t>(stop - local)}) != nullptr)
            return true;
        // When no name follows, the scan resumes just after the '<', so it always moves forward.
        at = stop > name ? stop : name;
    }
    return false;
}

// The answer is false only when every later "xmlns" that reads as a declaration binds its prefix
// to the same namespace the root binds it to. Text that is wide, has no root tag, has a doctype or
// another "<!" form, or has an unterminated instruction or comment is answered true.
bool MayRebindNamespacesBelowRoot(std::string_view xml)
{
    if (LooksWideEncoded(xml))
        return true;
    // The root's start tag is the first tag that is not a declaration, an instruction or a comment.
    std::size_t at = 0;
    for (;;) {
        at = xml.find('<', at);
        if (at == std::string_view::npos)
            return true;
        const std::string_view rest = xml.substr(at);
        // A processing instruction ends with "?>" and a comment with "-->". Any other tag ends the
        // search as the candidate root.
        const std::string_view close = rest.starts_with("<?") ? "?>" : rest.starts_with("<!--") ? "-->" : "";
        if (close.empty())
            break;
        at = xml.find(close, at + 2);
        if (at == std::string_view::npos)
            return true;
        at += close.size();
    }
    if (xml.substr(at).starts_with("<!"))
        return true;
    // A root tag longer than this (hundreds of thousands of declarations) is not looked at: its declarations
    // cost far more to read than a walk of the tree below it.
    constexpr std::ptrdiff_t kLongestRootTag = 64 * 1024;
    const char* const stop = xml.data() + xml.size();
    const char* const open = xml.data() + at;
    std::vector<std::pair<std::string_view, Ns>> bound; // by the root
    bool doubtful = false;
    // The root's declarations are collected, and the walk stops at an attribute starting more than
    // 64 KiB into the tag. A value containing '&' counts as doubtful because its raw text is not
    // the decoded URI. A null close, a tag that is too long, or a doubtful value all give true.
    const char* close = WalkAttributes(
        tagscan::ReadName(open, open + 1, stop), stop, [&](std::string_view name, std::string_view value) {
            if (name.data() - open > kLongestRootTag)
                return false;
            if (name == "xmlns" || name.starts_with("xmlns:")) {
                // min turns "xmlns" into the empty prefix instead of reading past its end. Unknown
                // URIs are stored as Ns::Other.
                bound.emplace_back(name.substr(std::min<std::size_t>(name.size(), 6)), NamespaceOfUri(value));
                doubtful = doubtful || value.find('&') != std::string_view::npos;
            }
            return true;
        });
    if (close == nullptr || close - open > kLongestRootTag || doubtful)
        return true;
    // This is the first binding the root makes for prefix, or Ns::Other when it makes none.
    const auto boundByRoot = [&](std::string_view prefix) {
        for (const auto& [declared, ns] : bound)
            if (declared == prefix)
                return ns;
        return Ns::Other;
    };
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // Every later "xmlns" after a space is read as a declaration, as every real one is (one in text or in
    // a value only makes the answer more cautious); one binding a prefix to another namespace than the root
    // does may change what names mean below it.
    for (auto found = findXmlns(xml, static_cast<std::size_t>(close - xml.data())); found != std::string_view::npos;
         found = findXmlns(xml, found + 5)) {
        // found is at least close, which is past the root's '<', so found - 1 is always inside the
        // text.
        if (!isSpace(xml[found - 1]))
            continue;
        std::size_t next = found + 5;
        std::size_t prefixEnd = next;
        if (next < xml.size() && xml[next] == ':')
            for (prefixEnd = ++next; prefixEnd < xml.size() && IsNameByte(static_cast<unsigned char>(xml[prefixEnd]));)
                ++prefixEnd;
        const std::string_view prefix = xml.substr(next, prefixEnd - next);
        next = prefixEnd;
        while (next < xml.size() && isSpace(xml[next]))
            ++next;
        // Without a following '=', the "xmlns" is not a declaration.
        if (next == xml.size() || xml[next] != '=')
            continue;
        ++next;
        while (next < xml.size() && isSpace(xml[next]))
            ++next;
        if (next == xml.size() || (xml[next] != '"' && xml[next] != '\''))
            continue;
        const auto valueEnd = xml.find(xml[next], next + 1);
        // An opening quote that is never closed gives the cautious answer.
        if (valueEnd == std::string_view::npos)
            return true;
        const std::string_view uri = xml.substr(next + 1, valueEnd - next - 1);
        // For example, if the root binds w to W and a later xmlns:w maps to M, the answer is true.
        // An unknown URI for a prefix the root leaves unbound gives Ns::Other on both sides and is
        // ignored. A known URI for such a prefix gives true.
        if (uri.find('&') != std::string_view::npos || NamespaceOfUri(uri) != boundByRoot(prefix))
            return true;
    }
    return false;
}

} // namespace engine::ooxml
