// The start-up sequence: its order, the restored choices, failures reported and skipped, the word check.
#include "app/StartupSequence.h"

#include "app/SettingsKeys.h"
#include "app/StartupTestDoubles.h"
#include "app/StartupValues.h"
#include "app/StartupWordCheck.h"
#include "support/MemorySettings.h"
#include "support/RecordingDesktop.h"
#include "support/RecordingReporter.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using Calls = std::vector<std::string>;

// One fresh set of doubles per run. The default draw of 50 keeps the maker site closed, and
// desktopFolder supplies the folder box's default.
struct Startup
{
    startuptest::RecordingWindow window;
    testsupport::MemorySettings settings;
    testsupport::ScriptedPrompts prompts;
    testsupport::RecordingDesktop desktop;
    startuptest::FakeAutomation automation;
    testsupport::RecordingReporter reporter;
    testsupport::TempDir programFolder;
    int samplesBuilt = 0;
    int draw = 50;
    std::string desktopFolder = "/home/ann/Desktop";

    // The default title is set to "unset" first, so a test can see that RunStartup replaces it.
    // The three callbacks count sample-list builds, supply the draw and supply the desktop folder.
    // The result is RunStartup's: false when the program must end.
    bool run()
    {
        prompts.setDefaultTitle("unset");
        return app::RunStartup(window,
                               {settings, prompts, desktop, automation, reporter, programFolder.path().string(),
                                [this] { ++samplesBuilt; }, [this] { return draw; }, [this] { return desktopFolder; }});
    }
};

TEST(StartupSequence, FirstStartSetsUpTheWindowInOrder)
{
    Startup s;
    EXPECT_TRUE(s.run());
    // With no skin or pointer file beside the program, the caption is the first call. The width is
    // in twips, and the folder box gets the desktop folder plus a trailing "/". RecordingWindow
    // writes "column" straight before the header, so the header itself starts with a space.
    EXPECT_EQ(s.window.calls, (Calls{"caption Corvanel", "icon", "column Word File(s)", "width 7000", "option1",
                                     "check1 0", "text1 /home/ann/Desktop/"}));
    EXPECT_EQ(s.samplesBuilt, 1);
    // RunStartup replaced the "unset" title with the program's name.
    EXPECT_EQ(s.prompts.defaultTitle(), "Corvanel");
    EXPECT_TRUE(s.reporter.reports.empty());
    EXPECT_TRUE(s.prompts.shown.empty());
    EXPECT_EQ(s.automation.created, 1);
    EXPECT_TRUE(s.desktop.opened.empty());
}

TEST(StartupSequence, RestoresStoredChoices)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> stored;
        Calls restored;
        std::vector<int> reportedAt;
    };
    // Option is read as a number: only a value equal to 1 (so also "1.0") selects option1. Any
    // other number, such as 0, 2, 3 or 1.5, selects option2 without a report. Text or an empty
    // value is reported at 134 and falls back to option1. Check1 takes 0, 1 or 2. Any other value
    // is reported at 140, and for those cases only the final text1 call is compared. A stored
    // folder, even an empty one, replaces the desktop default.
    const Case cases[] = {
        {"option 2 rejects", {{"Option", "2"}}, {"option2", "check1 0", "text1 /home/ann/Desktop/"}, {}},
        {"option 0 rejects", {{"Option", "0"}}, {"option2", "check1 0", "text1 /home/ann/Desktop/"}, {}},
        {"option 3 rejects", {{"Option", "3"}}, {"option2", "check1 0", "text1 /home/ann/Desktop/"}, {}},
        {"option 1.5 rejects", {{"Option", "1.5"}}, {"option2", "check1 0", "text1 /home/ann/Desktop/"}, {}},
        {"option 1.0 accepts", {{"Option", "1.0"}}, {"option1", "check1 0", "text1 /home/ann/Desktop/"}, {}},
        {"option text reported, then accepts",
         {{"Option", "Reject"}},
         {"option1", "check1 0", "text1 /home/ann/Desktop/"},
         {134}},
        {"empty option reported, then accepts",
         {{"Option", ""}},
         {"option1", "check1 0", "text1 /home/ann/Desktop/"},
         {134}},
        {"checked", {{"Check1", "1"}}, {"option1", "check1 1", "text1 /home/ann/Desktop/"}, {}},
        {"greyed", {{"Check1", "2"}}, {"option1", "check1 2", "text1 /home/ann/Desktop/"}, {}},
        {"check state 3 reported", {{"Check1", "3"}}, {"text1 /home/ann/Desktop/"}, {140}},
        {"check state -1 reported", {{"Check1", "-1"}}, {"text1 /home/ann/Desktop/"}, {140}},
        {"check state 1.5 reported", {{"Check1", "1.5"}}, {"text1 /home/ann/Desktop/"}, {140}},
        {"check state text reported", {{"Check1", "yes"}}, {"text1 /home/ann/Desktop/"}, {140}},
        {"stored folder wins", {{"Text1", "/srv/out/"}}, {"option1", "check1 0", "text1 /srv/out/"}, {}},
        {"stored empty folder stays empty", {{"Text1", ""}}, {"option1", "check1 0", "text1 "}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Startup s;
        s.settings.values = c.stored;
        EXPECT_TRUE(s.run());
        // Only the last restored.size() calls are compared, so the skin and caption calls before
        // them do not matter. With three expected calls, the last three recorded calls are
        // checked.
        const Calls tail(s.window.calls.end() - static_cast<std::ptrdiff_t>(c.restored.size()), s.window.calls.end());
        EXPECT_EQ(tail, c.restored);
        EXPECT_EQ(s.reporter.lines(), c.reportedAt);
    }
}

