// Which stories the document-level and the header/footer revisions calls reach.
#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::DocxBuilder;
using testsupport::ReadPackagePart;
using testsupport::TempDir;

namespace {

// Wraps the text in one tracked insertion holding a single run. Every call reuses revision id 1
// and author "a", so the same id turns up in several parts of one package. Each call adds exactly
// one revision to whatever story it is placed in.
std::string inserted(const std::string& text)
{
    return R"(<w:ins w:id="1" w:author="a"><w:r><w:t>)" + text + "</w:t></w:r></w:ins>";
}

// One tracked deletion whose text sits in w:delText, so accepting removes the word from the saved
// part and rejecting brings it back as ordinary text; the search for "gone" below tells the two
// apart.
std::string deleted(const std::string& text)
{
    return R"(<w:del w:id="2" w:author="a"><w:r><w:delText>)" + text + "</w:delText></w:r></w:del>";
}

// A text box story of one paragraph with one insertion. The branch word ("choice" or "fallback")
// lets a search of the saved main part tell whether each alternate-content branch was reached.
std::string textBox(const std::string& branch)
{
    return "<w:txbxContent><w:p>" + inserted(branch) + "</w:p></w:txbxContent>";
}

// Revisions in every story: main text, a text box in both alternate-content branches, notes,
// comments, style and numbering snapshots, a referenced and an unreferenced header.
DocxBuilder everyStory()
{
    // Only header1 is named by a section's headerReference; header2 is registered but nothing
    // refers to it. The style and numbering entries carry property changes (rPrChange, pPrChange)
    // rather than inserted or deleted text, so they count as revisions without any visible word.
    return DocxBuilder()
        .body("<w:p>" + inserted("main") + deleted("gone") + R"(<w:r><w:footnoteReference w:id="1"/></w:r>)" +
              R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:anchor><a:graphic><a:graphicData>)"
              R"(<wps:wsp><wps:txbx>)" +
              textBox("choice") + R"(</wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>)" +
              R"(</mc:Choice><mc:Fallback><w:pict><v:shape><v:textbox>)" + textBox("fallback") +
              R"(</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>)" +
              R"(<w:sectPr><w:headerReference w:type="default" r:id="header1"/></w:sectPr>)")
        .header("header1.xml", "<w:p>" + inserted("referenced header") + "</w:p>")
        .header("header2.xml", "<w:p>" + inserted("unreferenced header") + "</w:p>")
        .footnotes(R"(<w:footnote w:id="1"><w:p>)" + inserted("note") + "</w:p></w:footnote>")
        .endnotes(R"(<w:endnote w:id="1"><w:p>)" + deleted("endnote") + "</w:p></w:endnote>")
        .comments(R"(<w:comment w:id="0" w:author="a"><w:p>)" + inserted("remark") + "</w:p></w:comment>")
        .styles(R"(<w:style w:type="character" w:styleId="Strong"><w:rPr><w:b/>)"
                R"(<w:rPrChange w:id="3" w:author="a"><w:rPr/></w:rPrChange></w:rPr></w:style>)")
        .numbering(R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:pPr><w:ind w:left="720"/>)"
                   R"(<w:pPrChange w:id="4" w:author="a"><w:pPr/></w:pPrChange></w:pPr></w:lvl></w:abstractNum>)");
}

// Parts the document-level call must leave with no revisions at all, whichever way it resolves
// them. header2 belongs here because no section refers to it; the referenced header1 is checked
// separately.
const char* const kCoveredByDocument[] = {"word/document.xml", "word/footnotes.xml", "word/endnotes.xml",
                                          "word/comments.xml", "word/styles.xml",    "word/numbering.xml",
                                          "word/header2.xml"};

} // namespace

TEST(RevisionScope, DocumentCallCoversEveryStoryButReferencedHeadersAndFooters)
{
    // Both directions run on a fresh directory and a freshly opened document, because resolving
    // the revisions changes the document in place.
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accept" : "reject");
        TempDir dir;
        auto opened = enginetest::OpenBuilt(everyStory(), dir);
        auto revisions = opened.document.Revisions();
        accept ? revisions.AcceptAll() : revisions.RejectAll();
        const std::string out = dir.file("out.docx");
        opened.document.SaveAs(out);
        for (const char* part : kCoveredByDocument)
            EXPECT_EQ(enginetest::RevisionsIn(out, part), 0u) << part;
        // The referenced header keeps its one insertion: the document call does not reach headers
        // and footers that a section leads to.
        EXPECT_EQ(enginetest::RevisionsIn(out, "word/header1.xml"), 1u);
        const std::string main = ReadPackagePart(out, "word/document.xml");
        // Both branch texts were inserted, so they survive only an accept. The search is
        // case-sensitive, so the element names mc:Choice and mc:Fallback never match the lowercase
        // words.
        EXPECT_EQ(main.find("choice") != std::string::npos, accept);
        EXPECT_EQ(main.find("fallback") != std::string::npos, accept);
        // "gone" was deleted: accepting removes it and rejecting restores it, so its absence must
        // equal accept.
        EXPECT_EQ(main.find("gone") == std::string::npos, accept);
    }
}

