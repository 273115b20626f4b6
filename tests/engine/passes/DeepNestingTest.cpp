// Very deeply nested input must be processed without exhausting the stack.
#include "CaseXml.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/passes/RevisionPasses.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::passes::Action;

// Every case nests 100000 levels, so parsing, the passes and the checks below must all cope with
// that depth.
constexpr int kDepth = 100000; // nesting levels of each repeated wrapper

// depth nested copies of open/close around inner.
std::string Nest(const std::string& open, const std::string& close, const std::string& inner)
{
    std::string text;
    // Sizes the string once. For "<w:ins>" and "</w:ins>", that is 15 bytes per level, about 1.5
    // MB, plus inner.
    text.reserve((open.size() + close.size()) * kDepth + inner.size());
    for (int i = 0; i < kDepth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < kDepth; ++i)
        text += close;
    return text;
}

std::string AllText(pugi::xml_node root)
{
    std::string text;
    // Joins the text of every w:t in document order; pugixml's XPath matches the name w:t as
    // written.
    for (const auto& node : root.select_nodes("//w:t"))
        text += node.node().text().get();
    return text;
}

TEST(DeepNesting, CompletesWithoutOverflow)
{
    struct Case
    {
        const char* name;
        std::string body;
        Action action;
        const char* text;
    };
    const std::string run = "<w:r><w:t>deep</w:t></w:r>";
    const std::string sdt = "<w:sdt><w:sdtContent>";
    const std::string sdtEnd = "</w:sdtContent></w:sdt>";
    // Accepting keeps inserted text and drops deleted text, and rejecting does the reverse. The
    // deleted innermost row takes its only run with it. Every case must also leave no revision
    // elements.
    const Case cases[] = {
        {"nested insertions accepted", "<w:body><w:p>" + Nest("<w:ins>", "</w:ins>", run) + "</w:p></w:body>",
         Action::Accept, "deep"},
        {"nested insertions rejected", "<w:body><w:p>" + Nest("<w:ins>", "</w:ins>", run) + "</w:p></w:body>",
         Action::Reject, ""},
        {"nested deletions accepted", "<w:body><w:p>" + Nest("<w:del>", "</w:del>", run) + "</w:p></w:body>",
         Action::Accept, ""},
        {"nested tables with a deleted innermost row",
         "<w:body>" +
             Nest("<w:tbl><w:tr><w:tc>", "<w:p/></w:tc></w:tr></w:tbl>",
                  "<w:tbl><w:tr><w:trPr><w:del/></w:trPr><w:tc>" + run + "</w:tc></w:tr></w:tbl>") +
             "</w:body>",
         Action::Accept, ""},
        {"nested smart tags emptied",
         "<w:body><w:p>" + Nest("<w:smartTag>", "</w:smartTag>", "<w:ins>" + run + "</w:ins>") + "</w:p></w:body>",
         Action::Reject, ""},
        {"nested content controls",
         "<w:body>" + Nest(sdt, sdtEnd, "<w:p><w:ins>" + run + "</w:ins></w:p>") + "</w:body>", Action::Reject, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_document document;
        casexml::ParseFragment(document, c.body, c.name);
        // The passes run on the wrapping w:document root.
        engine::passes::ApplyRevisions(casexml::Root(document), c.action);
        EXPECT_EQ(engine::ooxml::CountRevisionElements(casexml::Root(document)), 0u);
        EXPECT_EQ(AllText(casexml::Root(document)), c.text);
    }
}

} // namespace
