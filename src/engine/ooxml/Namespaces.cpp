// Element names by namespace, whatever prefix a producer chose.
#include "engine/ooxml/Namespaces.h"

#include "engine/ooxml/XmlWalk.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::ooxml {

std::string_view LocalName(std::string_view qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> PrefixOf(pugi::xml_node root, std::string_view uri)
{
    for (pugi::xml_attribute attribute = root.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        if (attribute.value() != uri)
            continue;
        if (name == "xmlns")
            return std::string();
        if (name.starts_with("xmlns:"))
            return std::string(name.substr(6)) + ":";
    }
    return std::nullopt;
}

Prefixes::Prefixes(pugi::xml_node root)
{
    for (pugi::xml_attribute attribute = root.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        const std::string_view value = attribute.value();
        std::string prefix;
        if (name == "xmlns")
            prefix = "";
        else if (name.starts_with("xmlns:"))
            prefix = std::string(name.substr(6)) + ":";
        else
            continue;
        if (value == kWordNamespace || value == kWordStrictNamespace)
            m_w = prefix;
        else if (value == kRelationshipsNamespace || value == kRelationshipsStrictNamespace)
            m_r = prefix;
    }
}

} // namespace engine::ooxml

namespace engine::ooxml {

namespace {

constexpr std::string_view kXmlUri = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsUri = "http://www.w3.org/2000/xmlns/";

// "xmlns:p" -> "p"; nothing for other names, the default namespace's "xmlns" included.
std::optional<std::string_view> DeclaredPrefix(std::string_view attributeName)
{
    if (!attributeName.starts_with("xmlns:"))
        return std::nullopt;
    return attributeName.substr(6);
}

bool IsDeclaration(std::string_view attributeName)
{
    return attributeName == "xmlns" || attributeName.starts_with("xmlns:");
}

} // namespace

void DeclareOnRoot(pugi::xml_node root)
{
    // The namespace of each prefix declared below root; nullptr once it is bound to two different ones.
    std::unordered_map<std::string_view, const char*> below;
    ForEachElement(root, [&](pugi::xml_node element) {
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const auto prefix = DeclaredPrefix(attribute.name());
            if (!prefix)
                continue;
            const auto [found, added] = below.emplace(*prefix, attribute.value());
            if (!added && found->second != nullptr && std::string_view(found->second) != attribute.value())
                found->second = nullptr;
        }
        return Walk::Enter;
    });
    if (below.empty())
        return;
    std::unordered_map<std::string_view, std::string_view> onRoot;
    for (pugi::xml_attribute attribute = root.first_attribute(); attribute; attribute = attribute.next_attribute())
        if (const auto prefix = DeclaredPrefix(attribute.name()))
            onRoot.emplace(*prefix, attribute.value());
    std::vector<std::pair<std::string, std::string>> added;
    for (auto& [prefix, uri] : below) {
        if (uri == nullptr)
            continue;
        const auto found = onRoot.find(prefix);
        if (found == onRoot.end())
            added.emplace_back("xmlns:" + std::string(prefix), uri);
        else if (found->second != uri)
            uri = nullptr; // root binds it otherwise: the declarations below stay where they are
    }
    // The tree changes only after the walks: the names and values looked at are pugixml's own strings.
    std::vector<std::pair<pugi::xml_node, pugi::xml_attribute>> redundant;
    ForEachElement(root, [&](pugi::xml_node element) {
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
             attribute = attribute.next_attribute())
            if (const auto prefix = DeclaredPrefix(attribute.name()); prefix && below.at(*prefix) != nullptr)
                redundant.emplace_back(element, attribute);
        return Walk::Enter;
    });
    for (auto [element, attribute] : redundant)
        element.remove_attribute(attribute);
    for (const auto& [name, uri] : added)
        root.append_attribute(name.c_str()).set_value(uri.c_str());
}

void CarryDeclarations(pugi::xml_node node, pugi::xml_node upTo)
{
    if (node.type() != pugi::node_element)
        return;
    for (pugi::xml_node ancestor = node.parent(); ancestor; ancestor = ancestor.parent()) {
        for (pugi::xml_attribute attribute = ancestor.first_attribute(); attribute;
             attribute = attribute.next_attribute())
            if (IsDeclaration(attribute.name()) && !node.attribute(attribute.name()))
                node.append_copy(attribute);
        if (ancestor == upTo)
            return;
    }
}

