// Reading revision test fragments and writing them in canonical form.
#include "CaseXml.h"

#include "engine/ooxml/TreeWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace casexml {

namespace {

// Declared on the wrapping root, so fragments can use these prefixes without declaring them.
// Canonical drops namespace declarations, so they never appear in compared output.
constexpr const char* kNamespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" )"
    R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )"
    R"(xmlns:v="urn:schemas-microsoft-com:vml")";

// White space between elements is layout; inside a text element it is content.
bool IsLayoutSpace(pugi::xml_node text)
{
    // Text holding any character other than space, tab, CR or LF is always content.
    const std::string_view value = text.value();
    if (value.find_first_not_of(" \t\r\n") != std::string_view::npos)
        return false;
    std::string_view parent = text.parent().name();
    // Strips the prefix. When there is no colon, find returns npos, and npos + 1 wraps to 0,
    // leaving the name whole.
    parent = parent.substr(parent.find(':') + 1);
    // Whitespace-only text inside these elements is kept; for example, a single space in w:t is
    // content.
    return parent != "t" && parent != "delText" && parent != "instrText" && parent != "delInstrText";
}

} // namespace

void ParseFragment(pugi::xml_document& document, const std::string& fragment, const std::string& what)
{
    // Wrapping in one root lets a fragment hold several top-level elements.
    const std::string text = std::string("<w:document ") + kNamespaces + ">" + fragment + "</w:document>";
    // Parsed as the engine parses parts: white space between elements is kept, so the passes meet it.
    const auto result = document.load_string(text.c_str(), pugi::parse_default | pugi::parse_ws_pcdata);
    ASSERT_TRUE(result) << what << ": " << result.description() << " at " << result.offset;
}

pugi::xml_node Root(pugi::xml_document& document)
{
    return document.first_child();
}

std::string Canonical(const pugi::xml_document& document)
{
    pugi::xml_document copy;
    // targets is a stack of where copies go. The first callback pushes an entry for every node, an
    // empty one when its children are skipped, to pair with the pop in the second callback.
    std::vector<pugi::xml_node> targets{copy};
    engine::passes::WalkTree(
        document.first_child(),
        [&](pugi::xml_node node) {
            auto target = targets.back();
            // CDATA is copied as ordinary text, so a CDATA section and escaped text with the same
            // value print alike.
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
                if (!IsLayoutSpace(node))
                    target.append_child(pugi::node_pcdata).set_value(node.value());
                targets.push_back({});
                return false;
            }
            // Comments, processing instructions and other non-element nodes are left out of the
            // copy.
            if (node.type() != pugi::node_element) {
                targets.push_back({});
                return false;
            }
            auto element = target.append_child(node.name());
            std::vector<std::pair<std::string, std::string>> attributes;
            for (const auto attribute : node.attributes()) {
                const std::string_view name = attribute.name();
                if (name != "xmlns" && !name.starts_with("xmlns:"))
                    attributes.emplace_back(attribute.name(), attribute.value());
            }
            // Sorting by name, then value, makes attribute order irrelevant; for example, b="2"
            // a="1" and a="1" b="2" print alike.
            std::sort(attributes.begin(), attributes.end());
            for (const auto& [name, value] : attributes)
                element.append_attribute(name.c_str()) = value.c_str();
            targets.push_back(element);
            return true;
        },
        [&](pugi::xml_node) { targets.pop_back(); });
    std::ostringstream out;
    // The copy holds no layout whitespace, so its printed layout comes only from the indentation.
    copy.print(out, "  ", pugi::format_indent | pugi::format_no_declaration);
    return out.str();
}

std::string ReadText(const std::filesystem::path& path)
{
    // Binary mode keeps bytes such as CR LF exactly as stored.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace casexml
