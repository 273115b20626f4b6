// The buttons and drops that fill the list, choose the output folder and clear the list.
#include "ListHarness.h"
#include "app/SettingsKeys.h"
#include "doclist/DragDrop.h"
#include "doclist/FileDialogAdd.h"
#include "doclist/FolderAdd.h"
#include "doclist/OutputFolder.h"
#include "doclist/SampleFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Paths = std::vector<std::string>;
using doclisttest::FakeWindow;

// Full paths of names under a folder.
Paths under(const std::string& folder, const Paths& names)
{
    Paths paths;
    for (const auto& name : names)
        paths.push_back(folder + "/" + name);
    return paths;
}

TEST(AddFilesButton, AppendsWhatTheDialogReturned)
{
    struct Case
    {
        const char* name;
        Paths picked;
        Paths listed;
    };
    const Case cases[] = {
        {"cancel", {}, {}},
        {"one file kept as returned", {"/docs//a.docx"}, {"/docs//a.docx"}},
        {"several in the root", {"/c.docx", "/a.txt", "/b.docx"}, {"/c.docx", "/a.txt", "/b.docx"}},
        {"several in a folder, collapsed", {"/docs//a.docx", "/docs/b.docx"}, {"/docs/a.docx", "/docs/b.docx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindow window;
        window.list.append("/earlier.docx");
        window.prompts.fileAnswers.push_back(c.picked);
        doclist::PushButton3_Click(window.services());
        Paths expected{"/earlier.docx"};
        expected.insert(expected.end(), c.listed.begin(), c.listed.end());
        EXPECT_EQ(window.list.paths(), expected);
        ASSERT_EQ(window.prompts.shown.size(), 1u);
        EXPECT_EQ(window.prompts.shown[0].title, "Add File(s) - Hold Ctrl to select multiple files");
        EXPECT_EQ(window.prompts.shown[0].text, "Word Documents (*.do*)|*.do*|All Files (*.*)|*.*");
        EXPECT_TRUE(window.reporter.reports.empty());
    }
}

class FolderAdding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doclisttest::makeFiles(temp.path(), {"report.docx", "~$report.docx", ".hidden.docx", "notes.txt", "README",
                                             "sub/deep.DOCX", "sub/x.doc", "lost+found/lost.docx"});
        root = temp.path().string();
    }
    testsupport::TempDir temp;
    std::string root;
};

