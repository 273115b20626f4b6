// Taking comments and people's names out of a document before it leaves the house.
#include "engine/Engine.h"
#include "engine/document/OoxmlBackend.h"
#include "support/DocxBuilder.h"
#include "support/PackageCheck.h"
#include "support/TempDir.h"
#include "support/XmlNamespaceCheck.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <regex>
#include <set>
#include <string>

using testsupport::DocxBuilder;
using testsupport::ReadPackagePart;
using testsupport::ReadRawEntry;
using testsupport::TempDir;

namespace {

const std::string kW14 = R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")";

// A paragraph of text commented on as comment id, with the reference in a run of its own.
std::string commented(const std::string& id, const std::string& text)
{
    // The comment range brackets only the text run, and the reference sits in a run of its own
    // styled CommentReference, so removal can drop that whole run while the text run survives;
    // commented("1", "Body") yields one paragraph whose only w:t is "Body".
    return "<w:p><w:commentRangeStart w:id=\"" + id + "\"/><w:r><w:t>" + text +
           "</w:t></w:r><w:commentRangeEnd w:id=\"" + id +
           "\"/><w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr><w:commentReference w:id=\"" + id +
           "\"/></w:r></w:p>";
}

std::string comment(const std::string& id, const std::string& paraId)
{
    // Author, date and initials give the personal-info test attributes to neutralise; the
    // paragraph's w14:paraId is the key that the commentsExtended and commentsIds entries below
    // point at, and only "0000000A" has such entries.
    return "<w:comment w:id=\"" + id +
           "\" w:author=\"Ann Smith\" w:date=\"2024-05-01T10:00:00Z\" w:initials=\"AS\"><w:p w14:paraId=\"" + paraId +
           "\"><w:r><w:annotationRef/></w:r><w:r><w:t>Why?</w:t></w:r></w:p></w:comment>";
}

std::string xmlPart(const std::string& root, const std::string& namespaces, const std::string& inner)
{
    // The namespaces string is pasted straight after the root name, so it must begin with a space,
    // as every declaration string passed here does.
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\n<" +
           root + namespaces + ">" + inner + "</" + root + ">";
}

// Comments anchored in the body, a text box, a header and a footnote, with every part Word keeps beside
// them, the people part, document properties naming people, and settings.
DocxBuilder commentedDocument(const std::string& bodyExtra = "")
{
    // Comment 4 sits inside w:txbxContent nested in the body, so removal has to reach text-box
    // content as well as top-level paragraphs.
    const std::string textBox = "<w:p><w:r><w:pict><v:shape><v:textbox><w:txbxContent>" + commented("4", "Box") +
                                "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>";
    // A footnote reference in its own run, to show that removal drops only the runs holding
    // comment references.
    const std::string noteReference =
        "<w:p><w:r><w:t>Noted</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>";
    const std::string cid = R"( xmlns:w16cid="http://schemas.microsoft.com/office/word/2016/wordml/cid")";
    const std::string cex = R"( xmlns:w16cex="http://schemas.microsoft.com/office/word/2018/wordml/cex")";
    const std::string w15 = R"( xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml")";
    // Comments 1 to 4 match the anchors in body, header, footnote and text box; each related part
    // is registered with a content type and relationship, comments.xml gets its own relationships
    // part, and the package relationships point at both property parts.
    return DocxBuilder()
        .body(commented("1", "Body") + textBox + noteReference + bodyExtra)
        .header("header1.xml", commented("2", "Head"))
        .footnotes(R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
                   R"(<w:footnote w:id="1">)" +
                   commented("3", "Note") + "</w:footnote>")
        .comments(comment("1", "0000000A") + comment("2", "0000000B") + comment("3", "0000000C") +
                  comment("4", "0000000D"))
        .related("commentsExtended.xml",
                 "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml",
                 "http://schemas.microsoft.com/office/2011/relationships/commentsExtended",
                 xmlPart("w15:commentsEx", w15, R"(<w15:commentEx w15:paraId="0000000A" w15:done="0"/>)"))
        .related(
            "commentsIds.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsIds+xml",
            "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds",
            xmlPart("w16cid:commentsIds", cid, R"(<w16cid:commentId w16cid:paraId="0000000A" w16cid:durableId="1A"/>)"))
        .related("commentsExtensible.xml",
                 "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtensible+xml",
                 "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible",
                 xmlPart("w16cex:commentsExtensible", cex, R"(<w16cex:commentExtensible w16cex:durableId="1A"/>)"))
        .related("people.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.people+xml",
                 "http://schemas.microsoft.com/office/2011/relationships/people",
                 xmlPart("w15:people", w15, R"(<w15:person w15:author="Ann Smith"/>)"))
        .part(
            "word/_rels/comments.xml.rels",
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/" TargetMode="External"/></Relationships>)")
        .settings(R"(<w:zoom w:percent="100"/><w:proofState w:spelling="clean" w:grammar="clean"/>)")
        .styles(
            R"(<w:style w:type="character" w:styleId="CommentReference"><w:name w:val="annotation reference"/></w:style>)")
        .part(
            "_rels/.rels",
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
            R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
            R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
            R"(</Relationships>)")
        .part("docProps/core.xml",
              xmlPart("cp:coreProperties",
                      R"( xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
                      R"( xmlns:dc="http://purl.org/dc/elements/1.1/")",
                      "<dc:title>Offer</dc:title><dc:creator>Ann Smith</dc:creator>"
                      "<cp:lastModifiedBy>Bob Jones</cp:lastModifiedBy><cp:revision>3</cp:revision>"))
        .part("docProps/app.xml",
              xmlPart("Properties",
                      R"( xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties")",
                      "<Template>Normal.dotm</Template><Manager>Carl Boss</Manager><Company>Smith &amp; Co</Company>"
                      "<Pages>1</Pages>"));
}

