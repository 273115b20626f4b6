// The catalogue of revision names: which names count, and counting by namespace rather than prefix.
#include "engine/ooxml/RevisionCatalogue.h"

#include "CaseXml.h"

#include <gtest/gtest.h>

namespace {

// IsRevisionElement judges a qualified name by its text, prefix included: ins counts under w: but
// not under w14: or without a prefix, while w14:conflictIns counts, and so do range markers,
// property changes, cellMerge and delInstrText.
TEST(RevisionCatalogue, KnowsEveryRevisionName)
{
    struct Case
    {
        const char* name;
        bool revision;
    };
    const Case cases[] = {
        {"w:ins", true},
        {"w:del", true},
        {"w:moveFrom", true},
        {"w:moveTo", true},
        {"w:moveFromRangeEnd", true},
        {"w:customXmlDelRangeStart", true},
        {"w:rPrChange", true},
        {"w:tblGridChange", true},
        {"w:cellMerge", true},
        {"w:numberingChange", true},
        {"w:delInstrText", true},
        {"w14:conflictIns", true},
        {"w:t", false},
        {"w:p", false},
        {"w:bookmarkStart", false},
        {"m:r", false},
        {"w14:ins", false},
        {"ins", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::ooxml::IsRevisionElement(c.name), c.revision);
    }
}

// CountRevisionElements resolves each element's namespace from the declarations in scope, so the
// transitional and the strict WordprocessingML URIs both count under other prefixes, while the
// usual prefix bound elsewhere does not.
TEST(RevisionCatalogue, CountsByNamespaceNotPrefix)
{
    struct Case
    {
        const char* name;
        const char* fragment;
        std::size_t count;
    };
    // In "usual prefix rebound below", the outer w:ins and the last w:del count but the two inside
    // w:sdt do not, giving 2. In "default namespace rebound", only del counts, because x binds the
    // default namespace back to WordprocessingML and the second ins is outside x again, giving 1.
    const Case cases[] = {
        {"usual prefix", R"(<w:p><w:ins w:id="1"><w:r><w:t>a</w:t></w:r></w:ins><w:del w:id="2"/></w:p>)", 2},
        {"other prefix",
         R"(<x:p xmlns:x="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><x:ins x:id="1"/></x:p>)", 1},
        {"strict namespace", R"(<s:p xmlns:s="http://purl.oclc.org/ooxml/wordprocessingml/main"><s:del/></s:p>)", 1},
        {"same local name in another namespace", R"(<w:p><w14:ins/><m:del/></w:p>)", 0},
        {"none", R"(<w:p><w:r><w:t>a</w:t></w:r></w:p>)", 0},
        // A prefix bound to two namespaces means what the declaration in scope says.
        {"usual prefix rebound below",
         R"(<w:p><w:ins/><w:sdt xmlns:w="urn:example:other"><w:ins/><w:del/></w:sdt><w:del/></w:p>)", 2},
        {"default namespace rebound",
         R"(<w:p><ins xmlns="urn:example:other"><x xmlns="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
         R"(<del/></x><ins/></ins></w:p>)",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_document document;
        casexml::ParseFragment(document, c.fragment, c.name);
        EXPECT_EQ(engine::ooxml::CountRevisionElements(casexml::Root(document)), c.count);
    }
}

} // namespace

// MayHoldRevisionElements scans raw text. A start or empty tag with a revision local name answers
// yes under any prefix, even inside an XML comment or cut off, and UTF-16 input answers yes too. A
// longer name, a closing tag, an attribute or text of that name answers no, as do empty input and
// a lone '<'.
TEST(RevisionCatalogue, TellsUnparsedTextThatCannotHoldRevisions)
{
    // A part judged free of revisions skips the passes, so any doubt must answer "may hold".
    struct Case
    {
        const char* name;
        std::string xml;
        bool may;
    };
    const Case cases[] = {
        {"inserted run", R"(<w:p><w:ins w:id="1"><w:r/></w:ins></w:p>)", true},
        {"default namespace", R"(<p xmlns="x"><ins/></p>)", true},
        {"unusual prefix", R"(<x:p><x:rPrChange/></x:p>)", true},
        {"conflict markup", "<w14:conflictDel/>", true},
        {"range marker", "<w:moveFromRangeStart/>", true},
        {"cell merge", "<w:tc><w:tcPr><w:cellMerge/></w:tcPr></w:tc>", true},
        {"text cut off inside the tag", "<w:p><w:del", true},
        {"inside a comment", "<!-- <w:ins/> --><w:p/>", true},
        {"UTF-16", std::string("\xFF\xFE<\0w\0:\0p\0/\0>\0", 14), true},
        {"longer name", "<w:insX/><w:p/>", false},
        {"closing tag alone", "</w:ins>", false},
        {"attribute of that name", R"(<w:p w:ins="1"/>)", false},
        {"text of that name", "<w:t>w:ins del moveFrom</w:t>", false},
        {"plain paragraph", R"(<w:document><w:body><w:p><w:r><w:t>a &lt; b</w:t></w:r></w:p></w:body></w:document>)",
         false},
        {"empty", "", false},
        {"lone angle bracket", "<", false},
    };
    // The case name goes into the failure message rather than into SCOPED_TRACE.
    for (const auto& c : cases)
        EXPECT_EQ(engine::ooxml::MayHoldRevisionElements(c.xml), c.may) << c.name;
}

// The no answers in the table are the ones that can be shown: declarations on the root alone, a
// child repeating the root's binding with other spacing and quotes, a child binding an unrelated
// prefix to an unrelated URI, an attribute named w:xmlns or holding xmlns text in its value, and
// markup inside a leading instruction or comment.
TEST(RevisionCatalogue, TellsUnparsedTextWhoseRootBindsEveryPrefix)
{
    // A part judged to bind its prefixes on its root alone has its other elements' declarations never read, so
    // any doubt must answer "may rebind below".
    struct Case
    {
        const char* name;
        std::string xml;
        bool may;
    };
    const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    const std::string w14 = "http://schemas.microsoft.com/office/word/2010/wordml";
    // Yes comes both from real bindings below the root (a kept prefix rebound, a kept namespace
    // given a new prefix, the default namespace bound on a child) and from text the scan cannot
    // settle: an entity reference in a URI, a quoted '>', a quote inside a leading comment, xmlns
    // text in element content, a DOCTYPE, a cut-off or missing root, UTF-16 input and a root tag
    // of over 70000 characters.
    const Case cases[] = {
        {"root only", R"(<?xml version="1.0"?><w:document xmlns:w="u" xmlns:r="v"><w:body/></w:document>)", false},
        {"self-closing root", R"(<w:hdr xmlns:w="u"/>)", false},
        {"attribute named like one",
         R"(<w:p xmlns:w=")" + w + R"("><w:r w:xmlns="u" w:a=" xmlns:w=')" + w + R"('"/></w:p>)", false},
        {"another namespace on a child", R"(<w:p xmlns:w=")" + w + R"("><w:r xmlns:x="v"/></w:p>)", false},
        {"the root's binding again on a child", "<w:p xmlns:w='" + w + R"('><w:r xmlns:w = ")" + w + R"("/></w:p>)",
         false},
        {"a kept prefix rebound on a child", R"(<w:p xmlns:w=")" + w + R"("><w:r xmlns:w="v"/></w:p>)", true},
        {"a prefix for a kept namespace first bound on a child",
         R"(<w:p xmlns:w=")" + w + R"("><w:r xmlns:v=")" + w14 + R"("/></w:p>)", true},
        {"the default namespace bound on a child", R"(<w:p xmlns:w=")" + w + R"("><r xmlns=")" + w + R"("/></w:p>)",
         true},
        {"a reference in a namespace", R"(<w:p xmlns:w=")" + w + R"("><w:r xmlns:x="a&amp;b"/></w:p>)", true},
        {"'>' inside a value of the root", R"(<w:p xmlns:w="u" w:a="a>b"><w:r xmlns:w=")" + w + R"("/></w:p>)", true},
        {"'>' inside a single-quoted value", R"(<w:p w:a='">'><w:r xmlns:w=")" + w + R"("/></w:p>)", true},
        {"instruction and comment before the root", R"(<?pi <a xmlns:x="v"?><!-- <b " --><w:p xmlns:w="u"/>)", false},
        {"comment before the root hiding a quote", R"(<!-- <a " --><w:p><w:r xmlns:w=")" + w + R"("/></w:p>)", true},
        {"text naming one", R"(<w:p xmlns:w="u"><w:t>xmlns</w:t><w:t> xmlns:w=")" + w + R"("</w:t></w:p>)", true},
        {"DOCTYPE", R"(<!DOCTYPE w:p><w:p xmlns:w="u"/>)", true},
        {"root cut off", R"(<w:p xmlns:w="u)", true},
        {"no element", "<?xml version=\"1.0\"?>", true},
        {"UTF-16", std::string("\xFF\xFE<\0w\0:\0p\0/\0>\0", 14), true},
        {"root tag too long to look at", "<w:p" + std::string(70000, ' ') + "/>", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::ooxml::MayRebindNamespacesBelowRoot(c.xml), c.may) << c.name;
}
