// Sections and the header and footer each of their three kinds leads to.
#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

using testsupport::DocxBuilder;
using testsupport::TempDir;

namespace {

// Yields a whole paragraph holding one tracked insertion (id 9). Each story built from it
// therefore starts with a revision count of exactly 1, and a count of 0 shows that a call reached
// it.
std::string inserted(const std::string& text)
{
    return R"(<w:p><w:ins w:id="9" w:author="a"><w:r><w:t>)" + text + "</w:t></w:r></w:ins></w:p>";
}

// The four story parts of sectionedDocument. footer1 is the only footer, and each of them starts
// with exactly one revision.
const std::vector<std::string> kStories = {"header1", "header2", "header3", "footer1"};

// Section 1 has its own primary and first-page headers and a primary footer; section 2 only a primary
// header of its own and inherits the rest.
DocxBuilder sectionedDocument()
{
    DocxBuilder builder;
    // The sectPr inside the first paragraph's properties closes section 1, and the body-level
    // sectPr describes section 2. Section 1 refers to header1 (default), header2 (first) and
    // footer1 (default) and sets titlePg; section 2 refers only to header3.
    builder.body("<w:p><w:pPr><w:sectPr>"
                 R"(<w:headerReference w:type="default" r:id="header1"/>)"
                 R"(<w:headerReference w:type="first" r:id="header2"/>)"
                 R"(<w:footerReference w:type="default" r:id="footer1"/>)"
                 "<w:titlePg/></w:sectPr></w:pPr></w:p>"
                 "<w:p><w:r><w:t>second section</w:t></w:r></w:p>"
                 R"(<w:sectPr><w:headerReference w:type="default" r:id="header3"/></w:sectPr>)");
    for (const auto& story : kStories) {
        // The prefix of the story name decides whether the part is registered as a footer or a
        // header.
        if (story.starts_with("footer"))
            builder.footer(story + ".xml", inserted(story));
        else
            builder.header(story + ".xml", inserted(story));
    }
    return builder;
}

} // namespace

TEST(Sections, HeadersAndFootersFollowReferencesAndInheritance)
{
    // kind is the 1-based index passed to Headers() or Footers(); the cases show that index 1
    // reaches a default reference and index 2 a first-page one.
    struct Case
    {
        int section;
        bool footer;
        int kind;
        std::string expected; // the story the item's revisions touch, "" for none
    };
    // Traced through the cases: section 1 kinds 1 and 2 reach header1 and header2 directly.
    // Neither section names anything for header kind 3 or footer kinds 2 and 3, so those reach no
    // part. Section 2 header kind 1 is its own header3, while its header kind 2 and footer kind 1
    // come from section 1 as header2 and footer1.
    const Case cases[] = {
        {1, false, 1, "header1"}, {1, false, 2, "header2"}, {1, false, 3, ""},
        {1, true, 1, "footer1"},  {1, true, 2, ""},         {2, false, 1, "header3"},
        {2, false, 2, "header2"}, {2, true, 1, "footer1"},  {2, true, 3, ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.section) + (testCase.footer ? " footer " : " header ") +
                     std::to_string(testCase.kind));
        TempDir dir;
        // Each case opens a fresh copy, so the counts below reflect this one call only.
        auto opened = enginetest::OpenBuilt(sectionedDocument(), dir);
        auto sections = opened.document.Sections();
        ASSERT_EQ(sections.count(), 2);
        auto section = sections.Item(testCase.section);
        auto items = testCase.footer ? section.Footers() : section.Headers();
        items.Item(testCase.kind).Range().Revisions().AcceptAll();
        const std::string out = dir.file("out.docx");
        opened.document.SaveAs(out);
        // Only the expected story drops to zero and every other story keeps its single insertion;
        // an empty expectation means all four keep theirs.
        for (const auto& story : kStories)
            EXPECT_EQ(enginetest::RevisionsIn(out, "word/" + story + ".xml"), story == testCase.expected ? 0u : 1u)
                << story;
        // The body starts without tracked changes, so this checks that a header or footer call
        // writes nothing into the main part.
        EXPECT_EQ(enginetest::RevisionsIn(out, "word/document.xml"), 0u);
    }
}

