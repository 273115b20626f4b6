// The names of the elements that record tracked changes, and per-part namespace lookup.
#include "engine/ooxml/RevisionCatalogue.h"

#include "engine/passes/TreeWalk.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace engine::ooxml {

namespace {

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

constexpr std::array kNamespaces{
    KnownNamespace{"http://schemas.openxmlformats.org/wordprocessingml/2006/main", Ns::W},
    KnownNamespace{"http://purl.oclc.org/ooxml/wordprocessingml/main", Ns::W},
    KnownNamespace{"http://schemas.openxmlformats.org/officeDocument/2006/math", Ns::M},
    KnownNamespace{"http://purl.oclc.org/ooxml/officeDocument/math", Ns::M},
    KnownNamespace{"http://schemas.microsoft.com/office/word/2010/wordml", Ns::W14},
    KnownNamespace{"http://schemas.openxmlformats.org/markup-compatibility/2006", Ns::Mc},
};

Ns NamespaceOfUri(std::string_view uri)
{
    for (const auto& known : kNamespaces)
        if (uri == known.uri)
            return known.ns;
    return Ns::Other;
}

std::string_view PrefixOf(std::string_view qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view{} : qualifiedName.substr(0, colon);
}

} // namespace

PartNames::PartNames(pugi::xml_node root)
{
    root = passes::ElementRoot(root);
    auto declare = [this](pugi::xml_node node) {
        for (const auto attribute : node.attributes()) {
            const std::string_view name = attribute.name();
            if (name == "xmlns")
                m_prefixes.emplace_back("", NamespaceOfUri(attribute.value()));
            else if (name.starts_with("xmlns:"))
                m_prefixes.emplace_back(std::string(name.substr(6)), NamespaceOfUri(attribute.value()));
        }
    };
    for (auto ancestor = root.parent(); ancestor; ancestor = ancestor.parent())
        declare(ancestor);
    // Declarations below the root are rare but legal.
    passes::WalkTree(root, [&](pugi::xml_node node) {
        if (node.type() != pugi::node_element)
            return false;
        declare(node);
        return true;
    });
    // Nearly every element is WordprocessingML: its prefixes are tried first.
    std::stable_partition(m_prefixes.begin(), m_prefixes.end(),
                          [](const auto& prefix) { return prefix.second == Ns::W; });
}

Ns PartNames::nsOf(std::string_view qualifiedName) const
{
    const auto prefix = PrefixOf(qualifiedName);
    for (const auto& [declared, ns] : m_prefixes)
        if (declared == prefix)
            return ns;
    return Ns::Other;
}

std::string_view PartNames::localOf(std::string_view qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

bool PartNames::is(pugi::xml_node node, Ns ns, std::string_view local) const
{
    if (node.type() != pugi::node_element)
        return false;
    const std::string_view name = node.name();
    return localOf(name) == local && nsOf(name) == ns;
}

const RevisionName* PartNames::revision(pugi::xml_node node) const
{
    if (node.type() != pugi::node_element)
        return nullptr;
    const std::string_view name = node.name();
    const auto ns = nsOf(name);
    return ns == Ns::W || ns == Ns::W14 ? FindRevisionName(ns, localOf(name)) : nullptr;
}

std::string PartNames::qualify(Ns ns, std::string_view local) const
{
    for (const auto& [declared, candidate] : m_prefixes)
        if (candidate == ns)
            return declared.empty() ? std::string(local) : declared + ":" + std::string(local);
    return std::string(ns == Ns::M ? "m:" : "w:") + std::string(local);
}

pugi::xml_node PartNames::child(pugi::xml_node parent, Ns ns, std::string_view local) const
{
    for (auto node = parent.first_child(); node; node = node.next_sibling())
        if (is(node, ns, local))
            return node;
    return {};
}

pugi::xml_attribute PartNames::attrW(pugi::xml_node node, std::string_view local) const
{
    for (auto attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        if (localOf(name) == local && nsOf(name) == Ns::W)
            return attribute;
    }
    return {};
}

const RevisionName* FindRevisionName(Ns ns, std::string_view local)
{
    // Every element of every pass is looked up here, so the catalogue is hashed once by local name.
    static const auto byLocal = [] {
        std::unordered_map<std::string_view, const RevisionName*> map;
        for (const auto& entry : kNames)
            map.emplace(entry.local, &entry);
        return map;
    }();
    const auto found = byLocal.find(local);
    return found != byLocal.end() && found->second->ns == ns ? found->second : nullptr;
}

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
        return node.type() == pugi::node_element;
    });
    return count;
}

} // namespace engine::ooxml
