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

// "xmlns" or "xmlns:..." without measuring the name first.
bool IsDeclaration(const char* name)
{
    return name[0] == 'x' && name[1] == 'm' && name[2] == 'l' && name[3] == 'n' && name[4] == 's' &&
           (name[5] == '\0' || name[5] == ':');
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
        if (colon == std::string_view::npos || name.substr(colon + 1) != local || IsDeclaration(attribute.name()))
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
                const std::size_t bound = m_bindings.size();
                if (auto fault = enter(node, name); !fault.empty())
                    return fault;
                if (m_bindings.size() != bound)
                    m_scopes.emplace_back(node, bound);
                if (const pugi::xml_node child = node.first_child()) {
                    node = child;
                    continue;
                }
            }
            for (;;) {
                // What the root declared needs no undoing.
                if (node == root)
                    return {};
                if (!m_scopes.empty() && m_scopes.back().first == node)
                    leave();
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

    // One declaration in scope; shadowed is the binding of the same prefix it hides, if any.
    struct Binding
    {
        std::string_view prefix;
        std::string_view uri;
        std::size_t shadowed;
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr std::size_t kManyDeclarations = 64;

    // The attributes from attribute to the end of its element.
    static std::size_t AttributeCount(pugi::xml_attribute attribute)
    {
        std::size_t count = 0;
        for (; attribute; attribute = attribute.next_attribute())
            ++count;
        return count;
    }

    // Splits a name in one scan, without measuring it first: this is asked of every name in the part.
    static QName split(const char* name)
    {
        const char* colon = nullptr;
        const char* end = name;
        bool valid = true;
        for (; *end != '\0'; ++end)
            if (*end == ':') {
                valid = valid && colon == nullptr && end != name;
                colon = colon == nullptr ? end : colon;
            }
        if (colon == nullptr)
            return {end != name, {}, {name, static_cast<std::size_t>(end - name)}};
        return {valid && end != colon + 1,
                {name, static_cast<std::size_t>(colon - name)},
                {colon + 1, static_cast<std::size_t>(end - colon - 1)}};
    }

    // The namespace bound to prefix in scope; nothing when unbound. A few recent answers are kept until the
    // next declaration or end of scope, since nearly every name uses one of a handful of prefixes.
    std::optional<std::string_view> lookup(std::string_view prefix)
    {
        for (const auto& [known, uri] : m_recent)
            if (known == prefix)
                return uri;
        std::optional<std::string_view> uri;
        if (prefix == "xml")
            uri = kXmlUri; // bound from the start, and no declaration may bind it otherwise
        else if (const auto found = m_innermost.find(prefix);
                 found != m_innermost.end() && !m_bindings[found->second].uri.empty())
            uri = m_bindings[found->second].uri;
        if (m_recent.size() < 8)
            m_recent.emplace_back(prefix, uri);
        return uri;
    }

    std::string declare(pugi::xml_attribute attribute, const char* elementName, std::size_t scope)
    {
        const std::string_view name = attribute.name();
        const std::string_view uri = attribute.value();
        const std::string_view prefix = name.size() == 5 ? std::string_view() : name.substr(6);
        if (name.size() > 5 && !split(name.data()).valid)
            return "the declaration " + std::string(name) + " is not a qualified name";
        if (prefix == "xmlns" || uri == kXmlnsUri || (prefix == "xml") != (uri == kXmlUri))
            return "the declaration " + std::string(name) + "=\"" + std::string(uri) +
                   "\" misuses a reserved prefix or namespace";
        if (!prefix.empty() && uri.empty())
            return "the declaration " + std::string(name) + " binds its prefix to no namespace";
        // A root may carry hundreds of thousands: the table is sized for all of them at once.
        if (m_bindings.size() - scope == kManyDeclarations)
            m_innermost.reserve(m_innermost.size() + AttributeCount(attribute));
        const auto [innermost, added] = m_innermost.try_emplace(prefix, m_bindings.size());
        const std::size_t shadowed = added ? kNone : innermost->second;
        if (shadowed != kNone && shadowed >= scope)
            return "the element " + std::string(elementName) + " has the attribute " + std::string(name) + " twice";
        innermost->second = m_bindings.size();
        m_bindings.push_back({prefix, uri, shadowed});
        m_recent.clear();
        return {};
    }

    std::string enter(pugi::xml_node element, const char* elementName)
    {
        // One scan over the attributes: declarations take effect, the other names wait for all of them, as
        // an element's declarations apply to its own name and attributes wherever they stand.
        const std::size_t scope = m_bindings.size();
        m_attributes.clear();
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const char* name = attribute.name();
            if (IsDeclaration(name)) {
                if (auto fault = declare(attribute, elementName, scope); !fault.empty())
                    return fault;
                continue;
            }
            const QName a = split(name);
            if (!a.valid)
                return "the attribute name " + std::string(name) + " of " + std::string(elementName) +
                       " is not a qualified name";
            m_attributes.push_back(a);
        }
        const QName q = split(elementName);
        if (!q.valid)
            return "the element name " + std::string(elementName) + " is not a qualified name";
        if (!q.prefix.empty() && (q.prefix == "xmlns" || !lookup(q.prefix)))
            return "the element " + std::string(elementName) + " uses the undeclared prefix " + std::string(q.prefix);
        // The attributes by local name and namespace, to find two that are the same (declare finds a
        // prefix declared twice).
        m_names.clear();
        for (const QName& a : m_attributes) {
            if (a.prefix.empty()) {
                m_names.emplace_back(a.local, std::string_view());
                continue;
            }
            const auto uri = lookup(a.prefix);
            if (!uri)
                return "the attribute " + std::string(a.prefix) + ":" + std::string(a.local) + " of " +
                       std::string(elementName) + " uses the undeclared prefix " + std::string(a.prefix);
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
        m_recent.clear();
        for (; m_bindings.size() > start; m_bindings.pop_back()) {
            const Binding& binding = m_bindings.back();
            if (binding.shadowed == kNone)
                m_innermost.erase(binding.prefix);
            else
                m_innermost[binding.prefix] = binding.shadowed;
        }
        m_scopes.pop_back();
    }

    // Every declaration in scope, outermost first, and where the innermost one of each prefix is.
    std::vector<Binding> m_bindings;
    std::unordered_map<std::string_view, std::size_t> m_innermost;
    std::vector<std::pair<pugi::xml_node, std::size_t>> m_scopes; // open elements that declare, and from where
    std::vector<std::pair<std::string_view, std::optional<std::string_view>>> m_recent;
    std::vector<QName> m_attributes; // of the element entered, other than declarations
    std::vector<std::pair<std::string_view, std::string_view>> m_names;
};

} // namespace

std::string NamespaceFault(pugi::xml_node root)
{
    return NamespaceCheck().run(root);
}

} // namespace engine::ooxml