TEST(Sections, BodyWithoutSectionPropertiesHasOneSectionWithoutHeaders)
{
    TempDir dir;
    // A main part written directly, holding one paragraph and no sectPr at all.
    auto opened = enginetest::OpenBuilt(
        DocxBuilder().part("word/document.xml", "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                                "wordprocessingml/2006/main\"><w:body><w:p/></w:body></w:document>"),
        dir);
    auto sections = opened.document.Sections();
    // With no section properties, the body still forms one section.
    ASSERT_EQ(sections.count(), 1);
    // All three kinds of header and footer can be asked for and resolved even though no part
    // exists behind any of them; the calls must simply do nothing.
    for (int kind = 1; kind <= 3; ++kind) {
        sections.Item(1).Headers().Item(kind).Range().Revisions().AcceptAll();
        sections.Item(1).Footers().Item(kind).Range().Revisions().RejectAll();
    }
    // The empty header range reports that it is not inside a table.
    EXPECT_FALSE(sections.Item(1).Headers().Item(1).Range().Information(engine::wdWithInTable));
}

TEST(Sections, OutOfRangeIndexesFail)
{
    TempDir dir;
    auto opened = enginetest::OpenBuilt(sectionedDocument(), dir);
    auto sections = opened.document.Sections();
    // Sections are numbered from 1 to count, here 2, and header and footer kinds from 1 to 3; one
    // step past either end throws engine::Error.
    EXPECT_THROW(sections.Item(0), engine::Error);
    EXPECT_THROW(sections.Item(3), engine::Error);
    EXPECT_THROW(sections.Item(1).Headers().Item(0), engine::Error);
    EXPECT_THROW(sections.Item(1).Footers().Item(4), engine::Error);
}

TEST(Sections, StrictPackagesAreReadByNamespaceNotPrefix)
{
    // Strict namespace URIs are bound to the unusual prefixes s and rel in the main part, and
    // settings binds the same main namespace to x. Nothing can therefore be found through the
    // usual w or r prefix.
    const std::string strict = R"( xmlns:s="http://purl.oclc.org/ooxml/wordprocessingml/main")"
                               R"( xmlns:rel="http://purl.oclc.org/ooxml/officeDocument/relationships")";
    const std::string types = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
    // The relationship parts themselves keep the package namespace; only the relationship types
    // use the strict URIs.
    const std::string rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    TempDir dir;
    auto opened = enginetest::OpenBuilt(
        DocxBuilder()
            .settings("")
            .header("header1.xml", "<w:p/>")
            .part("_rels/.rels", rels + R"(<Relationship Id="rId1" Type=")" + types +
                                     R"(officeDocument" Target="word/document.xml"/></Relationships>)")
            .part("word/_rels/document.xml.rels", rels + R"(<Relationship Id="h1" Type=")" + types +
                                                      R"(header" Target="header1.xml"/>)" +
                                                      R"(<Relationship Id="set" Type=")" + types +
                                                      R"(settings" Target="settings.xml"/></Relationships>)")
            // Each part declares its own prefixes.
            .part("word/settings.xml", R"(<x:settings xmlns:x="http://purl.oclc.org/ooxml/wordprocessingml/main">)"
                                       R"(<x:trackRevisions/><x:documentProtection x:edit="forms" )"
                                       R"(x:enforcement="1"/></x:settings>)")
            .part("word/document.xml",
                  "<s:document" + strict +
                      R"(><s:body><s:p><s:pPr><s:framePr s:w="10"/><s:sectPr><s:headerReference s:type="default" )"
                      R"(rel:id="h1"/></s:sectPr></s:pPr></s:p><s:p/><s:sectPr/></s:body></s:document>)"),
        dir);
    // The sectPr in the first paragraph plus the body's empty sectPr give two sections, and the
    // framePr gives one frame. trackRevisions and documentProtection (edit forms, enforcement on)
    // are read from the x-prefixed settings.
    EXPECT_EQ(opened.document.Sections().count(), 2);
    EXPECT_EQ(opened.document.ProtectionType(), engine::wdAllowOnlyFormFields);
    EXPECT_TRUE(opened.document.TrackRevisions());
    EXPECT_EQ(opened.document.Frames().count(), 1);
    // Deleting the frame and switching tracking off must be written back into the strict parts,
    // which a second application instance confirms by reopening the saved file.
    opened.document.Frames()(1).Delete();
    opened.document.setTrackRevisions(false);
    opened.document.SaveAs(dir.file("out.docx"));
    engine::WordApplication again;
    auto saved = again.Documents().Open(dir.file("out.docx"));
    EXPECT_FALSE(saved.TrackRevisions());
    EXPECT_EQ(saved.Frames().count(), 0);
}