// The text of every w:t of a part, in order.
std::string TextOf(const std::string& xml)
{
    // The load result is not checked.
    pugi::xml_document document;
    document.load_string(xml.c_str());
    std::string text;
    // Matching on local-name() counts w:t whatever prefix the part uses.
    for (const auto& found : document.select_nodes("//*[local-name()='t']"))
        text += found.node().text().get();
    // The trailing "|" marks the end, so a story with no text compares as "|" rather than as an
    // empty string.
    return text + "|";
}

// Also matches the CommentReference style name, so a left-over run property naming the style
// counts as a mark just like a range marker or reference.
const std::regex kCommentMark("commentRange|commentReference|CommentReference");

// Keeps the temporary directory alive as long as the paths into it; Process fills both paths.
struct Saved
{
    TempDir dir;
    std::string input, output;
};

// The input stays on disk after saving, so tests can compare each part before and after the step.
template <class Step> void Process(Saved& saved, const DocxBuilder& builder, Step step)
{
    saved.input = builder.write(saved.dir.path(), "in.docx");
    saved.output = saved.dir.file("out.docx");
    auto document = engine::Document::open(saved.input);
    step(document);
    document.save(saved.output);
}

// A set ignores the package's entry order and gives contains() for membership checks.
std::set<std::string> Entries(const std::string& path)
{
    const auto names = testsupport::PackageEntryNames(path);
    return {names.begin(), names.end()};
}