std::string NamespaceFault(pugi::xml_node root)
{
    // Each prefix's bindings in scope, innermost last; what one element declared is undone when it closes.
    std::unordered_map<std::string_view, std::vector<std::string_view>> bound{{"xml", {kXmlUri}}};
    std::vector<std::string_view> declaredOrder;
    std::vector<std::size_t> scopeStarts;
    const auto lookup = [&](std::string_view prefix) -> std::optional<std::string_view> {
        const auto found = bound.find(prefix);
        if (found == bound.end() || found->second.empty() || found->second.back().empty())
            return std::nullopt;
        return found->second.back();
    };
    const auto isQualifiedName = [](std::string_view name) {
        const auto colon = name.find(':');
        return !name.empty() && (colon == std::string_view::npos ||
                                 (colon != 0 && colon + 1 < name.size() && name.find(':', colon + 1) == name.npos));
    };
    // Attributes of one element by namespace and local name, to find two that are the same.
    std::vector<std::pair<std::string_view, std::string_view>> names;
    std::string fault;
    const auto check = [&](pugi::xml_node element) -> std::string {
        const std::string_view elementName = element.name();
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const std::string_view name = attribute.name();
            if (!IsDeclaration(name))
                continue;
            const std::string_view uri = attribute.value();
            const std::string_view prefix = name.size() == 5 ? std::string_view() : name.substr(6);
            if (name.size() > 5 && !isQualifiedName(name))
                return "the declaration " + std::string(name) + " is not a qualified name";
            if (prefix == "xmlns" || uri == kXmlnsUri || (prefix == "xml") != (uri == kXmlUri))
                return "the declaration " + std::string(name) + "=\"" + std::string(uri) +
                       "\" misuses a reserved prefix or namespace";
            if (!prefix.empty() && uri.empty())
                return "the declaration " + std::string(name) + " binds its prefix to no namespace";
            bound[prefix].push_back(uri);
            declaredOrder.push_back(prefix);
        }
        if (!isQualifiedName(elementName))
            return "the element name " + std::string(elementName) + " is not a qualified name";
        if (const auto colon = elementName.find(':'); colon != std::string_view::npos) {
            const auto prefix = elementName.substr(0, colon);
            if (prefix == "xmlns" || !lookup(prefix))
                return "the element " + std::string(elementName) + " uses the undeclared prefix " + std::string(prefix);
        }
        names.clear();
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const std::string_view name = attribute.name();
            if (IsDeclaration(name)) {
                names.emplace_back(kXmlnsUri, name);
                continue;
            }
            if (!isQualifiedName(name))
                return "the attribute name " + std::string(name) + " of " + std::string(elementName) +
                       " is not a qualified name";
            const auto colon = name.find(':');
            if (colon == std::string_view::npos) {
                names.emplace_back(std::string_view(), name);
                continue;
            }
            const auto uri = lookup(name.substr(0, colon));
            if (!uri)
                return "the attribute " + std::string(name) + " of " + std::string(elementName) +
                       " uses the undeclared prefix " + std::string(name.substr(0, colon));
            names.emplace_back(*uri, name.substr(colon + 1));
        }
        std::sort(names.begin(), names.end());
        if (const auto twice = std::adjacent_find(names.begin(), names.end()); twice != names.end())
            return "the element " + std::string(elementName) + " has the attribute " + std::string(twice->second) +
                   " twice";
        return {};
    };
    WalkTree(
        root,
        [&](pugi::xml_node node) {
            if (!fault.empty() || node.type() != pugi::node_element)
                return false;
            scopeStarts.push_back(declaredOrder.size());
            fault = check(node);
            return fault.empty();
        },
        [&](pugi::xml_node node) {
            if (node.type() != pugi::node_element || scopeStarts.empty())
                return;
            for (; declaredOrder.size() > scopeStarts.back(); declaredOrder.pop_back())
                bound[declaredOrder.back()].pop_back();
            scopeStarts.pop_back();
        });
    return fault;
}

} // namespace engine::ooxml
