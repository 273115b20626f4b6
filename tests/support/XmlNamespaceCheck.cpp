#include "support/XmlNamespaceCheck.h"

#include "support/DocxBuilder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace testsupport {

namespace {

constexpr std::string_view kXmlUri = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsUri = "http://www.w3.org/2000/xmlns/";

struct QName
{
    bool valid = false;
    std::string_view prefix; // empty when there is none
    std::string_view local;
};

QName Split(std::string_view name)
{
    const auto colon = name.find(':');
    if (colon == std::string_view::npos)
        return {!name.empty(), {}, name};
    const auto prefix = name.substr(0, colon);
    const auto local = name.substr(colon + 1);
    return {!prefix.empty() && !local.empty() && local.find(':') == std::string_view::npos, prefix, local};
}

// Prefix bindings in scope, each prefix with its own stack, undone when an element closes: a lookup
// costs the same however many declarations are in scope.
class Scopes
{
public:
    Scopes() { m_bindings["xml"].emplace_back(kXmlUri); }

    void bind(std::string_view prefix, std::string_view uri)
    {
        m_bindings[std::string(prefix)].emplace_back(uri);
        m_undo.emplace_back(prefix);
    }
    std::size_t mark() const { return m_undo.size(); }
    void undo(std::size_t mark)
    {
        for (; m_undo.size() > mark; m_undo.pop_back()) {
            auto found = m_bindings.find(m_undo.back());
            found->second.pop_back();
        }
    }
    // The namespace bound to prefix; nullptr when none (or, for the default namespace, when undeclared
    // or undeclared again with xmlns="").
    const std::string* lookup(std::string_view prefix) const
    {
        const auto found = m_bindings.find(std::string(prefix));
        if (found == m_bindings.end() || found->second.empty() || found->second.back().empty())
            return nullptr;
        return &found->second.back();
    }

private:
    std::unordered_map<std::string, std::vector<std::string>> m_bindings;
    std::vector<std::string> m_undo;
};

std::string Declarations(pugi::xml_node element, Scopes& scopes)
{
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        const std::string_view uri = attribute.value();
        if (name == "xmlns") {
            if (uri == kXmlUri || uri == kXmlnsUri)
                return "the default namespace is bound to the reserved namespace " + std::string(uri);
            scopes.bind("", uri);
            continue;
        }
        if (!name.starts_with("xmlns:"))
            continue;
        const QName q = Split(name);
        if (!q.valid)
            return "the declaration " + std::string(name) + " is not a qualified name";
        if (q.local == "xmlns")
            return "the prefix xmlns is declared";
        if ((q.local == "xml") != (uri == kXmlUri))
            return "the prefix " + std::string(q.local) + " is bound to " + std::string(uri) +
                   " (only xml may be bound to, and only to, the XML namespace)";
        if (uri == kXmlnsUri)
            return "the prefix " + std::string(q.local) + " is bound to the reserved xmlns namespace";
        if (uri.empty())
            return "the prefix " + std::string(q.local) + " is bound to an empty namespace name";
        scopes.bind(q.local, uri);
    }
    return {};
}

std::string CheckElement(pugi::xml_node element, const Scopes& scopes)
{
    const std::string_view elementName = element.name();
    const QName q = Split(elementName);
    if (!q.valid)
        return "the element name " + std::string(elementName) + " is not a qualified name";
    if (q.prefix == "xmlns")
        return "the element " + std::string(elementName) + " uses the prefix xmlns";
    if (!q.prefix.empty() && scopes.lookup(q.prefix) == nullptr)
        return "the element " + std::string(elementName) + " uses the unbound prefix " + std::string(q.prefix);

    std::unordered_set<std::string_view> names;
    std::unordered_set<std::string> expanded;
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        if (!names.insert(name).second)
            return "the element " + std::string(elementName) + " has the attribute " + std::string(name) + " twice";
        if (name == "xmlns" || name.starts_with("xmlns:"))
            continue;
        const QName a = Split(name);
        if (!a.valid)
            return "the attribute name " + std::string(name) + " is not a qualified name";
        if (a.prefix.empty())
            continue;
        const std::string* uri = scopes.lookup(a.prefix);
        if (uri == nullptr)
            return "the attribute " + std::string(name) + " of " + std::string(elementName) +
                   " uses the unbound prefix " + std::string(a.prefix);
        if (!expanded.insert(*uri + '\n' + std::string(a.local)).second)
            return "the element " + std::string(elementName) + " has two attributes named {" + *uri + "}" +
                   std::string(a.local);
    }
    return {};
}

} // namespace

std::string NamespaceProblem(std::string_view xml)
{
    pugi::xml_document document;
    const unsigned flags = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_pi;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(), flags, pugi::encoding_auto);
    if (!parsed)
        return std::string("not well-formed: ") + parsed.description() + " at byte offset " +
               std::to_string(parsed.offset);
    if (!document.document_element())
        return "no root element";
    std::size_t elements = 0;
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling())
        elements += child.type() == pugi::node_element ? 1 : 0;
    if (elements != 1)
        return "more than one root element";

    // Depth-first without recursion: the text may nest as deep as it likes.
    Scopes scopes;
    std::vector<std::pair<pugi::xml_node, std::size_t>> open;
    pugi::xml_node node = document.document_element();
    while (node) {
        if (node.type() == pugi::node_element) {
            const std::size_t mark = scopes.mark();
            if (auto problem = Declarations(node, scopes); !problem.empty())
                return problem;
            if (auto problem = CheckElement(node, scopes); !problem.empty())
                return problem;
            if (node.first_child()) {
                open.emplace_back(node, mark);
                node = node.first_child();
                continue;
            }
            scopes.undo(mark);
        }
        while (!node.next_sibling() && !open.empty()) {
            node = open.back().first;
            scopes.undo(open.back().second);
            open.pop_back();
        }
        if (open.empty() && node == document.document_element())
            break;
        node = node.next_sibling();
    }
    return {};
}

bool IsXmlEntryName(std::string_view name)
{
    auto endsWith = [name](std::string_view suffix) {
        return name.size() >= suffix.size() &&
               std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
    };
    return endsWith(".xml") || endsWith(".rels");
}

std::string PackageNamespaceProblem(const std::string& packagePath)
{
    for (const auto& entry : PackageEntryNames(packagePath))
        if (IsXmlEntryName(entry))
            if (auto problem = NamespaceProblem(ReadPackagePart(packagePath, entry)); !problem.empty())
                return entry + ": " + problem;
    return {};
}

} // namespace testsupport
