// The batch run's checks, progress, pointer, yields and guards, and a whole run over real documents.
#include "revisions/BatchRun.h"

#include "FakeBatchWindow.h"
#include "TrackedDocuments.h"
#include "support/DocxBuilder.h"
#include "support/FakeAutomation.h"
#include "support/RecordingReporter.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>

namespace {

using Texts = std::vector<std::string>;

// The question is compared exactly, including both "\r\n" pairs.
const std::string kWarning = "Word may be open. It is recommended that you close Word first. Use Ctrl+Alt+Del > Task "
                             "Manager > WINWORD.EXE if necessary.\r\n\r\nWould you like to proceed anyway?";

struct BatchFixture
{
    // The folder starts as the existing temporary directory, so the folder check passes unless a
    // test changes it.
    BatchFixture()
    {
        window.folder = temp.path().string();
        // Creation fails, so each document costs one create call and four reports.
        automation.canCreate = false;
    }
    // batchRunning is passed by reference: the run sets it while working and must clear it on
    // every way out, since later presses depend on it.
    void run() { revisions::PushButton7_Click(window, {prompts, reporter, automation}, batchRunning); }

    testsupport::TempDir temp;
    testsupport::FakeBatchWindow window;
    testsupport::ScriptedPrompts prompts;
    testsupport::RecordingReporter reporter;
    testsupport::FakeAutomation automation;
    bool batchRunning = false;
};

// The cases show the order of the checks: an empty list stops the run first, then a missing or
// unusable folder, then the question about a running Word.
TEST(BatchRun, ChecksStopTheRunInTheirOrder)
{
    enum class Folder { Existing, Empty, Missing, File };
    struct Case
    {
        const char* name;
        Texts paths;
        Folder folder;
        std::optional<std::string> running;
        bool proceed;
        Texts messages;
        bool asked;
        int created;
    };
    const Texts one = {"/nowhere/a.docx"};
    // The first case has a missing folder and a running Word, yet gets only "No files added.", so
    // the list is checked before anything else.
    const Case cases[] = {
        {"empty list, folder not even checked",
         {},
         Folder::Missing,
         "Microsoft Word",
         true,
         {"No files added."},
         false,
         0},
        {"missing folder",
         one,
         Folder::Missing,
         std::nullopt,
         true,
         {"Folder does not exist. Please select another folder."},
         false,
         0},
        {"empty folder text",
         one,
         Folder::Empty,
         std::nullopt,
         true,
         {"Folder does not exist. Please select another folder."},
         false,
         0},
        {"folder names a file",
         one,
         Folder::File,
         std::nullopt,
         true,
         {"Folder does not exist. Please select another folder."},
         false,
         0},
        {"word running, answer No", one, Folder::Existing, "Microsoft Word", false, {}, true, 0},
        {"word running, answer Yes", one, Folder::Existing, "Microsoft Word", true, {"Done."}, true, 1},
        {"other name is not word", one, Folder::Existing, "Microsoft Word 2016", false, {"Done."}, false, 1},
        {"nothing running", one, Folder::Existing, std::nullopt, false, {"Done."}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchFixture f;
        f.window.paths = c.paths;
        // This is a real file, so the File case names a path that exists but is not a directory.
        const std::string file = f.temp.file("plain.txt");
        std::ofstream(file) << "x";
        switch (c.folder) {
        case Folder::Existing:
            break;
        case Folder::Empty:
            f.window.folder.clear();
            break;
        case Folder::Missing:
            f.window.folder += "/missing";
            break;
        case Folder::File:
            f.window.folder = file;
            break;
        }
        f.automation.running = c.running;
        // There is one scripted answer; it goes unused in the cases that ask nothing.
        f.prompts.yesNoAnswers = {c.proceed};
        f.run();
        EXPECT_EQ(f.prompts.messages(), c.messages);
        EXPECT_EQ(f.automation.created, c.created);
        EXPECT_FALSE(f.batchRunning);
        // asked is true only when the first prompt shown is a question, so a plain message shown
        // first does not count.
        const bool asked = !f.prompts.shown.empty() && f.prompts.shown.front().kind == "question";
        EXPECT_EQ(asked, c.asked);
        if (asked) {
            EXPECT_EQ(f.prompts.shown.front().text, kWarning);
            EXPECT_EQ(f.prompts.shown.front().title, "Corvanel");
            // Yes must be the default button of the question.
            EXPECT_TRUE(f.prompts.lastYesIsDefault);
        }
        if (c.created == 0) { // an early stop leaves the bar and the pointer alone
            EXPECT_EQ(f.window.events, Texts{});
        }
        for (const auto& shown : f.prompts.shown) {
            EXPECT_EQ(shown.title, "Corvanel");
            EXPECT_EQ(shown.icon, app::MessageIcon::None);
        }
    }
}

TEST(BatchRun, ShowsProgressPointerAndYieldPerDocument)
{
    BatchFixture f;
    f.window.paths = {"/nowhere/a.docx", "/nowhere/sub/b.docm", "/nowhere/c.docx"};
    f.run();
    // With three documents the values are i * 100 / 3 rounded down: 33, 66, 100. For each document
    // the bar is set, the text shows the file name without its folder ("sub/" is dropped), then
    // the yield comes, then pointer 11. After the last one the pointer, the value and the text are
    // reset.
    const Texts expected = {"value 33",
                            "text Processing: a.docx",
                            "yield",
                            "pointer 11", //
                            "value 66",
                            "text Processing: b.docm",
                            "yield",
                            "pointer 11", //
                            "value 100",
                            "text Processing: c.docx",
                            "yield",
                            "pointer 11", //
                            "pointer 0",
                            "value 0",
                            "text Progress Bar"};
    EXPECT_EQ(f.window.events, expected);
    EXPECT_EQ(f.prompts.messages(), Texts{"Done."});
    EXPECT_EQ(f.automation.created, 3);
    // Every document fails in its own routine; the run itself reports nothing.
    EXPECT_EQ(f.reporter.lines(), (std::vector<int>{100, 102, 104, 144, 100, 102, 104, 144, 100, 102, 104, 144}));
}

TEST(BatchRun, ProgressIsTheExactPercentRoundedDown)
{
    // 29 of 100 is 29, although 29 / 100.0 * 100 lands just below it in floating point.
    BatchFixture f;
    // A hundred documents give the values 1 to 100 one by one, then the reset to 0.
    for (int i = 1; i <= 100; ++i)
        f.window.paths.push_back("/nowhere/" + std::to_string(i) + ".docx");
    f.run();
    std::vector<int> expected(100);
    std::iota(expected.begin(), expected.end(), 1);
    expected.push_back(0);
    EXPECT_EQ(f.window.progressValues(), expected);
}

TEST(BatchRun, ReadsTheModeForEachDocument)
{
    BatchFixture f;
    f.window.paths = {"/nowhere/a.docx", "/nowhere/b.docx"};
    // accept is true at the first yield and false from the second on, and the reports show
    // AcceptAll for a and RejectAll for b. So the mode is read again for each document, after that
    // document's yield.
    f.window.onYield = [&](int n) { f.window.accept = n == 1; };
    f.run();
    // Each failing document adds four reports, so the second document's first report is at index
    // 4.
    ASSERT_EQ(f.reporter.reports.size(), 8u);
    EXPECT_EQ(f.reporter.reports[0].location, "in Pellucor2021/08/31.Word1.AcceptAll ");
    EXPECT_EQ(f.reporter.reports[4].location, "in Pellucor2021/08/31.Word1.RejectAll ");
}

TEST(BatchRun, SecondStartDuringTheRunIsIgnored)
{
    BatchFixture f;
    f.window.paths = {"/nowhere/a.docx", "/nowhere/b.docx"};
    // The nested press happens while batchRunning is true and must return without doing anything.
    f.window.onYield = [&](int) {
        EXPECT_TRUE(f.batchRunning);
        f.run();
    };
    f.run();
    // Two yields and two creations mean the nested presses added no work; a single "Done." means
    // they showed no message either.
    EXPECT_EQ(f.window.yields, 2);
    EXPECT_EQ(f.automation.created, 2);
    EXPECT_EQ(f.prompts.messages(), Texts{"Done."});
    EXPECT_FALSE(f.batchRunning);
}

TEST(BatchRun, EntriesRemovedDuringTheFirstYieldAreSkipped)
{
    struct Case
    {
        const char* name;
        std::function<void(Texts&)> remove;
        int created;
    };
    const Case cases[] = {
        // a was read before the yield; b moves up to where a was and is passed over; c is still processed.
        {"first entry removed", [](Texts& p) { p.erase(p.begin()); }, 2},
        {"whole list cleared", [](Texts& p) { p.clear(); }, 1},
    };
    // The list is read by position and its count is checked again at each step. Once the list is
    // cleared, only a, read before the yield, is processed, so created is 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchFixture f;
        f.window.paths = {"/nowhere/a.docx", "/nowhere/b.docx", "/nowhere/c.docx"};
        f.window.onYield = [&](int n) {
            // The list is changed only at the first yield, which comes after a has been read.
            if (n == 1)
                c.remove(f.window.paths);
        };
        f.run();
        EXPECT_EQ(f.automation.created, c.created);
        EXPECT_EQ(f.prompts.messages(), Texts{"Done."});
        EXPECT_EQ(f.reporter.reports.size(), 4u * c.created); // only the documents' own reports
        EXPECT_FALSE(f.batchRunning);
    }
}

TEST(BatchRun, FailingMessageStillEndsTheRun)
{
    struct Case
    {
        const char* name;
        Texts paths;
        std::string folder;
        int line;
    };
    // Each case makes a different message the one that throws, and the last report must carry that
    // case's line value.
    const Case cases[] = {
        {"no files", {}, "", 140},
        {"no folder", {"/nowhere/a.docx"}, "/nowhere", 138},
        {"done", {"/nowhere/a.docx"}, "", 136},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchFixture f;
        f.window.paths = c.paths;
        if (!c.folder.empty())
            f.window.folder = c.folder;
        // Every message box throws, so the first message of each case is the one that fails.
        f.prompts.onMessage = [](const std::string&) { throw std::runtime_error("message box failed"); };
        f.run();
        ASSERT_FALSE(f.reporter.reports.empty());
        // The location string ends with a space, and it must match exactly.
        EXPECT_EQ(f.reporter.reports.back().location, "in Pellucor2021/08/31.Form1.PushButton7_Click ");
        EXPECT_EQ(f.reporter.reports.back().line, c.line);
        EXPECT_FALSE(f.batchRunning);
        f.prompts.onMessage = nullptr;
        // The second press runs its checks again, which shows the guard flag was cleared after the
        // throw; the count of 2 covers both presses.
        f.run(); // a later press runs again
        EXPECT_EQ(f.prompts.messages().size(), 2u);
    }
}

TEST(BatchRun, ProcessesAMixedListInBothModes)
{
    const std::string& body = testsupport::kTrackedBody;
    const std::string tracking = "<w:trackRevisions/>";
    const std::string openProtection = tracking + R"(<w:documentProtection w:edit="forms" w:enforcement="1"/>)";
    const std::string& passwordProtection = testsupport::kPasswordProtection;
    struct Case
    {
        const char* name;
        bool accept;
        int check1;
        const char* kept;
        bool trackingKept;
    };
    // Each case pairs a mode with a check box state, and trackingKept says whether the outputs
    // must still hold trackRevisions.
    const Case cases[] = {{"accept, check box greyed", true, 2, "added", false},
                          {"reject, check box clear", false, 0, "removed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchFixture f;
        f.automation.canCreate = true;
        const std::filesystem::path in = f.temp.path() / "in";
        const std::filesystem::path out = f.temp.path() / "out";
        std::filesystem::create_directories(out);
        std::filesystem::create_directories(in);
        // The trailing separator must not break the output paths.
        f.window.folder = out.string() + "/";
        f.window.accept = c.accept;
        f.window.check1 = c.check1;
        // The list mixes a plain document, a path with no file, a password-protected one, one
        // protected for forms, and a macro-enabled one.
        f.window.paths = {testsupport::DocxBuilder().body(body).settings(tracking).write(in, "a.docx"),
                          (in / "missing.docx").string(),
                          testsupport::DocxBuilder().body(body).settings(passwordProtection).write(in, "locked.docx"),
                          testsupport::DocxBuilder().body(body).settings(openProtection).write(in, "open.docx"),
                          testsupport::DocxBuilder().body(body).macroEnabled().settings(tracking).write(in, "c.docm")};
        f.run();

        EXPECT_EQ(f.prompts.messages(),
                  (Texts{"locked.docx is protected. \r\n\r\nPlease remove read-only protection", "Done."}));
        EXPECT_EQ(f.reporter.lines(), std::vector<int>{102});
        EXPECT_EQ(f.automation.created, 5);
        // Five entries make steps of 20, and each one counts, including the two that produce no
        // output.
        EXPECT_EQ(f.window.progressValues(), (std::vector<int>{20, 40, 60, 80, 100, 0}));
        for (const char* name : {"a.docx", "open.docx", "c.docm"}) {
            SCOPED_TRACE(name);
            const std::string output = (out / name).string();
            const std::string xml = testsupport::ReadPackagePart(output, "word/document.xml");
            EXPECT_FALSE(testsupport::HasRevisionMarks(xml));
            EXPECT_NE(xml.find(c.kept), std::string::npos);
            const std::string settings = testsupport::ReadPackagePart(output, "word/settings.xml");
            EXPECT_EQ(settings.find("trackRevisions") != std::string::npos, c.trackingKept) << settings;
        }
        EXPECT_FALSE(std::filesystem::exists(out / "locked.docx"));
        // Exactly three outputs exist: those of a.docx, open.docx and c.docm.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 3);
    }
}

TEST(BatchRun, NoOutputReplacesAnotherListedDocument)
{
    const auto body = [](const std::string& text) {
        return R"(<w:p><w:ins w:id="1" w:author="A"><w:r><w:t>)" + text + "</w:t></w:r></w:ins></w:p>";
    };
    struct Case
    {
        const char* name;
        const char* outputFolder; // under the test's folder; "link" leads to b
    };
    const Case cases[] = {{"output folder as listed", "b"}, {"output folder through a link", "link"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchFixture f;
        f.automation.canCreate = true;
        const std::filesystem::path a = f.temp.path() / "a";
        const std::filesystem::path b = f.temp.path() / "b";
        std::filesystem::create_directories(a);
        std::filesystem::create_directories(b);
        // The link points to b, so the second case names the same folder by another path.
        std::filesystem::create_directory_symlink(b, f.temp.path() / "link");
        f.window.folder = (f.temp.path() / c.outputFolder).string();
        // Both folders hold a report.docx. Since the output folder is b, b's own document is
        // cleaned in place, and a's copy would land on top of it.
        f.window.paths = {testsupport::DocxBuilder().body(body("from a")).write(a, "report.docx"),
                          testsupport::DocxBuilder().body(body("from b")).write(b, "report.docx"),
                          testsupport::DocxBuilder().body(body("other")).write(a, "other.docx")};
        f.run();

        // a's copy is not saved over b's document, which is cleaned in place; the run goes on.
        ASSERT_EQ(f.reporter.lines(), std::vector<int>{142});
        const std::string& description = f.reporter.reports[0].description;
        // The refused target is quoted as written through the folder text, with the link not
        // resolved, together with the listed document it would replace.
        EXPECT_NE(description.find("\"" + (f.temp.path() / c.outputFolder / "report.docx").string() + "\""),
                  std::string::npos)
            << description;
        EXPECT_NE(description.find("it would replace \"" + f.window.paths[1] + "\""), std::string::npos) << description;
        const std::string kept = testsupport::ReadPackagePart((b / "report.docx").string(), "word/document.xml");
        EXPECT_NE(kept.find("from b"), std::string::npos);
        EXPECT_FALSE(testsupport::HasRevisionMarks(kept));
        EXPECT_TRUE(std::filesystem::exists(b / "other.docx"));
        // b keeps its own report.docx and gains other.docx, which was written from a.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(b), std::filesystem::directory_iterator()), 2);
    }
}

} // namespace

TEST(BatchRun, WithoutLibreOfficeLegacyDocumentsGetOneMessageForTheBatch)
{
    // PATH is saved and replaced with one holding no programs, so LibreOffice cannot be found; it
    // is restored before the checks.
    const char* path = std::getenv("PATH");
    const std::string savedPath = path != nullptr ? path : "";
    ::setenv("PATH", "/nonexistent", 1);
    BatchFixture f;
    f.automation.canCreate = true;
    const std::filesystem::path out = f.temp.path() / "out";
    std::filesystem::create_directories(out);
    f.window.folder = out.string();
    const auto legacy = [&](const std::string& name) {
        // Both legacy files hold RTF content, one named .doc and one .rtf.
        std::ofstream(f.temp.file(name)) << "{\\rtf1 old}";
        return f.temp.file(name);
    };
    f.window.paths = {legacy("a.doc"),
                      testsupport::DocxBuilder().body(testsupport::kTrackedBody).write(f.temp.path(), "b.docx"),
                      legacy("c.rtf")};
    f.run();
    ::setenv("PATH", savedPath.c_str(), 1);

    // The two documents get one message for the whole batch, shown before "Done.", and no error
    // reports.
    EXPECT_EQ(f.prompts.messages(), (Texts{"2 documents were not processed: LibreOffice is needed for RTF documents: "
                                           "install libreoffice-writer.",
                                           "Done."}));
    EXPECT_TRUE(f.reporter.lines().empty());
    // The skipped documents still advance the bar.
    EXPECT_EQ(f.window.progressValues(), (std::vector<int>{33, 66, 100, 0}));
    EXPECT_TRUE(std::filesystem::exists(out / "b.docx"));
    // Only b.docx is written to the output folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 1);
}