TEST(RemoveComments, LeavesNoCommentMarkOrPartAndAValidPackage)
{
    Saved saved;
    std::size_t removed = 0;
    // One comment per story: body, header, footnote and the text box inside the body.
    Process(saved, commentedDocument(), [&](engine::Document& document) { removed = document.removeComments(); });
    EXPECT_EQ(removed, 4u);

    const auto entries = Entries(saved.output);
    // The people part and the comments part's own relationships part must go along with the four
    // comment parts.
    for (const char* gone : {"word/comments.xml", "word/commentsExtended.xml", "word/commentsIds.xml",
                             "word/commentsExtensible.xml", "word/people.xml", "word/_rels/comments.xml.rels"})
        EXPECT_FALSE(entries.contains(gone)) << gone;
    // Both checks must find nothing, so dropping parts left no dangling relationship, content type
    // or namespace.
    EXPECT_EQ(testsupport::PackageStructureProblems(saved.output), std::set<std::string>{});
    EXPECT_EQ(testsupport::PackageNamespaceProblem(saved.output), "");
    const std::string types = ReadPackagePart(saved.output, "[Content_Types].xml");
    const std::string relationships = ReadPackagePart(saved.output, "word/_rels/document.xml.rels");
    // The substring "comments" also catches commentsExtended, commentsIds and commentsExtensible
    // in content types and relationships.
    for (const char* kind : {"comments", "people"}) {
        EXPECT_EQ(types.find(kind), std::string::npos) << types;
        EXPECT_EQ(relationships.find(kind), std::string::npos) << relationships;
    }
    // Each story loses every mark yet keeps its text exactly, so only markers and reference runs
    // were taken out.
    for (const char* story : {"word/document.xml", "word/header1.xml", "word/footnotes.xml"}) {
        SCOPED_TRACE(story);
        const std::string before = ReadPackagePart(saved.input, story);
        const std::string after = ReadPackagePart(saved.output, story);
        EXPECT_FALSE(std::regex_search(after, kCommentMark)) << after;
        EXPECT_EQ(TextOf(after), TextOf(before));
    }
    // Only the references' own runs went: the note reference's stays.
    EXPECT_NE(ReadPackagePart(saved.output, "word/document.xml").find("<w:footnoteReference"), std::string::npos);
    // Raw bytes are compared, so these parts must not even be rewritten; the now unused
    // CommentReference style stays in styles.xml.
    for (const char* untouched :
         {"word/styles.xml", "word/settings.xml", "docProps/core.xml", "docProps/app.xml", "_rels/.rels"})
        EXPECT_EQ(ReadRawEntry(saved.output, untouched), ReadRawEntry(saved.input, untouched)) << untouched;
    // Reopening the saved file shows that the engine itself finds no comments left.
    EXPECT_EQ(engine::Document::open(saved.output).inspect().comments, 0u);
}

TEST(RemoveComments, KeepsThePeoplePartWhileTrackedChangesStillNameThem)
{
    const std::string inserted = R"(<w:p><w:ins w:id="9" w:author="Ann Smith"><w:r><w:t>New</w:t></w:r></w:ins></w:p>)";
    {
        Saved saved;
        // The body's tracked insertion still names the person, so the people part must stay while
        // the comments part goes.
        Process(saved, commentedDocument(inserted), [](engine::Document& document) { document.removeComments(); });
        EXPECT_TRUE(Entries(saved.output).contains("word/people.xml"));
        EXPECT_FALSE(Entries(saved.output).contains("word/comments.xml"));
        EXPECT_EQ(testsupport::PackageStructureProblems(saved.output), std::set<std::string>{});
    }
    {
        // A tracked change in a comment goes with the comment.
        Saved saved;
        auto builder = commentedDocument();
        // The second comment holds the only tracked change naming the person, so once comments go
        // nothing refers to the people part.
        builder.comments(
            comment("1", "0000000A") +
            R"(<w:comment w:id="2" w:author="B"><w:p><w:ins w:id="8" w:author="Ann Smith"><w:r><w:t>x</w:t></w:r></w:ins></w:p></w:comment>)");
        Process(saved, builder, [](engine::Document& document) { document.removeComments(); });
        EXPECT_FALSE(Entries(saved.output).contains("word/people.xml"));
    }
    {
        Saved saved;
        engine::CleanResult result;
        Process(saved, commentedDocument(inserted), [&](engine::Document& document) {
            // Accepting the insertion drops its w:ins wrapper, so after clean no revision names
            // the person and the people part can go too.
            result = document.clean({.mode = engine::Mode::Accept, .removeComments = true});
        });
        EXPECT_EQ(result.commentsRemoved, 4u);
        EXPECT_FALSE(Entries(saved.output).contains("word/people.xml"));
        EXPECT_EQ(testsupport::PackageStructureProblems(saved.output), std::set<std::string>{});
    }
}

