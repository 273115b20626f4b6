/*
 * Checks XML text for well-formedness and namespace well-formedness in stages, returning the first
 * fault found as text. UTF-8 text is first scanned character by character with NextCharacter and
 * IsXmlChar; pugixml then parses it and the top-level elements are counted. A depth-first walk
 * without recursion reads each element's declarations into one shared Scopes before checking the
 * element's names against it, and rolls the bindings back to the mark taken before the element
 * once it is left. PackageNamespaceProblem runs this over the package entries that IsXmlEntryName
 * accepts.
 */
#include "support/XmlNamespaceCheck.h"

#include "support/DocxBuilder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace testsupport {

namespace {

// Bound to the prefix xml before any declaration is read; Declarations lets no other prefix take
// it.
constexpr std::string_view kXmlUri = "http://www.w3.org/XML/1998/namespace";
// Reserved for the prefix xmlns itself; no declaration may bind it.
constexpr std::string_view kXmlnsUri = "http://www.w3.org/2000/xmlns/";

struct QName
{
    bool valid = false;
    std::string_view prefix; // empty when there is none
    std::string_view local;
};

// "w:p" gives prefix "w" and local "p"; "p" gives no prefix; "", ":p", "w:" and "a:b:c" are marked
// not valid.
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
    // xml is bound here and never recorded in m_undo, so no undo removes it.
    Scopes() { m_bindings["xml"].emplace_back(kXmlUri); }

    void bind(std::string_view prefix, std::string_view uri)
    {
        m_bindings[std::string(prefix)].emplace_back(uri);
        m_undo.emplace_back(prefix);
    }
    std::size_t mark() const { return m_undo.size(); }
    // Pops, newest first, every binding recorded after mark, restoring each prefix's earlier
    // namespace; callers take mark() before reading an element's declarations.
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
        // An empty top entry comes only from xmlns="", since Declarations rejects empty values for
        // prefixed declarations; it means the default namespace is undeclared.
        if (found == m_bindings.end() || found->second.empty() || found->second.back().empty())
            return nullptr;
        return &found->second.back();
    }

private:
    std::unordered_map<std::string, std::vector<std::string>> m_bindings;
    // The prefixes bound, in order, so undo knows which stack to pop.
    std::vector<std::string> m_undo;
};

