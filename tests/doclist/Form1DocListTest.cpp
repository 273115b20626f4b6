// The main window's list buttons and drops reach the document-list handlers.
#include "ListHarness.h"
#include "app/SettingsKeys.h"
#include "doclist/SampleFiles.h"
#include "support/FakeAutomation.h"
#include "support/TempDir.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Paths = std::vector<std::string>;

struct Window
{
    explicit Window(const std::string& programFolder)
        : form(ui::Form1Services{fake.prompts,
                                 fake.settings,
                                 fake.desktop,
                                 automation,
                                 fake.reporter,
                                 programFolder,
                                 [] {},
                                 [] {},
                                 {},
                                 [] { return 50; },
                                 [] { return std::string("/desk"); }})
    {
    }
    doclisttest::FakeWindow fake;
    testsupport::FakeAutomation automation;
    ui::Form1 form;
};

TEST(Form1DocList, ButtonsAndDropsFillAndEmptyTheList)
{
    testsupport::TempDir temp;
    doclisttest::makeFiles(temp.path(), {"Samples/s.docx", "in/a.docx", "in/b.txt"});
    Window window(temp.path().string());
    auto& prompts = window.fake.prompts;
    const std::string in = temp.file("in");

    prompts.fileAnswers.push_back({"/x//one.docx"});
    window.form.PushButton3->click();
    prompts.inputAnswers.push_back("docx");
    prompts.folderAnswers.push_back(in);
    window.form.PushButton6->click();
    EXPECT_EQ(window.form.MousePointer(), ui::kDefaultPointer);
    EXPECT_FALSE(window.form.ListView1_OLEDragOver({}));
    window.form.ListView1_OLEDragDrop({in, "/x/dropped.odt"});
    doclist::BuildSampleList(window.fake.settings, temp.path().string());
    prompts.yesNoAnswers.push_back(true);
    window.form.PushButton1->click();
    EXPECT_EQ(window.form.list().paths(), (Paths{"/x//one.docx", in + "/a.docx", in + "/a.docx", in + "/b.txt",
                                                 "/x/dropped.odt", temp.file("Samples/s.docx")}));
    EXPECT_EQ(window.fake.desktop.opened.size(), 1u);

    prompts.folderAnswers.push_back(in);
    window.form.PushButton4->click();
    EXPECT_EQ(window.form.Text1->text().toStdString(), in + "/");
    EXPECT_EQ(window.fake.settings.values[app::keys::kLastFolderDot], in);

    window.form.setMousePointer(ui::kBusyPointer);
    window.form.PushButton5->click();
    EXPECT_EQ(window.form.list().count(), 6u);
    window.form.setMousePointer(ui::kDefaultPointer);
    window.form.PushButton5->click();
    EXPECT_EQ(window.form.list().count(), 0u);
    EXPECT_TRUE(window.fake.reporter.reports.empty());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
