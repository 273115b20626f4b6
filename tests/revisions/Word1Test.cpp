// One document through AcceptAll / RejectAll with the real engine, and the checks around it.
#include "revisions/Word1.h"

#include "TrackedDocuments.h"
#include "support/DocxBuilder.h"
#include "support/FakeAutomation.h"
#include "support/RecordingReporter.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using revisions::Mode;

// Its w:id of 3, and deletion's 4, differ from the ids 1 and 2 used in kTrackedBody.
std::string insertion(const std::string& text)
{
    return R"(<w:p><w:ins w:id="3" w:author="A"><w:r><w:t>)" + text + "</w:t></w:r></w:ins></w:p>";
}
std::string deletion(const std::string& text)
{
    return R"(<w:p><w:del w:id="4" w:author="A"><w:r><w:delText>)" + text + "</w:delText></w:r></w:del></w:p>";
}
int protectionOf(const std::string& path)
{
    // A real engine application is started and quit for each call, so no state is shared between
    // checks.
    engine::WordApplication application;
    const int protection = application.Documents().Open(path).ProtectionType();
    application.Quit();
    return protection;
}

struct Word1Fixture
{
    Word1Fixture() { fs::create_directories(out); }
    bool process(Mode mode, const std::string& path, bool turnOffTracking = false)
    {
        // The folder is passed as a function that reads f.folder when it is called, so a test can
        // change the folder after building the fixture and the change is seen; the last member is
        // nullptr.
        return revisions::ProcessDocument(mode, {automation, reporter, prompts, [this] { return folder; }, nullptr},
                                          path, turnOffTracking);
    }

    testsupport::TempDir temp;
    fs::path out = temp.path() / "out";
    // This defaults to out, and tests replace it to point elsewhere.
    std::string folder = out.string();
    testsupport::FakeAutomation automation;
    testsupport::RecordingReporter reporter;
    testsupport::ScriptedPrompts prompts;
};