TEST(RevisionScope, HeaderCallCoversOnlyItsPart)
{
    TempDir dir;
    auto opened = enginetest::OpenBuilt(everyStory(), dir);
    // Section 1's first header item is the part its default headerReference names, header1;
    // accepting through its range must clear that part alone.
    opened.document.Sections().Item(1).Headers().Item(1).Range().Revisions().AcceptAll();
    const std::string out = dir.file("out.docx");
    opened.document.SaveAs(out);
    EXPECT_EQ(enginetest::RevisionsIn(out, "word/header1.xml"), 0u);
    // The unreferenced header2 and the main text keep their revisions: a header range's call stays
    // inside its own part.
    EXPECT_EQ(enginetest::RevisionsIn(out, "word/header2.xml"), 1u);
    EXPECT_GT(enginetest::RevisionsIn(out, "word/document.xml"), 0u);
}

TEST(RevisionScope, RejectedNoteReferenceTakesItsNoteAlong)
{
    TempDir dir;
    // The footnote reference is the only content of an insertion, so rejecting removes it and
    // leaves note 2 with nothing pointing at it. The separator note has a negative id and no
    // reference either, yet it must survive.
    auto opened = enginetest::OpenBuilt(
        DocxBuilder()
            .body(R"(<w:p><w:r><w:t>kept</w:t></w:r><w:ins w:id="1" w:author="a"><w:r>)"
                  R"(<w:footnoteReference w:id="2"/></w:r></w:ins></w:p>)")
            .footnotes(R"(<w:footnote w:type="separator" w:id="-1"><w:p/></w:footnote>)"
                       R"(<w:footnote w:id="2"><w:p><w:r><w:t>orphan</w:t></w:r></w:p></w:footnote>)"),
        dir);
    opened.document.Revisions().RejectAll();
    opened.document.SaveAs(dir.file("out.docx"));
    const std::string notes = ReadPackagePart(dir.file("out.docx"), "word/footnotes.xml");
    // On failure the whole part is streamed, so the surviving XML is visible in the report.
    EXPECT_EQ(notes.find("orphan"), std::string::npos) << notes;
    EXPECT_NE(notes.find("separator"), std::string::npos) << notes;
}

TEST(RevisionScope, DocumentWithoutRevisionsIsSavedUnchanged)
{
    TempDir dir;
    // A package with an empty header, an empty footnote and no tracked changes anywhere.
    auto opened = enginetest::OpenBuilt(
        DocxBuilder().header("header1.xml", "<w:p/>").footnotes(R"(<w:footnote w:id="1"><w:p/></w:footnote>)"), dir);
    // Both the document call and a header range call run even though there is nothing to resolve,
    // and neither may cause any part to change.
    opened.document.Revisions().AcceptAll();
    opened.document.Sections().Item(1).Headers().Item(1).Range().Revisions().RejectAll();
    opened.document.SaveAs(dir.file("out.docx"));
    // Entries are listed from the input package, so every part read in must come out with
    // identical raw bytes; an entry that exists only in the output is not checked here.
    for (const auto& entry : testsupport::PackageEntryNames(dir.file("in.docx")))
        EXPECT_EQ(testsupport::ReadRawEntry(dir.file("out.docx"), entry),
                  testsupport::ReadRawEntry(dir.file("in.docx"), entry))
            << entry;
}

namespace {

// A comment extension part: root holding one entry per attribute list, its names in namespace uri under
// prefix. Declared on the entries, the root uses another prefix for the same namespace.
std::string extensionPart(const std::string& prefix, const std::string& uri, const std::string& root,
                          const std::string& entry, const std::vector<std::string>& attributes, bool onEntries)
{
    // Worked example with prefix w15, root commentsEx and one attribute list. With onEntries false
    // the result is <w15:commentsEx xmlns:w15="uri"><w15:commentEx .../></w15:commentsEx>. With
    // onEntries true the root becomes x:commentsEx declaring xmlns:x, and each entry carries its
    // own xmlns:w15, so the part can be read only by namespace uri.
    const std::string declaration = " xmlns:" + prefix + "=\"" + uri + "\"";
    const std::string rootName = (onEntries ? "x:" : prefix + ":") + root;
    std::string xml = "<" + rootName + (onEntries ? " xmlns:x=\"" + uri + "\"" : declaration) + ">";
    for (const auto& values : attributes)
        xml += "<" + prefix + ":" + entry + (onEntries ? declaration : "") + " " + values + "/>";
    return xml + "</" + rootName + ">";
}

} // namespace