TEST_F(FolderAdding, AddsMatchingFilesOfTheWholeTree)
{
    struct Case
    {
        const char* typed;
        Paths added;
    };
    const Case cases[] = {
        {"docx", {"report.docx", "sub/deep.DOCX"}},
        {"*", {"README", "notes.txt", "report.docx", "sub/deep.DOCX", "sub/x.doc"}},
        {"DOC", {"sub/x.doc"}},
        {".doc", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        FakeWindow window;
        window.prompts.inputAnswers.push_back(c.typed);
        window.prompts.folderAnswers.push_back(root);
        doclist::PushButton6_Click(window.services());
        EXPECT_EQ(window.list.paths(), under(root, c.added));
        EXPECT_EQ(window.prompts.lastInputDefault, "doc");
        EXPECT_EQ(window.prompts.shown[0].text, "Enter file extension to load:\r\r(* for all files, txt for all txt "
                                                "files, doc for all doc files, etc.)");
        EXPECT_EQ(window.prompts.shown[1].text, "Please select folder:");
        EXPECT_EQ(window.settings.values, (std::map<std::string, std::string>{{app::keys::kExtension, c.typed},
                                                                              {app::keys::kLastFolder, root}}));
        EXPECT_EQ(window.busyChanges, (std::vector<bool>{true, false}));
        EXPECT_GT(window.yields, 0);
        EXPECT_TRUE(window.reporter.reports.empty());
    }
}

TEST_F(FolderAdding, CancelKeepsListAndFolderSetting)
{
    FakeWindow window;
    window.settings.values[app::keys::kExtension] = "docm";
    doclist::PushButton6_Click(window.services());
    EXPECT_EQ(window.prompts.lastInputDefault, "docm");
    EXPECT_EQ(window.prompts.shown.size(), 1u);

    window.settings.values[app::keys::kLastFolder] = root;
    window.prompts.inputAnswers.push_back("docx");
    doclist::PushButton6_Click(window.services());
    EXPECT_EQ(window.prompts.lastInitialFolder, root);
    EXPECT_EQ(window.settings.values[app::keys::kExtension], "docx");
    EXPECT_EQ(window.settings.values[app::keys::kLastFolder], root);
    EXPECT_EQ(window.list.count(), 0u);
    EXPECT_TRUE(window.busyChanges.empty());
}

TEST_F(FolderAdding, BrowserOpensWithoutAFolderThatIsGone)
{
    FakeWindow window;
    window.settings.values[app::keys::kLastFolder] = root + "/gone";
    window.prompts.inputAnswers.push_back("docx");
    doclist::PushButton6_Click(window.services());
    EXPECT_EQ(window.prompts.lastInitialFolder, "");
}

TEST_F(FolderAdding, DroppedFoldersAndFilesKeepTheDroppedOrder)
{
    doclisttest::makeFiles(temp.path(), {"second/one.docx", "second/two.odt"});
    FakeWindow window;
    EXPECT_FALSE(doclist::OLEDragOver({}));
    EXPECT_TRUE(doclist::OLEDragOver({root}));
    doclist::OLEDragDrop({"/elsewhere//x.txt", root + "/sub", root + "/second/", root + "/notes.txt"},
                         window.services());
    EXPECT_EQ(window.list.paths(), (Paths{"/elsewhere//x.txt", root + "/sub/deep.DOCX", root + "/sub/x.doc",
                                          root + "/second/one.docx", root + "/second/two.odt", root + "/notes.txt"}));
    EXPECT_TRUE(window.prompts.shown.empty());
}

TEST(OutputFolderButton, WritesTheChosenFolderWithOneTrailingSeparator)
{
    testsupport::TempDir temp;
    struct Case
    {
        const char* name;
        std::string chosen;
        std::string text1;
        std::string remembered;
    };
    const Case cases[] = {
        {"cancel", "", "unchanged", temp.path().string()},
        {"folder", "/srv/out", "/srv/out/", "/srv/out"},
        {"folder returned with a separator", "/srv/out/", "/srv/out/", "/srv/out"},
        {"root", "/", "/", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindow window;
        window.settings.values[app::keys::kLastFolderDot] = temp.path().string();
        window.prompts.folderAnswers.push_back(c.chosen);
        doclist::PushButton4_Click(window.services());
        EXPECT_EQ(window.prompts.lastInitialFolder, temp.path().string());
        EXPECT_EQ(window.text1, c.text1);
        EXPECT_EQ(window.settings.values,
                  (std::map<std::string, std::string>{{app::keys::kLastFolderDot, c.remembered}}));
    }
}

TEST(ClearListButton, RefusedUnderTheBusyPointer)
{
    FakeWindow window;
    window.list.append("/a.docx");
    window.busy = true;
    doclist::PushButton5_Click(window.services());
    EXPECT_EQ(window.list.count(), 1u);
    window.busy = false;
    doclist::PushButton5_Click(window.services());
    EXPECT_EQ(window.list.count(), 0u);
    doclist::PushButton5_Click(window.services());
    EXPECT_TRUE(window.prompts.shown.empty());
}

class UnreadableSettings : public app::SettingsStore
{
public:
    std::string ReadSetting(const std::string& key, const std::string&) override
    {
        throw std::runtime_error("cannot read " + key);
    }
    void StoreSetting(const std::string&, const std::string&) override {}
};

TEST(ListButtons, FailuresAreReportedWithTheButtonsLocation)
{
    struct Case
    {
        const char* location;
        void (*handler)(const doclist::ListServices&);
        const char* description;
    };
    const Case cases[] = {
        {"in Pellucor2021/08/31.Form1.PushButton1_Click ", doclist::PushButton1_Click, "cannot read Snapshot"},
        {"in Pellucor2021/08/31.Form1.PushButton4_Click ", doclist::PushButton4_Click, "cannot read LastFolderDot"},
        {"in Pellucor2021/08/31.Form1.PushButton6_Click ", doclist::PushButton6_Click, "cannot read Extension"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        FakeWindow window;
        UnreadableSettings settings;
        auto services = window.services();
        doclist::ListServices failing{services.list,
                                      services.prompts,
                                      settings,
                                      services.desktop,
                                      services.reporter,
                                      services.yield,
                                      services.busyPointerShown,
                                      services.showBusyPointer,
                                      services.setOutputFolder,
                                      services.programFolder};
        c.handler(failing);
        ASSERT_EQ(window.reporter.reports.size(), 1u);
        EXPECT_EQ(window.reporter.reports[0].location, c.location);
        EXPECT_EQ(window.reporter.reports[0].line, 100);
        EXPECT_EQ(window.reporter.reports[0].description, c.description);
        EXPECT_TRUE(window.prompts.shown.empty());
        EXPECT_EQ(window.text1, "unchanged");
    }
}

} // namespace
