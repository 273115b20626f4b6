// The engine's plain interface: open, inspect, clean and save whole documents.
#include "engine/Engine.h"
#include "support/DocxBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

using testsupport::DocxBuilder;
using testsupport::ReadPackagePart;
using testsupport::TempDir;

namespace {

// An insertion of "New" and a deletion of "Old", each counted as one revision; the tests tell
// Accept from Reject by which of the two words survives.
const char* const kInserted = R"(<w:ins w:id="1" w:author="A"><w:r><w:t>New</w:t></w:r></w:ins>)";
const char* const kDeleted = R"(<w:del w:id="2" w:author="A"><w:r><w:delText>Old</w:delText></w:r></w:del>)";
// A paragraph whose properties carry a frame, counted as one frame; its text "Box" must outlive
// frame removal.
const char* const kFramed =
    R"(<w:p><w:pPr><w:framePr w:w="3000" w:wrap="around"/></w:pPr><w:r><w:t>Box</w:t></w:r></w:p>)";
// Turns tracking on and enforces read-only protection; with no hash or salt attributes, inspect
// reports no password.
const char* const kProtectedAndTracked =
    R"(<w:trackRevisions/><w:documentProtection w:edit="readOnly" w:enforcement="1"/>)";

// Every paragraph starts with a plain "Keep " run outside any revision, so it keeps text in both
// modes; xml:space="preserve" holds the trailing space.
std::string paragraph(const std::string& inner)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">Keep </w:t></w:r>" + inner + "</w:p>";
}

// Tracked changes in every kind of story, two comments, a frame, tracking on and read-only protection.
DocxBuilder fullDocument()
{
    // Counts traced: body 2 revisions, header 1 and footer 1 (headersAndFooters 2), footnote 1,
    // first comment 1, the empty second comment 0, so 6 in all.
    return DocxBuilder()
        .body(paragraph(std::string(kInserted) + kDeleted) + kFramed)
        .header("header1.xml", paragraph(kInserted))
        .footer("footer1.xml", paragraph(kDeleted))
        .footnotes(R"(<w:footnote w:id="1">)" + paragraph(kInserted) + "</w:footnote>")
        .comments(R"(<w:comment w:id="0" w:author="A">)" + paragraph(kDeleted) +
                  R"(</w:comment><w:comment w:id="1" w:author="B"><w:p/></w:comment>)")
        .settings(kProtectedAndTracked);
}

// Cleans input into output; what the run did, and what the output holds.
std::pair<engine::CleanResult, engine::Contents> Clean(const std::string& input, const std::string& output,
                                                       const engine::CleanOptions& options)
{
    // The result is read back by reopening the saved file, so the checks see what reached disk
    // rather than the in-memory document.
    auto document = engine::Document::open(input);
    const auto result = document.clean(options);
    document.save(output);
    return {result, engine::Document::open(output).inspect()};
}

// The one frame, tracking and read-only protection are gone when the options ask for it, kept otherwise.
void ExpectOptionsApplied(const engine::CleanResult& result, const engine::Contents& after, bool asked)
{
    // Revisions must be zero whatever was asked, since cleaning always resolves them; only frames,
    // tracking and protection depend on the flag.
    EXPECT_EQ(result.framesRemoved, asked ? 1U : 0U);
    EXPECT_EQ(result.trackingTurnedOff, asked);
    EXPECT_EQ(result.protectionRemoved, asked);
    EXPECT_EQ(after.revisions.total(), 0U);
    EXPECT_EQ(after.frames, asked ? 0U : 1U);
    EXPECT_EQ(after.trackingOn, !asked);
    EXPECT_EQ(after.protection, asked ? engine::Protection::None : engine::Protection::ReadOnly);
}

// Cleans input into output with every option; the frame's text stays.
void CleanWithEveryOption(const std::string& input, const std::string& output, engine::Mode mode)
{
    // Sets all three optional removals along with the chosen mode.
    const auto [result, after] =
        Clean(input, output, {.mode = mode, .turnOffTracking = true, .removeFrames = true, .removeProtection = true});
    ExpectOptionsApplied(result, after, true);
    // Removing the frame strips only its properties, so the paragraph text still appears in the
    // saved body.
    EXPECT_NE(ReadPackagePart(output, "word/document.xml").find("Box"), std::string::npos);
}

} // namespace