// Comment 3 is referred to by nothing: the run did not remove its anchor, so it stays with its entries.
TEST(RevisionScope, CommentsGoneWithRejectedTextLeaveNoThreadEntries)
{
    // One comment extension part: its file name stem, content type and relationship type suffixes,
    // plus the prefix, namespace, root and entry names handed to extensionPart. attributes holds
    // one entry per comment, in the order of comments 1, 2 and 3.
    struct Extension
    {
        const char* part;
        const char* contentType;
        const char* relationshipType;
        const char* prefix;
        const char* uri;
        const char* root;
        const char* entry;
        std::vector<std::string> attributes;
    };
    const std::string types = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    const std::string relationships = "http://schemas.microsoft.com/office/";
    // The three parts tie entries to comments in different ways. commentsExtended uses the paraId
    // of the comment's paragraph; commentsIds pairs that paraId with a durableId;
    // commentsExtensible uses the durableId alone. Comment 2's entry there is therefore linked to
    // it only through commentsIds (0000000B to 22222222).
    const Extension extensions[] = {
        {"commentsExtended",
         "commentsExtended+xml",
         "2011/relationships/commentsExtended",
         "w15",
         "http://schemas.microsoft.com/office/word/2012/wordml",
         "commentsEx",
         "commentEx",
         {R"(w15:paraId="0000000A" w15:done="0")", R"(w15:paraId="0000000B" w15:done="0")",
          R"(w15:paraId="0000000C" w15:done="0")"}},
        {"commentsIds",
         "commentsIds+xml",
         "2016/09/relationships/commentsIds",
         "w16cid",
         "http://schemas.microsoft.com/office/word/2016/wordml/cid",
         "commentsIds",
         "commentId",
         {R"(w16cid:paraId="0000000A" w16cid:durableId="11111111")",
          R"(w16cid:paraId="0000000B" w16cid:durableId="22222222")",
          R"(w16cid:paraId="0000000C" w16cid:durableId="33333333")"}},
        {"commentsExtensible",
         "commentsExtensible+xml",
         "2018/08/relationships/commentsExtensible",
         "w16cex",
         "http://schemas.microsoft.com/office/word/2018/wordml/cex",
         "commentsExtensible",
         "commentExtensible",
         {R"(w16cex:durableId="11111111")", R"(w16cex:durableId="22222222")", R"(w16cex:durableId="33333333")"}},
    };
    // Namespaces declared on the roots, or only on the elements that use them.
    for (const bool onEntries : {false, true}) {
        SCOPED_TRACE(onEntries ? "declared on the entries" : "declared on the roots");
        // The comment paragraphs carry the paraIds the extension entries name. In the
        // declared-on-entries pass, each paragraph declares its own p14 prefix for that namespace
        // instead of using w14.
        const std::string paragraph =
            onEntries ? R"(<w:p xmlns:p14="http://schemas.microsoft.com/office/word/2010/wordml" p14:paraId=)"
                      : "<w:p w14:paraId=";
        DocxBuilder builder;
        builder
            .body(R"(<w:p><w:r><w:t>kept</w:t></w:r><w:r><w:commentReference w:id="1"/></w:r>)"
                  R"(<w:ins w:id="5" w:author="a"><w:r><w:commentReference w:id="2"/></w:r></w:ins></w:p>)")
            .comments(R"(<w:comment w:id="1" w:author="a">)" + paragraph +
                      R"("0000000A"><w:r><w:t>stays</w:t></w:r></w:p></w:comment>)"
                      R"(<w:comment w:id="2" w:author="a">)" +
                      paragraph + R"("0000000B"><w:r><w:t>goes</w:t></w:r></w:p></w:comment>)" +
                      R"(<w:comment w:id="3" w:author="a">)" + paragraph +
                      R"("0000000C"><w:r><w:t>unanchored</w:t></w:r></w:p></w:comment>)");
        // Each extension becomes its own related part, with a content type and a relationship type
        // built from the shared prefixes.
        for (const auto& extension : extensions)
            builder.related(std::string(extension.part) + ".xml", types + extension.contentType,
                            relationships + extension.relationshipType,
                            extensionPart(extension.prefix, extension.uri, extension.root, extension.entry,
                                          extension.attributes, onEntries));
        TempDir dir;
        auto opened = enginetest::OpenBuilt(builder, dir);
        // Rejecting the insertion drops comment 2's only reference, and comment 2 with it.
        opened.document.Revisions().RejectAll();
        const std::string out = dir.file("out.docx");
        opened.document.SaveAs(out);
        const std::string comments = ReadPackagePart(out, "word/comments.xml");
        // Unless comment 2 is gone, the checks on its extension entries below would prove nothing,
        // so the test stops here.
        ASSERT_EQ(comments.find("goes"), std::string::npos);
        EXPECT_NE(comments.find("unanchored"), std::string::npos) << comments;
        // Comment 2's paraId and durableId must be gone from every extension part. Comments 1 and
        // 3 are checked by either id, because commentsExtended holds only paraIds and
        // commentsExtensible only durableIds.
        for (const char* part : {"word/commentsExtended.xml", "word/commentsIds.xml", "word/commentsExtensible.xml"}) {
            SCOPED_TRACE(part);
            const std::string xml = ReadPackagePart(out, part);
            EXPECT_EQ(xml.find("0000000B"), std::string::npos) << xml;
            EXPECT_EQ(xml.find("22222222"), std::string::npos) << xml;
            EXPECT_TRUE(xml.find("0000000A") != std::string::npos || xml.find("11111111") != std::string::npos) << xml;
            EXPECT_TRUE(xml.find("0000000C") != std::string::npos || xml.find("33333333") != std::string::npos) << xml;
        }
    }
}