// An empty desktop folder is reported at 142, and no text1 call is made, so check1 stays the last
// call.
TEST(StartupSequence, UnknownDesktopIsReportedAndLeavesTheFolderBoxAlone)
{
    Startup s;
    s.desktopFolder = "";
    EXPECT_TRUE(s.run());
    EXPECT_EQ(s.reporter.lines(), std::vector<int>{142});
    EXPECT_EQ(s.reporter.reports[0].location, "in Pellucor2021/08/31.Form1.Form_Load ");
    EXPECT_EQ(s.window.calls.back(), "check1 0");
}

// A stored snapshot value makes start-up skip the sample-list builder entirely.
TEST(StartupSequence, StoredSampleListIsNotBuiltAgain)
{
    Startup s;
    s.settings.values[app::keys::kSnapshot] = "xyz";
    s.run();
    EXPECT_EQ(s.samplesBuilt, 0);
}

// The draw callback decides. Only 7 opens a page: the stored kMakerSite address when there is one,
// otherwise kDefaultMakerSite. Both 6 and 100 open nothing.
TEST(StartupSequence, MakerSiteOpensOnlyOnSeven)
{
    struct Case
    {
        const char* name;
        int draw;
        const char* storedSite;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"six", 6, nullptr, {}},
        {"seven, default address", 7, nullptr, {app::keys::kDefaultMakerSite}},
        {"seven, stored address", 7, "https://maker.example/", {"https://maker.example/"}},
        {"hundred", 100, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Startup s;
        s.draw = c.draw;
        if (c.storedSite)
            s.settings.values[app::keys::kMakerSite] = c.storedSite;
        s.run();
        EXPECT_EQ(s.desktop.opened, c.opened);
    }
}

// A file at x/o.cjs and a HAND-M.CUR beside the program add three calls before the caption. Each
// of the skin and pointer calls carries the full path under the program folder.
TEST(StartupSequence, OptionalSkinAndPointerFilesBesideTheProgram)
{
    Startup s;
    std::filesystem::create_directories(s.programFolder.path() / "x");
    std::ofstream(s.programFolder.path() / "x" / "o.cjs") << "QWidget { }";
    std::ofstream(s.programFolder.path() / "HAND-M.CUR") << "cursor";
    s.run();
    const std::string folder = s.programFolder.path().string();
    EXPECT_EQ(Calls(s.window.calls.begin(), s.window.calls.begin() + 3),
              (Calls{"button face", "skin " + folder + "/x/o.cjs", "pointer " + folder + "/HAND-M.CUR"}));
}

// A directory at the skin path counts as no skin: even the button-face call is skipped, so the
// caption stays first.
TEST(StartupSequence, SkinPathThatIsAFolderIsNoSkin)
{
    Startup s;
    std::filesystem::create_directories(s.programFolder.path() / "x" / "o.cjs");
    s.run();
    EXPECT_EQ(s.window.calls.front(), "caption Corvanel");
}

