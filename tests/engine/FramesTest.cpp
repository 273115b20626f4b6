// Frames: which paragraphs form them, where they sit, and removing them.
#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

using testsupport::DocxBuilder;
using testsupport::ReadPackagePart;
using testsupport::TempDir;

namespace {

// Paragraphs next to each other that carry this same frame definition count as one frame. The
// first test's count of 3 depends on that.
const std::string kFrame = R"(<w:framePr w:w="3000" w:wrap="around" w:hAnchor="page" w:x="1400"/>)";

// The left justification after the frame lets the tests check that the other paragraph properties
// survive when the frame is taken out.
std::string framed(const std::string& frame, const std::string& text)
{
    return "<w:p><w:pPr>" + frame + "<w:jc w:val=\"left\"/></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// This builds a one-cell table. tableProperties goes ahead of the width, so an empty string gives
// an inline table and a tblpPr gives a floating one.
std::string table(const std::string& tableProperties, const std::string& cell)
{
    return "<w:tbl><w:tblPr>" + tableProperties + "<w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>" +
           "<w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" + cell + "</w:tc></w:tr></w:tbl>";
}

// Two paragraphs of one frame, a plain paragraph, a frame in a floating table, a frame in an inline
// table, a drop cap and a framed paragraph inside a text box.
DocxBuilder framedDocument()
{
    // Frames() counts three frames here. The first two paragraphs make one, the floating table
    // holds the second and the inline table the third. The drop cap and the frame in the text box
    // are not counted.
    return DocxBuilder().body(
        framed(kFrame, "first") + framed(kFrame, "same frame") + "<w:p><w:r><w:t>plain</w:t></w:r></w:p>" +
        table(R"(<w:tblpPr w:leftFromText="180" w:vertAnchor="text" w:tblpY="1"/><w:tblOverlap w:val="never"/>)",
              framed(kFrame, "in floating table")) +
        table("", framed(R"(<w:framePr w:w="500"/>)", "in inline table")) +
        framed(R"(<w:framePr w:dropCap="drop" w:lines="3"/>)", "D") + "<w:p><w:r><w:t>rop cap</w:t></w:r></w:p>" +
        R"(<w:p><w:r><w:pict><v:shape><v:textbox><w:txbxContent>)" + framed(kFrame, "in text box") +
        R"(</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>)");
}

// Each search starts one past the previous hit, so overlapping matches are counted too.
std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(Frames, CountsFramesOfTheMainTextAndKnowsWhichSitInTables)
{
    TempDir dir;
    auto opened = enginetest::OpenBuilt(framedDocument(), dir);
    auto frames = opened.document.Frames();
    // Indices start at 1. Index 4 is past the end and throws. Tables(1) on a range outside any
    // table throws, and so does Information(3).
    ASSERT_EQ(frames.count(), 3);
    EXPECT_FALSE(frames(1).Range().Information(engine::wdWithInTable));
    EXPECT_TRUE(frames(2).Range().Information(engine::wdWithInTable));
    EXPECT_TRUE(frames(3).Range().Information(engine::wdWithInTable));
    EXPECT_THROW(frames(1).Range().Tables(1), engine::Error);
    EXPECT_THROW(frames(4), engine::Error);
    EXPECT_THROW(frames(1).Range().Information(3), engine::Error);
}

TEST(Frames, RemovalLoopTakesEveryFrameOutKeepingTheText)
{
    TempDir dir;
    auto opened = enginetest::OpenBuilt(framedDocument(), dir);
    int passes = 0;
    // The same collection object is reused, and the assert below shows that its count() drops
    // after each removal. The cap of 10 passes ends a loop whose frame never goes away instead of
    // letting it hang.
    for (auto frames = opened.document.Frames(); frames.count() > 0 && passes < 10; ++passes) {
        const int before = frames.count();
        auto frame = frames(1);
        // A frame inside a table is removed by turning off wrap-around on the table's rows, and
        // the save below shows that this drops tblpPr and tblOverlap. Other frames go through
        // Delete, which keeps their text.
        if (frame.Range().Information(engine::wdWithInTable))
            frame.Range().Tables(1).Rows().setWrapAroundText(false);
        else
            frame.Delete();
        ASSERT_EQ(frames.count(), before - 1);
    }
    // There are three passes, one for each frame Frames() counted.
    EXPECT_EQ(passes, 3);
    opened.document.SaveAs(dir.file("out.docx"));
    const std::string xml = ReadPackagePart(dir.file("out.docx"), "word/document.xml");
    // Only the frame properties of the counted frames are removed.
    EXPECT_EQ(occurrences(xml, "<w:framePr"), 2u) << xml; // the drop cap and the text box keep theirs
    EXPECT_EQ(xml.find("tblpPr"), std::string::npos);
    EXPECT_EQ(xml.find("tblOverlap"), std::string::npos);
    for (const char* text : {"first", "same frame", "in floating table", "in inline table", "<w:jc w:val=\"left\"/>"})
        EXPECT_NE(xml.find(text), std::string::npos) << text;
}

TEST(Frames, AdjacentParagraphsWithDifferentFramesAreSeparateFrames)
{
    TempDir dir;
    auto opened = enginetest::OpenBuilt(
        DocxBuilder().body(framed(kFrame, "one") + framed(R"(<w:framePr w:w="100"/>)", "two")), dir);
    auto frames = opened.document.Frames();
    EXPECT_EQ(frames.count(), 2);
    frames(1).Delete();
    EXPECT_EQ(frames.count(), 1);
}

TEST(Frames, ListFollowsTheTextAfterRevisions)
{
    TempDir dir;
    auto opened = enginetest::OpenBuilt(
        DocxBuilder().body(R"(<w:p><w:r><w:t>before</w:t></w:r></w:p>)"
                           R"(<w:p><w:pPr><w:framePr w:w="300"/><w:rPr><w:ins w:id="1" w:author="a"/></w:rPr></w:pPr>)"
                           R"(<w:ins w:id="2" w:author="a"><w:r><w:t>inserted frame</w:t></w:r></w:ins></w:p>)"
                           R"(<w:p><w:r><w:t>after</w:t></w:r></w:p>)"),
        dir);
    // The frame paragraph is itself a tracked insertion, through the w:ins in its run properties,
    // so rejecting every revision removes the whole paragraph.
    auto frames = opened.document.Frames();
    ASSERT_EQ(frames.count(), 1);
    auto frame = frames(1);
    opened.document.Revisions().RejectAll();
    EXPECT_EQ(frames.count(), 0);
    // The frame object was fetched before RejectAll, so it now refers to a paragraph that no
    // longer exists.
    EXPECT_THROW(frame.Delete(), engine::Error); // its paragraph went with the rejected insertion
}

TEST(Frames, ARejectedPropertyChangeBringsNoFrameBack)
{
    // The second paragraph's old properties held a frame; frames are removed before the revisions.
    const std::string body =
        framed(kFrame, "framed") + "<w:p><w:pPr><w:jc w:val=\"left\"/><w:pPrChange w:id=\"1\" w:author=\"a\"><w:pPr>" +
        kFrame + "<w:jc w:val=\"right\"/></w:pPr></w:pPrChange></w:pPr><w:r><w:t>was framed</w:t></w:r></w:p>" +
        table("", "<w:p><w:pPr><w:pPrChange w:id=\"2\" w:author=\"a\"><w:pPr>" + kFrame +
                      "</w:pPr></w:pPrChange></w:pPr><w:r><w:t>cell</w:t></w:r></w:p>");
    // The body is run once with a real frame ahead of the changed paragraphs and once without it.
    // Either way, the frame held in the old properties must not come back, whether or not Delete
    // ran before RejectAll.
    for (const bool withFrameFirst : {true, false}) {
        SCOPED_TRACE(withFrameFirst ? "a frame removed first" : "no frame to remove");
        TempDir dir;
        auto opened = enginetest::OpenBuilt(
            DocxBuilder().body(withFrameFirst ? body : body.substr(framed(kFrame, "framed").size())), dir);
        auto frames = opened.document.Frames();
        while (frames.count() > 0)
            frames(1).Delete();
        opened.document.Revisions().RejectAll();
        EXPECT_EQ(frames.count(), 0);
        opened.document.SaveAs(dir.file("out.docx"));
        const std::string xml = ReadPackagePart(dir.file("out.docx"), "word/document.xml");
        // Rejecting the change restores the old pPr, which held kFrame. No framePr may remain,
        // neither in the body paragraph nor in the table cell.
        EXPECT_EQ(xml.find("framePr"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<w:jc w:val=\"right\"/>"), std::string::npos) << xml; // the rest of the old properties
    }
}