TEST(RemoveComments, GoesAfterTheRevisionsThatTookAnchorsAway)
{
    // The commented text is a tracked insertion: rejecting it takes the comment away by the rule for
    // orphaned comments before the removal counts what is left.
    Saved saved;
    engine::CleanResult result;
    // Comment 1's range and reference lie inside the tracked insertion, so rejecting it removes
    // every anchor of comment 1.
    const std::string gone =
        R"(<w:p><w:ins w:id="9" w:author="A"><w:commentRangeStart w:id="1"/><w:r><w:t>Gone</w:t></w:r>)"
        R"(<w:commentRangeEnd w:id="1"/><w:r><w:commentReference w:id="1"/></w:r></w:ins></w:p>)";
    Process(
        saved,
        DocxBuilder().body(gone + commented("2", "Kept")).comments(comment("1", "0000000A") + comment("2", "0000000B")),
        [&](engine::Document& document) {
            result = document.clean({.mode = engine::Mode::Reject, .removeComments = true});
        });
    // Comment 1 is already gone as an orphan when removal counts, so only comment 2 is counted: 1.
    EXPECT_EQ(result.commentsRemoved, 1u);
    // "Gone" went with the rejected insertion; only the kept paragraph's text remains.
    EXPECT_EQ(TextOf(ReadPackagePart(saved.output, "word/document.xml")), "Kept|");
}

TEST(RemovePersonalInfo, NeutralisesAuthorsPropertiesAndPeople)
{
    Saved saved;
    bool changed = false;
    // A tracked change by the second person named in the properties, so the body holds a name too.
    const std::string inserted = R"(<w:p><w:ins w:id="9" w:author="Bob Jones"><w:r><w:t>New</w:t></w:r></w:ins></w:p>)";
    Process(saved, commentedDocument(inserted),
            [&](engine::Document& document) { changed = document.removePersonalInfo(); });
    EXPECT_TRUE(changed);

    const std::string core = ReadPackagePart(saved.output, "docProps/core.xml");
    // Creator and last-modified-by are taken out while the title stays.
    EXPECT_EQ(core.find("Ann Smith"), std::string::npos) << core;
    EXPECT_EQ(core.find("Bob Jones"), std::string::npos) << core;
    EXPECT_NE(core.find("<dc:title>Offer</dc:title>"), std::string::npos) << core;
    const std::string app = ReadPackagePart(saved.output, "docProps/app.xml");
    EXPECT_EQ(app.find("Manager"), std::string::npos) << app;
    EXPECT_EQ(app.find("Company"), std::string::npos) << app;
    // Template and Pages now sit side by side, which shows Manager and Company were removed whole,
    // leaving nothing between them.
    EXPECT_NE(app.find("<Template>Normal.dotm</Template><Pages>1</Pages>"), std::string::npos) << app;

    // Comments stay, their authors neutral and without initials; the tracked change left is neutral too.
    const std::string comments = ReadPackagePart(saved.output, "word/comments.xml");
    // Authors become the neutral name "Author" rather than an empty value.
    EXPECT_EQ(std::regex_search(comments, std::regex("w:author=\"Author\"")), true) << comments;
    EXPECT_EQ(comments.find("Ann"), std::string::npos) << comments;
    // The initials attribute is dropped entirely, not just emptied.
    EXPECT_EQ(comments.find("w:initials"), std::string::npos) << comments;
    const std::string body = ReadPackagePart(saved.output, "word/document.xml");
    // The revision keeps its id; only its author changes.
    EXPECT_NE(body.find(R"(<w:ins w:id="9" w:author="Author">)"), std::string::npos) << body;
    // Personal-info removal keeps the comments and their anchors.
    EXPECT_NE(body.find("commentReference"), std::string::npos);

    // The people part goes although comments remain, while commentsExtended stays.
    EXPECT_FALSE(Entries(saved.output).contains("word/people.xml"));
    EXPECT_TRUE(Entries(saved.output).contains("word/commentsExtended.xml"));
    EXPECT_EQ(testsupport::PackageStructureProblems(saved.output), std::set<std::string>{});
    EXPECT_EQ(testsupport::PackageNamespaceProblem(saved.output), "");

    // Between zoom and proofState, as the settings' fixed order wants it.
    const std::string settings = ReadPackagePart(saved.output, "word/settings.xml");
    EXPECT_NE(settings.find(R"(<w:zoom w:percent="100"/><w:removePersonalInformation/><w:proofState)"),
              std::string::npos)
        << settings;
    // Styles carry no names, so they must come back byte for byte.
    EXPECT_EQ(ReadRawEntry(saved.output, "word/styles.xml"), ReadRawEntry(saved.input, "word/styles.xml"));
}

