// Notes and comments whose reference went with a tracked change are removed after the stories.
#include "CaseXml.h"
#include "engine/passes/RevisionPasses.h"

#include <gtest/gtest.h>

namespace {

using engine::passes::Action;

// Each reference sits somewhere different: footnote 1 only inside an insertion, footnote 2 only
// inside a deletion, comment 7 with its range in plain content but its reference inside an
// insertion, and comment 8 in plain content. Accepting drops the deleted run, so footnote 2 loses
// its reference; rejecting drops the inserted runs, so footnote 1 and comment 7 lose theirs.
constexpr const char* kBody = R"(<w:body><w:p><w:r><w:t>a</w:t></w:r>)"
                              R"(<w:ins w:id="1" w:author="A"><w:r><w:footnoteReference w:id="1"/></w:r></w:ins>)"
                              R"(<w:del w:id="2" w:author="A"><w:r><w:footnoteReference w:id="2"/></w:r></w:del>)"
                              R"(<w:commentRangeStart w:id="7"/><w:r><w:t>b</w:t></w:r><w:commentRangeEnd w:id="7"/>)"
                              R"(<w:ins w:id="3" w:author="A"><w:r><w:commentReference w:id="7"/></w:r></w:ins>)"
                              R"(<w:r><w:commentReference w:id="8"/></w:r></w:p></w:body>)";
// The separators -1 and 0 have no reference and are expected to stay in both cases, as is footnote
// 3, while footnotes 1 and 2 go exactly when their reference does.
constexpr const char* kFootnotes =
    R"(<w:footnotes><w:footnote w:type="separator" w:id="-1"><w:p/></w:footnote>)"
    R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p/></w:footnote>)"
    R"(<w:footnote w:id="1"><w:p/></w:footnote><w:footnote w:id="2"><w:p/></w:footnote>)"
    R"(<w:footnote w:id="3"><w:p/></w:footnote></w:footnotes>)"; // 3 and comment 9: referred to by nothing
constexpr const char* kComments = R"(<w:comments><w:comment w:id="7"><w:p/></w:comment>)"
                                  R"(<w:comment w:id="8"><w:p/></w:comment><w:comment w:id="9"><w:p/></w:comment>)"
                                  R"(</w:comments>)";

// Each child's w:id followed by one space, so the expected strings end in a space, as in "-1 0 1 3
// "; a child without w:id adds a lone space.
std::string Ids(pugi::xml_node parent)
{
    std::string ids;
    for (auto child = parent.first_child(); child; child = child.next_sibling())
        ids += std::string(child.attribute("w:id").value()) + " ";
    return ids;
}

TEST(OrphanedNotesAndComments, FollowTheirReferences)
{
    struct Case
    {
        const char* name;
        Action action;
        const char* footnotes;
        const char* comments;
        bool commentRangeLeft;
    };
    const Case cases[] = {
        {"accept keeps inserted references", Action::Accept, "-1 0 1 3 ", "7 8 9 ", true},
        {"reject keeps deleted references", Action::Reject, "-1 0 2 3 ", "8 9 ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_document document, footnotes, comments;
        casexml::ParseFragment(document, kBody, "body");
        casexml::ParseFragment(footnotes, kFootnotes, "footnotes");
        casexml::ParseFragment(comments, kComments, "comments");
        const auto footnotesRoot = casexml::Root(footnotes).first_child();
        const auto commentsRoot = casexml::Root(comments).first_child();
        const engine::passes::NoteParts parts{{casexml::Root(document)}, footnotesRoot, {}, commentsRoot};
        // Taken before the revisions are applied, so the removal pass can tell which references
        // the revisions took away.
        const auto before = engine::passes::CollectNoteReferences(parts);
        engine::passes::ApplyRevisions(casexml::Root(document), c.action);
        engine::passes::RemoveOrphanedNotesAndComments(parts, before);
        EXPECT_EQ(Ids(footnotesRoot), c.footnotes);
        EXPECT_EQ(Ids(commentsRoot), c.comments);
        // With reject, the range start of comment 7 goes along with the comment; find_node yields
        // a null node when nothing matches, which converts to false.
        const bool rangeLeft = casexml::Root(document).find_node(
            [](pugi::xml_node node) { return std::string_view(node.name()) == "w:commentRangeStart"; });
        EXPECT_EQ(rangeLeft, c.commentRangeLeft);
    }
}

} // namespace