// Opens the full document without cleaning it and checks each count traced in fullDocument.
TEST(EngineDocument, InspectsWhatTheDocumentHolds)
{
    TempDir dir;
    const auto contents = engine::Document::open(fullDocument().write(dir.path(), "in.docx")).inspect();
    EXPECT_EQ(contents.revisions.main, 2U);
    EXPECT_EQ(contents.revisions.headersAndFooters, 2U);
    EXPECT_EQ(contents.revisions.footnotes, 1U);
    EXPECT_EQ(contents.revisions.endnotes, 0U);
    EXPECT_EQ(contents.revisions.comments, 1U);
    EXPECT_EQ(contents.revisions.total(), 6U);
    EXPECT_EQ(contents.comments, 2U);
    EXPECT_EQ(contents.frames, 1U);
    EXPECT_EQ(contents.sections, 1U);
    EXPECT_TRUE(contents.trackingOn);
    EXPECT_EQ(contents.protection, engine::Protection::ReadOnly);
    EXPECT_FALSE(contents.protectionHasPassword);
}

// Accept keeps inserted text and drops deleted text; Reject does the reverse, so each case names
// the word kept and the word gone.
TEST(EngineDocument, CleansEveryStoryInBothModesAndLeavesTheSourceAlone)
{
    struct Case
    {
        engine::Mode mode;
        const char* kept;
        const char* gone;
    };
    for (const Case& mode : {Case{engine::Mode::Accept, "New", "Old"}, Case{engine::Mode::Reject, "Old", "New"}}) {
        // Labels any failure with the kept word, which tells the two cases apart.
        SCOPED_TRACE(mode.kept);
        TempDir dir;
        const std::string input = fullDocument().write(dir.path(), "in.docx");
        const std::string output = dir.file("out.docx");
        const auto [result, after] = Clean(input, output, {.mode = mode.mode});

        // Options not asked for leave frames, tracking and protection as they were.
        ExpectOptionsApplied(result, after, false);
        const std::string body = ReadPackagePart(output, "word/document.xml");
        EXPECT_NE(body.find(mode.kept), std::string::npos);
        EXPECT_EQ(body.find(mode.gone), std::string::npos);
        // The header holds only an insertion, so "New" remains there exactly when the mode is
        // Accept.
        EXPECT_EQ(ReadPackagePart(output, "word/header1.xml").find("New") != std::string::npos,
                  mode.mode == engine::Mode::Accept);
        // The input file still holds all 6 revisions, so cleaning and saving to another path leave
        // the source unchanged.
        EXPECT_EQ(engine::Document::open(input).inspect().revisions.total(), 6U);
    }
}

TEST(EngineDocument, OptionsRemoveFramesTrackingAndProtection)
{
    TempDir dir;
    CleanWithEveryOption(fullDocument().write(dir.path(), "in.docx"), dir.file("out.docx"), engine::Mode::Accept);
}