TEST(RemovePersonalInfo, SwitchesAnExistingSettingOnWhereItIsOff)
{
    // Each expected string is searched for as a substring of the saved settings.
    const struct
    {
        const char* settings;
        const char* expected;
    } cases[] = {
        {R"(<w:removePersonalInformation w:val="0"/><w:zoom w:percent="90"/>)",
         R"(<w:zoom w:percent="90"/><w:removePersonalInformation/>)"},
        {R"(<w:writeProtection/><w:removePersonalInformation w:val="true"/>)",
         R"(<w:writeProtection/><w:removePersonalInformation w:val="true"/>)"},
        {R"(<w:defaultTabStop w:val="720"/>)", R"(<w:removePersonalInformation/><w:defaultTabStop w:val="720"/>)"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.settings);
        Saved saved;
        Process(saved, DocxBuilder().settings(testCase.settings),
                [](engine::Document& document) { document.removePersonalInfo(); });
        const std::string settings = ReadPackagePart(saved.output, "word/settings.xml");
        EXPECT_NE(settings.find(testCase.expected), std::string::npos) << settings;
    }
}

TEST(CleanForSending, IsIdempotent)
{
    const std::string inserted = R"(<w:p><w:ins w:id="9" w:author="Bob Jones"><w:r><w:t>New</w:t></w:r></w:ins></w:p>)";
    // Runs once keeping comments and once removing them, since each choice leaves a different
    // package to clean again.
    for (const bool comments : {false, true}) {
        SCOPED_TRACE(comments ? "comments removed" : "comments kept");
        Saved saved;
        const engine::CleanOptions options{
            .mode = engine::Mode::Accept, .removeComments = comments, .removePersonalInfo = true};
        Process(saved, commentedDocument(inserted), [&](engine::Document& document) { document.clean(options); });
        const std::string again = saved.dir.file("again.docx");
        auto document = engine::Document::open(saved.output);
        const auto result = document.clean(options);
        // A second clean on the saved result must report nothing done.
        EXPECT_EQ(result.commentsRemoved, 0u);
        EXPECT_FALSE(result.personalInfoRemoved);
        document.save(again);
        // The second save must have the same entries, each with the same content, as the first.
        EXPECT_EQ(Entries(again), Entries(saved.output));
        for (const auto& entry : Entries(again))
            EXPECT_EQ(ReadPackagePart(again, entry), ReadPackagePart(saved.output, entry)) << entry;
    }
}

// A back end that has not learnt the removals: the one OOXML back end with the base class's answers.
class Unprepared : public engine::OoxmlBackend
{
public:
    using OoxmlBackend::OoxmlBackend;
    // Calling Backend's version directly skips OoxmlBackend's override, so this back end answers
    // as the base class does.
    std::size_t removeComments() override { return Backend::removeComments(); }
    // Same for personal info: the base answer, not the OOXML one.
    bool removePersonalInfo() override { return Backend::removePersonalInfo(); }
};

TEST(RemoveComments, BackEndsWithoutItSaySo)
{
    TempDir dir;
    // A DOCX package under a .doc name; the expected message below quotes that path and speaks of
    // DOC documents.
    Unprepared backend(DocxBuilder().write(dir.path(), "old.doc"));
    try {
        backend.removeComments();
        // Reached only when the call did not throw.
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& error) {
        EXPECT_NE(std::string(error.what()).find("old.doc\": removing comments is not available for DOC documents."),
                  std::string::npos)
            << error.what();
    }
    // The base answer for personal info must throw as well.
    EXPECT_THROW(backend.removePersonalInfo(), engine::Error);
}

} // namespace