// Each case makes one window call throw. The failure must be reported exactly once at the given
// line, the word processor must still be created once, and the following step must still run.
// Empty skin and pointer files exist, so the skin and pointer steps are reached too.
TEST(StartupSequence, FailingStepsAreReportedAndTheSequenceGoesOn)
{
    struct Case
    {
        const char* failOn;
        int reportedAt;
        const char* nextCall; // the call that follows the failing one
    };
    const Case cases[] = {
        {"skin", 100, "pointer"},  {"pointer", 106, "caption"}, {"caption", 126, "column"}, {"column", 128, "width"},
        {"width", 130, "option1"}, {"option1", 136, "check1"},  {"check1", 140, "text1"},   {"text1", 142, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failOn);
        Startup s;
        std::filesystem::create_directories(s.programFolder.path() / "x");
        std::ofstream(s.programFolder.path() / "x" / "o.cjs") << "";
        std::ofstream(s.programFolder.path() / "HAND-M.CUR") << "";
        s.window.failOn = c.failOn;
        EXPECT_TRUE(s.run());
        EXPECT_EQ(s.reporter.lines(), std::vector<int>{c.reportedAt});
        EXPECT_EQ(s.automation.created, 1);
        if (c.nextCall) {
            bool found = false;
            // rfind(prefix, 0) == 0 is a starts-with test. The failing call itself is never
            // recorded, because record throws before push_back.
            for (const auto& call : s.window.calls)
                found = found || call.rfind(c.nextCall, 0) == 0;
            EXPECT_TRUE(found);
        }
    }
}

// When the word processor cannot be created, run returns false. Exactly one plain message box
// appears, titled with the program's name, with "\r\n" breaks, and nothing goes to the reporter.
TEST(StartupSequence, NoWordProcessorShowsTheMessageAndEndsTheProgram)
{
    Startup s;
    s.automation.canCreate = false;
    EXPECT_FALSE(s.run());
    ASSERT_EQ(s.prompts.shown.size(), 1u);
    const auto& box = s.prompts.shown[0];
    EXPECT_EQ(box.kind, "message");
    EXPECT_EQ(box.title, "Corvanel");
    EXPECT_EQ(box.icon, app::MessageIcon::None);
    EXPECT_EQ(box.text, "Error 842001. A normal instance of Word could not be created.\r\n\r\n"
                        "1. Please make sure Word is installed on this computer.\r\n\r\n"
                        "2. Please open Word normally and make sure a blank document opens immediately without any "
                        "interrupting window (such as an Word file recovery window).\r\n\r\n"
                        "3. Please make sure that when you double-click on a DOC or DOCX file that Word opens normally "
                        "without any interrupting messages.\r\n\r\n"
                        "4. All versions of Word are supported by this software except for the rare Word Starter and "
                        "Student editions.");
    EXPECT_TRUE(s.reporter.reports.empty());
}

TEST(ShortTitle, CutsAtWordEnds)
{
    struct Case
    {
        const char* name;
        std::string title;
        std::string expected;
    };
    // Worked lengths: fortyOne has 41 characters. fiftyFive has 38 + 5 + 6 + 6 = 55, so cuts leave
    // 49, then 43, then 38.
    const std::string fortyOne = std::string(38, 'a') + " bc";
    const std::string fiftyFive = std::string(38, 'a') + " wxyz" + " fghij" + " klmno";
    // A title with a space always loses its last word once, even when short. Cutting then goes on
    // while the title is still long (43 characters is cut, 38 is kept). A title with no space left
    // stays whole, however long.
    const Case cases[] = {
        {"no space keeps itself whole", "Corvanel", "Corvanel"},
        {"short title still loses its last word", "Corvanel Batch Cleaner", "Corvanel Batch"},
        {"41 characters cut once", fortyOne, std::string(38, 'a')},
        {"55 characters cut three times", fiftyFive, std::string(38, 'a')},
        {"long word without spaces left", std::string(45, 'w') + " x", std::string(45, 'w')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::ShortTitle(c.title), c.expected);
    }
}

} // namespace