TEST(EngineDocument, OptionsFollowTheNamespacesInScopeOnInnerElements)
{
    // WordprocessingML is declared below the roots, under prefixes the roots do not use, and "w" is bound to
    // another namespace in one subtree, so no declaration can move to the root.
    const std::string word = R"("http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
    // Expected inspection: two body revisions; one frame, because the "Foreign" paragraph's
    // framePr lies in another namespace; two sections, one sectPr inside a paragraph's properties
    // and one at the end of the body.
    const std::string document =
        "<v:document xmlns:v=" + word + "><v:body><w:p xmlns:w=" + word + ">" +
        R"(<w:r><w:t xml:space="preserve">Keep </w:t></w:r>)" + kInserted + kDeleted + "</w:p><w:p xmlns:w=" + word +
        R"(><w:pPr><w:framePr w:w="3000" w:wrap="around"/></w:pPr><w:r><w:t>Box</w:t></w:r></w:p>)"
        // A framed paragraph by its prefix only.
        R"(<w:p xmlns:w="urn:example:not-word"><w:pPr><w:framePr w:w="10"/></w:pPr><w:r><w:t>Foreign</w:t></w:r></w:p>)"
        "<v:p><v:pPr><x:sectPr xmlns:x=" +
        word + "/></v:pPr></v:p><x:sectPr xmlns:x=" + word +
        R"( xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<x:headerReference x:type="default" rel:id="header1"/></x:sectPr></v:body></v:document>)";
    // Settings use prefix "s" on the root, while the tracking and protection elements each declare
    // their own "w" binding.
    const std::string settings =
        "<s:settings xmlns:s=" + word + R"(><s:zoom s:percent="100"/><w:trackRevisions xmlns:w=)" + word +
        "/><w:documentProtection xmlns:w=" + word + R"( w:edit="readOnly" w:enforcement="1"/></s:settings>)";
    for (const engine::Mode mode : {engine::Mode::Accept, engine::Mode::Reject}) {
        const bool accept = mode == engine::Mode::Accept;
        SCOPED_TRACE(accept ? "accept" : "reject");
        TempDir dir;
        // Starts from the builder's header and empty settings, then supplies document.xml and
        // settings.xml as whole parts; the header stays because the final sectPr refers to it by
        // rel:id "header1".
        const std::string input = DocxBuilder()
                                      .header("header1.xml", paragraph(kInserted))
                                      .settings("")
                                      .part("word/document.xml", document)
                                      .part("word/settings.xml", settings)
                                      .write(dir.path(), "in.docx");
        const auto before = engine::Document::open(input).inspect();
        EXPECT_EQ(before.revisions.main, 2U);
        EXPECT_EQ(before.frames, 1U);
        EXPECT_EQ(before.sections, 2U);
        EXPECT_TRUE(before.trackingOn);
        EXPECT_EQ(before.protection, engine::Protection::ReadOnly);

        const std::string output = dir.file("out.docx");
        // Runs the full clean and its common checks, and then the checks specific to these
        // namespaces.
        CleanWithEveryOption(input, output, mode);
        EXPECT_EQ(engine::Document::open(output).inspect().sections, 2U);
        const std::string body = ReadPackagePart(output, "word/document.xml");
        EXPECT_NE(body.find(accept ? "New" : "Old"), std::string::npos);
        EXPECT_EQ(body.find(accept ? "Old" : "New"), std::string::npos);
        // The frame in the foreign namespace is left byte for byte, since only WordprocessingML
        // frames are removed.
        EXPECT_NE(body.find(R"(<w:framePr w:w="10"/>)"), std::string::npos);
        EXPECT_EQ(ReadPackagePart(output, "word/header1.xml").find("New") != std::string::npos, accept);
        const std::string savedSettings = ReadPackagePart(output, "word/settings.xml");
        EXPECT_EQ(savedSettings.find("trackRevisions"), std::string::npos);
        // Protection removal keeps the documentProtection element but sets enforcement to "0",
        // while trackRevisions is removed entirely.
        EXPECT_NE(savedSettings.find(R"(w:enforcement="0")"), std::string::npos);
    }
}

TEST(EngineDocument, RefusesWithTheFileAndTheReason)
{
    TempDir dir;
    const std::string text = dir.file("notes.docx");
    // A plain text file given a .docx name, so the refusal comes from content and not from the
    // extension.
    std::ofstream(text) << "just some words\n";
    // Forms protection that carries a hash and salt, which counts as a password and blocks
    // removing protection.
    const std::string locked =
        DocxBuilder()
            .settings(
                R"(<w:documentProtection w:edit="forms" w:enforcement="1" w:hashValue="aGFzaA==" w:saltValue="c2FsdA=="/>)")
            .write(dir.path(), "locked.docx");
    struct Case
    {
        const char* what;
        std::function<void()> call;
        std::string expected; // part of the message
    };
    // Each case pairs a call that must throw engine::Error with a fragment of its message, mostly
    // the file name or the reason.
    const Case cases[] = {
        {"missing file", [&] { engine::Document::open(dir.file("absent.docx")); }, "absent.docx\" cannot be opened"},
        {"not a package", [&] { engine::Document::open(text); }, "notes.docx\" holds plain text"},
        {"password", [&] { engine::Document::open(locked).clean({.removeProtection = true}); }, "with a password"},
        {"save into a missing folder", [&] { engine::Document::open(locked).save(dir.file("absent/out.docx")); },
         "absent/out.docx"},
        {"closed",
         [&] {
             // Cleaning after close must fail even though the file opened successfully.
             auto document = engine::Document::open(locked);
             document.close();
             document.clean({});
         },
         "was closed"},
    };
    // A call that returns normally is recorded as a failure; an exception other than engine::Error
    // escapes the try and fails the test.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        try {
            testCase.call();
            ADD_FAILURE() << "no error";
        } catch (const engine::Error& error) {
            EXPECT_NE(std::string(error.what()).find(testCase.expected), std::string::npos) << error.what();
        }
    }
    // The failed save into a missing folder did not create that folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("absent")));
}
