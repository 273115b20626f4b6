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

std::optional<std::string_view> NamespaceInScope(pugi::xml_node element, std::string_view prefix)
{
    if (prefix == "xml")
        return kXmlUri;
    for (; element; element = element.parent())
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const std::string_view name = attribute.name();
            if (prefix.empty() ? name != "xmlns" : DeclaredPrefix(name) != prefix)
                continue;
            // xmlns="" takes the default namespace away.
            const std::string_view uri = attribute.value();
            return uri.empty() ? std::nullopt : std::optional(uri);
        }
    return std::nullopt;
}

pugi::xml_attribute AttributeIn(pugi::xml_node element, std::string_view uri, std::string_view local)
{
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        const auto colon = name.find(':');
        // An attribute without a prefix is in no namespace.
        if (colon == std::string_view::npos || name.substr(colon + 1) != local || IsDeclaration(name))
            continue;
        if (NamespaceInScope(element, name.substr(0, colon)) == uri)
            return attribute;
    }
    return {};
}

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
    // Each carried declaration is copied onto every moved element: a hostile part with thousands of them
    // on one element would grow with their product. From an element with hundreds of attributes or more
    // than a handful of declarations nothing is carried, and the check before saving refuses the part if
    // its content needed them.
    constexpr std::size_t kMostCarried = 64;
    std::vector<pugi::xml_attribute> carried;
    for (pugi::xml_node ancestor = node.parent(); ancestor; ancestor = ancestor.parent()) {
        std::size_t attributes = 0;
        for (pugi::xml_attribute attribute = ancestor.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            if (++attributes > kMostCarried * 4)
                return;
            if (IsDeclaration(attribute.name()))
                carried.push_back(attribute);
        }
        if (carried.size() > kMostCarried)
            return;
        if (ancestor == upTo)
            break;
    }
    for (const pugi::xml_attribute attribute : carried)
        if (!node.attribute(attribute.name()))
            node.append_copy(attribute);
}

namespace {

// Checks one tree element by element, keeping the prefix bindings in scope.
class NamespaceCheck
{
public:
    std::string run(pugi::xml_node root)
    {
        // Walked by hand, asking pugixml as little as possible per node: this runs over every part saved.
        for (pugi::xml_node node = root;;) {
            // Text, the commonest node that is not an element, has no name.
            const char* name = node.name();
            if (*name != '\0' && node.type() == pugi::node_element) {
                m_scopes.emplace_back(node, m_declared.size());
                if (auto fault = enter(node, name); !fault.empty())
                    return fault;
                if (const pugi::xml_node child = node.first_child()) {
                    node = child;
                    continue;
                }
            }
            for (;;) {
                if (!m_scopes.empty() && m_scopes.back().first == node)
                    leave();
                if (node == root)
                    return {};
                if (const pugi::xml_node next = node.next_sibling()) {
                    node = next;
                    break;
                }
                node = node.parent();
            }
        }
    }

private:
    struct QName
    {
        bool valid;
        std::string_view prefix; // empty when there is none
        std::string_view local;
    };

    static QName split(std::string_view name)
    {
        const auto colon = name.find(':');
        if (colon == std::string_view::npos)
            return {!name.empty(), {}, name};
        const auto local = name.substr(colon + 1);
        return {colon != 0 && !local.empty() && local.find(':') == std::string_view::npos, name.substr(0, colon),
                local};
    }

    // The namespace bound to prefix in scope; nothing when unbound. A few recent answers are kept until the
    // next declaration or end of scope, since nearly every name uses one of a handful of prefixes.
    std::optional<std::string_view> lookup(std::string_view prefix)
    {
        for (const auto& [known, uri] : m_recent)
            if (known == prefix)
                return uri;
        std::optional<std::string_view> uri;
        if (const auto found = m_bound.find(prefix);
            found != m_bound.end() && !found->second.empty() && !found->second.back().empty())
            uri = found->second.back();
        if (m_recent.size() < 8)
            m_recent.emplace_back(prefix, uri);
        return uri;
    }

    std::string declare(pugi::xml_node element)
    {
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const std::string_view name = attribute.name();
            if (!IsDeclaration(name))
                continue;
            const std::string_view uri = attribute.value();
            const std::string_view prefix = name.size() == 5 ? std::string_view() : name.substr(6);
            if (name.size() > 5 && !split(name).valid)
                return "the declaration " + std::string(name) + " is not a qualified name";
            if (prefix == "xmlns" || uri == kXmlnsUri || (prefix == "xml") != (uri == kXmlUri))
                return "the declaration " + std::string(name) + "=\"" + std::string(uri) +
                       "\" misuses a reserved prefix or namespace";
            if (!prefix.empty() && uri.empty())
                return "the declaration " + std::string(name) + " binds its prefix to no namespace";
            m_bound[prefix].push_back(uri);
            m_declared.push_back(prefix);
            m_recent.clear();
        }
        return {};
    }

    std::string enter(pugi::xml_node element, std::string_view elementName)
    {
        const pugi::xml_attribute first = element.first_attribute();
        if (first)
            if (auto fault = declare(element); !fault.empty())
                return fault;
        const QName q = split(elementName);
        if (!q.valid)
            return "the element name " + std::string(elementName) + " is not a qualified name";
        if (!q.prefix.empty() && (q.prefix == "xmlns" || !lookup(q.prefix)))
            return "the element " + std::string(elementName) + " uses the undeclared prefix " + std::string(q.prefix);
        if (!first)
            return {};
        // Attributes by local name and namespace, to find two that are the same.
        m_names.clear();
        for (pugi::xml_attribute attribute = first; attribute; attribute = attribute.next_attribute()) {
            const std::string_view name = attribute.name();
            if (IsDeclaration(name)) {
                m_names.emplace_back(name, kXmlnsUri);
                continue;
            }
            const QName a = split(name);
            if (!a.valid)
                return "the attribute name " + std::string(name) + " of " + std::string(elementName) +
                       " is not a qualified name";
            if (a.prefix.empty()) {
                m_names.emplace_back(name, std::string_view());
                continue;
            }
            const auto uri = lookup(a.prefix);
            if (!uri)
                return "the attribute " + std::string(name) + " of " + std::string(elementName) +
                       " uses the undeclared prefix " + std::string(a.prefix);
            m_names.emplace_back(a.local, *uri);
        }
        if (m_names.size() > 1) {
            std::sort(m_names.begin(), m_names.end());
            if (const auto twice = std::adjacent_find(m_names.begin(), m_names.end()); twice != m_names.end())
                return "the element " + std::string(elementName) + " has the attribute " + std::string(twice->first) +
                       " twice";
        }
        return {};
    }

    void leave()
    {
        const std::size_t start = m_scopes.back().second;
        if (m_declared.size() > start)
            m_recent.clear();
        for (; m_declared.size() > start; m_declared.pop_back())
            m_bound[m_declared.back()].pop_back();
        m_scopes.pop_back();
    }

    // Each prefix's bindings in scope, innermost last; what one element declared is undone when it closes.
    std::unordered_map<std::string_view, std::vector<std::string_view>> m_bound{{"xml", {kXmlUri}}};
    std::vector<std::string_view> m_declared;
    std::vector<std::pair<pugi::xml_node, std::size_t>> m_scopes; // open elements, where their declarations start
    std::vector<std::pair<std::string_view, std::optional<std::string_view>>> m_recent;
    std::vector<std::pair<std::string_view, std::string_view>> m_names;
};

} // namespace

std::string NamespaceFault(pugi::xml_node root)
{
    return NamespaceCheck().run(root);
}

} // namespace engine::ooxml