// Decodes one UTF-8 character at text[at], advancing at; nothing for a broken, overlong or out-of-range one.
std::optional<char32_t> NextCharacter(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int extra = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // Precondition at < size; the last extra byte sits at at + extra, which must also be below
    // size.
    if (at + static_cast<std::size_t>(extra) >= text.size())
        return std::nullopt;
    // For "é" as C3 A9: the lead gives one extra byte and 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    for (int i = 1; i <= extra; ++i) {
        if ((byte(at + static_cast<std::size_t>(i)) & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (byte(at + static_cast<std::size_t>(i)) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, such as C0 80 decoding to 0, below the 0x80 a two-byte form needs,
    // and values past U+10FFFF; surrogates pass here and are caught by IsXmlChar.
    if (code < kSmallest[extra] || code > 0x10FFFF)
        return std::nullopt;
    at += static_cast<std::size_t>(extra) + 1;
    return code;
}

bool IsXmlChar(char32_t c)
{
    // The Char production of XML 1.0: controls below U+0020 other than tab, line feed and carriage
    // return, surrogates, U+FFFE and U+FFFF are excluded.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// For text in UTF-8 (no byte order mark of UTF-16 or UTF-32, no other encoding declared): the first
// character that is broken or not allowed in XML.
std::string CharacterProblem(std::string_view xml)
{
    // A UTF-16 byte order mark or a zero byte among the first two bytes marks text that is not
    // UTF-8, so it is left to the parser.
    if (xml.size() >= 2 &&
        (xml.starts_with("\xFE\xFF") || xml.starts_with("\xFF\xFE") || xml[0] == '\0' || xml[1] == '\0'))
        return {};
    const auto declarationEnd = xml.starts_with("<?xml") ? xml.find("?>") : std::string_view::npos;
    if (declarationEnd != std::string_view::npos) {
        std::string declaration(xml.substr(0, declarationEnd));
        // Lower-cased so "Encoding" and "UTF-8" match in any case; a declared encoding with no
        // "utf-8" after it skips the byte scan.
        std::transform(declaration.begin(), declaration.end(), declaration.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto encoding = declaration.find("encoding");
        if (encoding != std::string::npos && declaration.find("utf-8", encoding) == std::string::npos)
            return {};
    }
    for (std::size_t at = 0; at < xml.size();) {
        const std::size_t start = at;
        const auto c = NextCharacter(xml, at);
        if (!c)
            return "invalid UTF-8 at byte offset " + std::to_string(start);
        if (!IsXmlChar(*c))
            return "the character U+" + std::to_string(static_cast<unsigned long>(*c)) + " (decimal) at byte offset " +
                   std::to_string(start) + " is not allowed in XML";
    }
    return {};
}

std::string Declarations(pugi::xml_node element, Scopes& scopes)
{
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        const std::string_view uri = attribute.value();
        // xmlns="" binds the default to an empty string, which lookup treats as undeclared.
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
        // The != makes the rule two-sided: xml bound elsewhere fails, and any other prefix bound
        // to the XML namespace fails.
        if ((q.local == "xml") != (uri == kXmlUri))
            return "the prefix " + std::string(q.local) + " is bound to " + std::string(uri) +
                   " (only xml may be bound to, and only to, the XML namespace)";
        if (uri == kXmlnsUri)
            return "the prefix " + std::string(q.local) + " is bound to the reserved xmlns namespace";
        if (uri.empty())
            return "the prefix " + std::string(q.local) + " is bound to an empty namespace name";
        // Bindings are made before CheckElement runs, so an element may use a prefix it declares
        // on itself.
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
    // Unprefixed element names need no lookup, with or without a default namespace in scope.
    if (!q.prefix.empty() && scopes.lookup(q.prefix) == nullptr)
        return "the element " + std::string(elementName) + " uses the unbound prefix " + std::string(q.prefix);

    std::unordered_set<std::string_view> names;
    std::unordered_set<std::string> expanded;
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        // Repeated raw names are caught first, xmlns declarations included.
        if (!names.insert(name).second)
            return "the element " + std::string(elementName) + " has the attribute " + std::string(name) + " twice";
        if (name == "xmlns" || name.starts_with("xmlns:"))
            continue;
        const QName a = Split(name);
        if (!a.valid)
            return "the attribute name " + std::string(name) + " is not a qualified name";
        // Unprefixed attributes belong to no namespace, so they take no part in the expanded-name
        // check.
        if (a.prefix.empty())
            continue;
        const std::string* uri = scopes.lookup(a.prefix);
        if (uri == nullptr)
            return "the attribute " + std::string(name) + " of " + std::string(elementName) +
                   " uses the unbound prefix " + std::string(a.prefix);
        // Keys join namespace and local name with a newline: with a and b bound to one namespace,
        // a:x and b:x give the same key and fail.
        if (!expanded.insert(*uri + '\n' + std::string(a.local)).second)
            return "the element " + std::string(elementName) + " has two attributes named {" + *uri + "}" +
                   std::string(a.local);
    }
    return {};
}

} // namespace

std::string NamespaceProblem(std::string_view xml)
{
    if (auto problem = CharacterProblem(xml); !problem.empty())
        return "not well-formed: " + problem;
    pugi::xml_document document;
    // Declaration, doctype and processing-instruction nodes are kept, so the top-level loop below
    // meets them but counts only elements.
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
    // Each entry is an element whose children are being walked, with the Scopes mark taken before
    // its declarations, so leaving it undoes exactly its own bindings.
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
        // Climbs out of every element whose last child is done; for <a><b/></a>, b is undone at
        // once, then a is popped and undone.
        while (!node.next_sibling() && !open.empty()) {
            node = open.back().first;
            scopes.undo(open.back().second);
            open.pop_back();
        }
        // Back at the root with nothing open ends the walk, so nodes after the root, such as a
        // trailing comment, are never visited.
        if (open.empty() && node == document.document_element())
            break;
        node = node.next_sibling();
    }
    return {};
}

bool IsXmlEntryName(std::string_view name)
{
    // Only the name's characters are lower-cased, so suffixes must be given in lower case;
    // "Document.XML" matches.
    auto endsWith = [name](std::string_view suffix) {
        return name.size() >= suffix.size() &&
               std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
    };
    return endsWith(".xml") || endsWith(".rels");
}

std::string PackageNamespaceProblem(const std::string& packagePath)
{
    // The first entry with a fault ends the search, in the order PackageEntryNames gives.
    for (const auto& entry : PackageEntryNames(packagePath))
        if (IsXmlEntryName(entry))
            if (auto problem = NamespaceProblem(ReadPackagePart(packagePath, entry)); !problem.empty())
                return entry + ": " + problem;
    return {};
}

} // namespace testsupport