TEST(Sections, MailMergeOfThousandsOfLettersWithTheirOwnHeadersAndFootersIsCleanedThroughout)
{
    // One section per letter, each with its own header and footer: more than 10,000 entries in all.
    constexpr int kLetters = 5001;
    DocxBuilder builder;
    std::string body;
    // Letter n gets headern.xml and footern.xml and a section naming both as default references;
    // 5001 letters make 10,002 header and footer parts.
    for (int letter = 1; letter <= kLetters; ++letter) {
        const std::string n = std::to_string(letter);
        builder.header("header" + n + ".xml", inserted("header " + n));
        builder.footer("footer" + n + ".xml", inserted("footer " + n));
        const std::string properties = R"(<w:sectPr><w:headerReference w:type="default" r:id="header)" + n +
                                       R"("/><w:footerReference w:type="default" r:id="footer)" + n +
                                       R"("/></w:sectPr>)";
        // Every section but the last closes inside a paragraph's properties. The last letter's
        // sectPr is the body's own, so exactly kLetters sections result.
        body += letter < kLetters ? "<w:p><w:pPr>" + properties + "</w:pPr></w:p>" : properties;
    }
    TempDir dir;
    auto opened = enginetest::OpenBuilt(builder.body(body), dir);
    auto sections = opened.document.Sections();
    ASSERT_EQ(sections.count(), kLetters);
    // Each section's three header kinds and three footer kinds are resolved, 30,006 calls in all.
    // Every section names only default references, so kinds 2 and 3 lead to no part here.
    for (int s = 1; s <= kLetters; ++s)
        for (int kind = 1; kind <= 3; ++kind) {
            sections.Item(s).Headers().Item(kind).Range().Revisions().AcceptAll();
            sections.Item(s).Footers().Item(kind).Range().Revisions().AcceptAll();
        }
    const std::string out = dir.file("out.docx");
    opened.document.SaveAs(out);
    // Spot checks at the first, a middle and the last letter. The insertion must be gone and its
    // text kept, which shows an accept rather than a removal.
    for (const std::string letter : {"1", "2500", "5001"})
        for (const std::string kind : {"header", "footer"}) {
            const std::string part = "word/" + kind + letter + ".xml";
            EXPECT_EQ(enginetest::RevisionsIn(out, part), 0u) << part;
            EXPECT_TRUE(enginetest::PartContains(out, part, kind + " " + letter)) << part;
        }
}

TEST(Sections, HeaderCleanedBeforeTheMainTextKeepsItsResultAndTheCommentItRefersTo)
{
    // More headers with tracked changes than the engine keeps parsed from opening, so the last one is
    // let go after its own run and read back when the main text's run looks for comment references.
    DocxBuilder builder;
    // header1 to header299 each hold a filler insertion, but no section refers to them. header300
    // is the one the single section names.
    for (int n = 1; n < 300; ++n)
        builder.header("header" + std::to_string(n) + ".xml", inserted("filler"));
    builder.header("header300.xml", R"(<w:p><w:ins w:id="6" w:author="a"><w:r><w:t>new head</w:t></w:r>)"
                                    R"(<w:r><w:commentReference w:id="1"/></w:r></w:ins></w:p>)");
    builder.body(R"(<w:p><w:ins w:id="5" w:author="a"><w:r><w:t>typed later</w:t></w:r></w:ins></w:p>)"
                 R"(<w:sectPr><w:headerReference w:type="default" r:id="header300"/></w:sectPr>)");
    builder.comments(R"(<w:comment w:id="1" w:author="a"><w:p><w:r><w:t>about the head</w:t></w:r></w:p></w:comment>)");
    TempDir dir;
    auto opened = enginetest::OpenBuilt(builder, dir);
    // Accepting header300 first turns its insertion, including the reference to comment 1, into
    // ordinary content.
    opened.document.Sections().Item(1).Headers().Item(1).Range().Revisions().AcceptAll();
    // The document call rejects the body's insertion ("typed later") and the unreferenced filler
    // headers' insertions. It must still see header300's comment reference, so that comment 1
    // survives.
    opened.document.Revisions().RejectAll();
    // header300 has nothing left to reject, so this second call must not undo the earlier accept.
    opened.document.Sections().Item(1).Headers().Item(1).Range().Revisions().RejectAll();
    const std::string out = dir.file("out.docx");
    opened.document.SaveAs(out);
    EXPECT_EQ(enginetest::RevisionsIn(out, "word/header300.xml"), 0u);
    EXPECT_TRUE(enginetest::PartContains(out, "word/header300.xml", "new head"));
    EXPECT_TRUE(enginetest::PartContains(out, "word/comments.xml", "about the head"));
    EXPECT_FALSE(enginetest::PartContains(out, "word/document.xml", "typed later"));
    // header1 is one of the unreferenced fillers, so the document-level reject removed its
    // "filler" text.
    EXPECT_FALSE(enginetest::PartContains(out, "word/header1.xml", "filler"));
}
