// Telling plain well-formed XML without a parser: an opening for reading builds no tree of a story whose text
// told all it needs, so what is taken as plain must be what the parser loads, and broken XML is never taken.
#include "engine/ooxml/PlainXml.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace {

using engine::ooxml::IsPlainWellFormedXml;

// What the engine's parsing of a part accepts: the parser loads it, with an element and no document type.
bool EngineLoads(const std::string& text)
{
    pugi::xml_document document;
    // The parse_doctype flag makes a document type appear as a node, which the loop below needs in
    // order to reject it. The other added flags keep whitespace-only text, declarations,
    // processing instructions and comments as nodes too.
    const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration | pugi::parse_doctype |
                           pugi::parse_pi | pugi::parse_comments;
    // A buffer that loads but holds no element, such as whitespace alone, counts as not loaded.
    if (!document.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8) || !document.document_element())
        return false;
    // Only top-level nodes are checked, since a document type can stand only before the root.
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_doctype)
            return false;
    return true;
}

// Each case checks the exact answer, and that anything taken as plain also loads. Then every
// single-byte change and every prefix of the case is checked only against that one-way rule, never
// against an exact answer.
TEST(PlainXml, TakesOnlyWhatTheParserLoads)
{
    const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
    const struct
    {
        const char* what;
        std::string text;
        bool plain;
    } cases[] = {
        {"a declaration, a line end and a part", declaration + "\r\n<w:document a='1' b=\"2\"><w:p/></w:document>",
         true},
        {"no declaration, an empty root, space around it", " <a/>\n", true},
        {"text with references and '>', values with '>' and '&'",
         R"(<a x="1 &gt; 0 & >"><b.c-d_e:f9>x &amp; y > z &unknown;</b.c-d_e:f9 ></a>)", true},
        {"the same name nested", "<p><p><p/></p></p>", true},
        {"long names and values",
         "<" + std::string(40, 'n') + " v=\"" + std::string(70, 'v') + "\"></" + std::string(40, 'n') + ">", true},
        {"an end tag not matching", "<a><b></a></b>", false},
        {"an end tag naming a longer element", "<ab></a>", false},
        {"an end tag with an attribute", "<a></a b>", false},
        {"an unclosed root", "<a><b/>", false},
        {"nothing", "", false},
        {"text only", "hello", false},
        {"an end tag first", "</a>", false},
        {"a value without quotes", "<a b=1/>", false},
        {"no whitespace between attributes", R"(<a b="1"c="2"/>)", false},
        {"a '<' in a value", R"(<a b="<"/>)", false},
        {"a value not closed", R"(<a b="1/>)", false},
        {"a name starting with a digit", "<1a/>", false},
        {"whitespace after '<'", "< a/>", false},
        {"a slash apart from '>'", "<a/ >", false},
        {"cut short in a tag", "<a><b c=\"1\"", false},
        {"a second root", "<a/><b/>", false},
        {"text after the root", "<a/>x", false},
        {"a comment", "<a><!-- c --></a>", false},
        {"CDATA", "<a><![CDATA[x]]></a>", false},
        {"a processing instruction", "<a><?pi x?></a>", false},
        {"a document type", "<!DOCTYPE a><a/>", false},
        {"a byte order mark", "\xEF\xBB\xBF" + declaration + "<a/>", true},
        {"a byte order mark after the declaration", declaration + "\xEF\xBB\xBF<a/>", false},
        {"a name that is not ASCII", "<\xC3\xA9/>", false},
        {"space around '='", R"(<a b = "1"/>)", false},
        {"space before the declaration", " " + declaration + "<a/>", false},
        {"a declaration whose value holds \"?>\"", R"(<?xml version="?>"?><a/>)", false},
        {"a declaration without space", R"(<?xml version="1.0"encoding="UTF-8"?><a/>)", false},
        {"a declaration cut short", R"(<?xml version="1.0")", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsPlainWellFormedXml(c.text), c.plain);
        // The rule runs one way: the parser loads some texts that are still refused as not plain,
        // such as comments, CDATA or space around '='. But anything that is taken must load.
        EXPECT_TRUE(!c.plain || EngineLoads(c.text));
        // Whatever one byte changed into, or the text cut anywhere, what is still taken loads.
        for (std::size_t at = 0; at < c.text.size(); ++at) {
            // These are the characters that shape markup, plus 'a' as an ordinary name character,
            // so the changes tend to make or break tags, quotes, references and declarations. A
            // case of n bytes yields 12n changed texts and n prefixes.
            for (const char replacement : {'<', '>', '/', '"', '\'', '=', ' ', '?', '!', 'a', '&', ':'}) {
                std::string changed = c.text;
                changed[at] = replacement;
                EXPECT_TRUE(!IsPlainWellFormedXml(changed) || EngineLoads(changed)) << changed;
            }
            // at starts at 0, so the empty prefix is tried; the whole text is not, as the checks
            // above already cover it.
            const std::string cut = c.text.substr(0, at);
            EXPECT_TRUE(!IsPlainWellFormedXml(cut) || EngineLoads(cut)) << cut;
        }
    }
}

} // namespace