TEST(Word1, HandlesEveryRevisionOfBodyHeadersAndFootersInBothModes)
{
    struct Case
    {
        const char* name;
        Mode mode;
        const char* kept;
        const char* gone;
    };
    const Case cases[] = {{"accept", Mode::Accept, "added", "removed"}, {"reject", Mode::Reject, "removed", "added"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Word1Fixture f;
        // The headers and footers cover the default, first and even types, with insertions and
        // deletions spread among them, so that no part is left untouched.
        const std::string source = testsupport::DocxBuilder()
                                       .body(testsupport::kTrackedBody)
                                       .header("header1.xml", insertion("added"), "default")
                                       .header("header2.xml", deletion("removed"), "first")
                                       .footer("footer1.xml", deletion("removed"), "even")
                                       .footer("footer2.xml", insertion("added"), "default")
                                       .write(f.temp.path(), "report.docx");
        EXPECT_TRUE(f.process(c.mode, source));
        EXPECT_TRUE(f.reporter.reports.empty());
        EXPECT_EQ(f.automation.created, 1);
        const std::string output = (f.out / "report.docx").string();
        for (const char* part :
             {"word/document.xml", "word/header1.xml", "word/header2.xml", "word/footer1.xml", "word/footer2.xml"}) {
            SCOPED_TRACE(part);
            const std::string xml = testsupport::ReadPackagePart(output, part);
            EXPECT_FALSE(testsupport::HasRevisionMarks(xml)) << xml;
            EXPECT_EQ(xml.find(c.gone), std::string::npos) << xml;
        }
        EXPECT_NE(testsupport::ReadPackagePart(output, "word/document.xml").find(c.kept), std::string::npos);
        // The source still holds its marks, so the result went only to the output copy.
        EXPECT_TRUE(testsupport::HasRevisionMarks(testsupport::ReadPackagePart(source, "word/document.xml")));
    }
}

TEST(Word1, TurnsTrackingOffOnlyWhenAsked)
{
    for (const bool turnOff : {false, true}) {
        SCOPED_TRACE(turnOff);
        Word1Fixture f;
        const std::string source =
            testsupport::DocxBuilder().settings("<w:trackRevisions/>").write(f.temp.path(), "t.docx");
        ASSERT_TRUE(f.process(Mode::Accept, source, turnOff));
        const std::string settings = testsupport::ReadPackagePart((f.out / "t.docx").string(), "word/settings.xml");
        // trackRevisions is missing from the output exactly when turnOff was passed.
        EXPECT_EQ(settings.find("trackRevisions") == std::string::npos, turnOff) << settings;
    }
}

TEST(Word1, RemovesFramesAndUnwrapsTablesHoldingThem)
{
    const std::string frame =
        R"(<w:framePr w:w="2000" w:h="800" w:hAnchor="page" w:vAnchor="page" w:x="500" w:y="500"/>)";
    const std::string framed = "<w:p><w:pPr>" + frame + "</w:pPr><w:r><w:t>framed</w:t></w:r></w:p>";
    // The table floats (tblpPr) and holds a framed paragraph in its only cell; the trailing empty
    // paragraph follows the table.
    const std::string table =
        R"(<w:tbl><w:tblPr><w:tblpPr w:leftFromText="180" w:vertAnchor="text" w:tblpY="1"/>)"
        R"(<w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid>)"
        "<w:tr><w:tc>" +
        framed + "</w:tc></w:tr></w:tbl><w:p/>";
    Word1Fixture f;
    const std::string source = testsupport::DocxBuilder().body(framed + table + framed).write(f.temp.path(), "f.docx");
    ASSERT_TRUE(f.process(Mode::Reject, source));
    EXPECT_TRUE(f.reporter.reports.empty());
    const std::string xml = testsupport::ReadPackagePart((f.out / "f.docx").string(), "word/document.xml");
    // Every frame and the floating table's positioning must be gone, while the framed text stays.
    EXPECT_EQ(xml.find("framePr"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("tblpPr"), std::string::npos) << xml;
    EXPECT_NE(xml.find("framed"), std::string::npos);
}

TEST(Word1, ProtectedDocumentsAreUnprotectedOrSkipped)
{
    struct Case
    {
        const char* name;
        std::string settings;
        bool saved;
        std::vector<std::string> messages;
        int sourceProtection;
    };
    // A password-protected document is skipped with one message; a document protected without a
    // password is unprotected and saved.
    const Case cases[] = {
        {"not protected", "", true, {}, engine::wdNoProtection},
        {"protected without password", testsupport::kOpenProtection, true, {}, engine::wdAllowOnlyRevisions},
        {"protected with password",
         testsupport::kPasswordProtection,
         false,
         {"locked.docx is protected. \r\n\r\nPlease remove read-only protection"},
         engine::wdAllowOnlyReading},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Word1Fixture f;
        testsupport::DocxBuilder builder;
        builder.body(testsupport::kTrackedBody);
        if (!c.settings.empty())
            builder.settings(c.settings);
        const std::string source = builder.write(f.temp.path(), "locked.docx");
        EXPECT_EQ(f.process(Mode::Accept, source), c.saved);
        EXPECT_TRUE(f.reporter.reports.empty());
        EXPECT_EQ(f.prompts.messages(), c.messages);
        for (const auto& shown : f.prompts.shown) {
            EXPECT_EQ(shown.title, "Corvanel");
            EXPECT_EQ(shown.icon, app::MessageIcon::None);
        }
        const std::string output = (f.out / "locked.docx").string();
        EXPECT_EQ(fs::exists(output), c.saved);
        if (c.saved) {
            // The saved copy has no protection left.
            EXPECT_EQ(protectionOf(output), engine::wdNoProtection);
        }
        // The source keeps its original protection, so unprotecting affected only the output copy.
        EXPECT_EQ(protectionOf(source), c.sourceProtection);
    }
}

TEST(Word1, ReportsEveryFailingStepAndGoesOn)
{
    struct Case
    {
        const char* name;
        Mode mode;
        bool canCreate;
        bool sourceExists;
        bool folderExists;
        std::vector<int> lines;
        const char* location;
    };
    const Case cases[] = {
        {"no application, accept",
         Mode::Accept,
         false,
         true,
         true,
         {100, 102, 104, 144},
         revisions::kAcceptAllLocation},
        {"no application, reject",
         Mode::Reject,
         false,
         true,
         true,
         {100, 102, 104, 144},
         revisions::kRejectAllLocation},
        {"missing document", Mode::Accept, true, false, true, {102}, revisions::kAcceptAllLocation},
        {"output folder gone", Mode::Reject, true, true, false, {142}, revisions::kRejectAllLocation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Word1Fixture f;
        f.automation.canCreate = c.canCreate;
        if (!c.folderExists)
            f.folder = (f.temp.path() / "gone").string();
        const std::string source =
            c.sourceExists ? testsupport::DocxBuilder().body(testsupport::kTrackedBody).write(f.temp.path(), "a.docx")
                           : f.temp.file("a.docx");
        EXPECT_FALSE(f.process(c.mode, source));
        EXPECT_EQ(f.reporter.lines(), c.lines);
        for (const auto& report : f.reporter.reports) {
            EXPECT_EQ(report.location, c.location);
            EXPECT_FALSE(report.description.empty());
        }
        EXPECT_TRUE(f.prompts.shown.empty()); // no protection message for a document never opened
        // No failure leaves anything in the output folder.
        EXPECT_TRUE(fs::is_empty(f.out));
    }
}

TEST(Word1, BuildsTheOutputPathFromTheFolderTextOfTheMoment)
{
    struct Case
    {
        const char* name;
        std::string folderSuffix; // appended to the output folder's text
    };
    // Extra separators at the end of the folder text must still lead to the same output file.
    const Case cases[] = {{"plain", ""}, {"trailing separator", "/"}, {"doubled separator", "//"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Word1Fixture f;
        // The .dotx extension is kept in the output name.
        const std::string source =
            testsupport::DocxBuilder().body(testsupport::kTrackedBody).write(f.temp.path(), "b.dotx");
        f.folder = f.out.string() + c.folderSuffix;
        ASSERT_TRUE(f.process(Mode::Accept, source));
        EXPECT_TRUE(fs::exists(f.out / "b.dotx"));
    }
}

TEST(Word1, OutputFolderEqualToTheSourceFolderReplacesTheSource)
{
    Word1Fixture f;
    const std::string source = testsupport::DocxBuilder().body(testsupport::kTrackedBody).write(f.out, "same.docx");
    ASSERT_TRUE(f.process(Mode::Reject, source));
    const std::string xml = testsupport::ReadPackagePart(source, "word/document.xml");
    EXPECT_FALSE(testsupport::HasRevisionMarks(xml));
    EXPECT_NE(xml.find("removed"), std::string::npos);
    // The source is cleaned in place, and no second file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.out), fs::directory_iterator()), 1);
}

TEST(Word1, SavesADocumentWhoseNameIsNearTheLimit)
{
    // 250 bytes: the longest name a file system takes is 255, so the copy cannot be written under a longer
    // name beside its output, nor can the zip library's own file for a package too large to build in memory.
    const std::string name = std::string(245, 'n') + ".docx";
    // Incompressible and stored without compression, the 3 MiB part keeps the package above the 2
    // MiB that the trace names.
    const std::string noise = testsupport::IncompressibleBytes(3 * 1024 * 1024);
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "package over 2 MiB" : "small package");
        Word1Fixture f;
        testsupport::DocxBuilder builder;
        builder.body(insertion("added"));
        if (large)
            builder.part("word/media/noise.bin", noise).stored("word/media/noise.bin");
        // Written under a short name first: the zip library that builds it needs a longer one of its own.
        const std::string source = (f.temp.path() / name).string();
        fs::rename(builder.write(f.temp.path(), "short.docx"), source);
        EXPECT_TRUE(f.process(Mode::Accept, source));
        EXPECT_EQ(f.reporter.lines(), std::vector<int>{});
        // Exactly one file in the output folder means no temporary file was left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(f.out), fs::directory_iterator()), 1);
        EXPECT_FALSE(
            testsupport::HasRevisionMarks(testsupport::ReadPackagePart((f.out / name).string(), "word/document.xml")));
    }
}

TEST(Word1, AReadOnlyOutputIsRefusedAndKept)
{
    // This skips when there is no user to run as, since the super-user could write the read-only
    // file anyway.
    const auto unprivileged = testsupport::AsUnprivilegedUser();
    if (!unprivileged)
        GTEST_SKIP() << "no unprivileged user to run as, and the super-user may write any file";
    Word1Fixture f;
    const std::string source = testsupport::DocxBuilder().body(insertion("added")).write(f.temp.path(), "doc.docx");
    const fs::path target = f.out / "doc.docx";
    std::ofstream(target) << "earlier result";
    // Whoever runs it may read the document and write into the output folder, but not the file there.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The temporary directory is closed to group and other writers, while the output folder is
    // fully open so the unprivileged user can create files in it.
    fs::permissions(f.temp.path(), fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
    fs::permissions(f.out, fs::perms::all);
    const int status = testsupport::RunUnprivileged(unprivileged, [&] {
        const bool saved = f.process(Mode::Accept, source);
        const bool reported = f.reporter.lines() == std::vector<int>{142} &&
                              f.reporter.reports[0].description.find(
                                  "\"" + target.string() + "\": the existing file is read-only.") != std::string::npos;
        std::ifstream in(target);
        const bool kept = std::string(std::istreambuf_iterator<char>(in), {}) == "earlier result" &&
                          std::distance(fs::directory_iterator(f.out), fs::directory_iterator()) == 1;
        // Each failed expectation sets its own bit, so 0 means not saved, reported as read-only,
        // and left unchanged.
        return (saved ? 1 : 0) | (reported ? 0 : 2) | (kept ? 0 : 4);
    });
    // kNotUnprivileged means the lambda never ran as the other user, which is kept apart from a
    // result of the checks.
    ASSERT_NE(status, testsupport::kNotUnprivileged) << "the test could not run as an unprivileged user";
    EXPECT_EQ(status, 0) << "1: saved, 2: not reported as read-only, 4: the output or its folder changed";
}

TEST(Word1, WordCountsAsRunningOnlyUnderItsExactName)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> running;
        bool proceed;
        bool stop;
        bool asked;
    };
    // The match is exact and case-sensitive: "microsoft word" does not count as Word.
    const Case cases[] = {
        {"nothing running", std::nullopt, false, false, false},
        {"other name", "LibreOffice", false, false, false},
        {"case differs", "microsoft word", false, false, false},
        {"word, answer yes", "Microsoft Word", true, false, true},
        {"word, answer no", "Microsoft Word", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeAutomation automation;
        testsupport::ScriptedPrompts prompts;
        automation.running = c.running;
        prompts.yesNoAnswers = {c.proceed};
        // The return is true, meaning the run should stop, only when Word is running and the
        // answer is No.
        EXPECT_EQ(revisions::WarnIfWordRunning(automation, prompts), c.stop);
        EXPECT_EQ(prompts.shown.size(), c.asked ? 1u : 0u);
        // The check never creates an application.
        EXPECT_EQ(automation.created, 0);
    }
}

} // namespace
