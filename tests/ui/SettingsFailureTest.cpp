// A settings store that cannot be written: the window reports it once, goes on with the values in
// memory and stores them with the next write that succeeds.
#include "app/qt/QtSettingsStore.h"
#include "support/Unprivileged.h"
#include "ui/Form1Harness.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(SettingsFailure, ReportedOnceValuesKeptAndStoredByTheNextGoodWrite)
{
    // The harness supplies fake settings and prompts; while writeFailure holds text, every write
    // to the fake store fails with that text, and clearing it lets writes succeed.
    uitest::Form1Harness h;
    ui::Form1& form = h.form();
    ASSERT_TRUE(form.Form_Load());
    form.show();
    h.settings.writeFailure = "The settings store could not be written: /home/ann/.config/Keldrune/Corvanel.conf "
                              "(No space left on device)";

    // Each of these three changes tries a write, yet only one prompt is expected, so a repeated
    // failure is not reported again.
    QTest::mouseClick(form.Option2, Qt::LeftButton);
    QTest::mouseClick(form.Check1, Qt::LeftButton);
    QTest::keyClicks(form.Text1, "x");
    ASSERT_EQ(h.prompts.shown.size(), 1u);
    // rfind with position 0 returns 0 only when the prompt text begins with the failure text, so
    // this is a prefix test that allows more text after it.
    EXPECT_EQ(h.prompts.shown[0].text.rfind(h.settings.writeFailure, 0), 0u) << h.prompts.shown[0].text;
    EXPECT_EQ(h.prompts.shown[0].title, "Corvanel");
    EXPECT_EQ(h.prompts.shown[0].icon, app::MessageIcon::Exclamation);
    EXPECT_TRUE(form.isVisible());
    // Reads are answered from memory, so the window keeps the new values even though the store's
    // map still lacks the Option key.
    EXPECT_EQ(form.settings().ReadSetting("Option", "1"), "2");
    EXPECT_EQ(form.settings().ReadSetting("Check1", "0"), "1");
    EXPECT_EQ(form.settings().ReadSetting("Text1", ""), "/home/ann/Desktop/x");
    EXPECT_EQ(h.settings.values.count("Option"), 0u);

    // The disk has room again: the next change stores every waiting value.
    h.settings.writeFailure.clear();
    // This single change writes Check1 and Text1 as well, since those values were held back during
    // the failure.
    QTest::mouseClick(form.Option1, Qt::LeftButton);
    EXPECT_EQ(h.settings.values["Option"], "1");
    EXPECT_EQ(h.settings.values["Check1"], "1");
    EXPECT_EQ(h.settings.values["Text1"], "/home/ann/Desktop/x");

    // A later failure is news again and is reported once more.
    h.settings.writeFailure = "The settings store could not be written: elsewhere (Read-only file system)";
    // Both clicks fail, yet the count rises by one only: the first failure after a success is new,
    // and the second is a repeat.
    QTest::mouseClick(form.Option2, Qt::LeftButton);
    QTest::mouseClick(form.Option1, Qt::LeftButton);
    EXPECT_EQ(h.prompts.shown.size(), 2u);
}

TEST(SettingsFailure, ReadOnlySettingsFileAndAClickOnAnOptionLeaveTheWindowAlive)
{
    app::QtSettingsStore disk;
    // Storing one value through the real store makes the settings file exist, so chmod has a file
    // to change.
    disk.StoreSetting("MakerSite", "");
    const std::string file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Keldrune", "Corvanel").fileName().toStdString();
    // Mode 0444 makes the file read-only, but root ignores that, which is why the body runs
    // without root.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);

    const int status = testsupport::RunWithoutRoot([&] {
        testsupport::ScriptedPrompts prompts;
        testsupport::RecordingDesktop desktop;
        startuptest::FakeAutomation automation;
        testsupport::RecordingReporter reporter;
        app::QtSettingsStore settings;
        ui::Form1 form(ui::Form1Services{prompts, settings, desktop, automation, reporter, "/nonexistent", [] {}, [] {},
                                         [] {}, [] { return 50; }, [] { return std::string("/tmp"); }});
        EXPECT_TRUE(form.Form_Load());
        form.show();
        QTest::mouseClick(form.Option2, Qt::LeftButton);
        QTest::mouseClick(form.Option1, Qt::LeftButton);
        QTest::mouseClick(form.Option2, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.Option2->isChecked());
        EXPECT_EQ(form.settings().ReadSetting("Option", "1"), "2");
        // The failure reaches the user as a prompt, not the error reporter.
        EXPECT_TRUE(reporter.reports.empty());
        EXPECT_EQ(prompts.shown.size(), 1u);
        if (!prompts.shown.empty()) {
            EXPECT_NE(prompts.shown[0].text.find(file), std::string::npos) << prompts.shown[0].text;
            EXPECT_NE(prompts.shown[0].text.find("(Permission denied)"), std::string::npos) << prompts.shown[0].text;
        }
        // Any failed expectation in the body becomes status 1 here, which the check after the run
        // turns into a failure of this test.
        return testing::Test::HasFailure() ? 1 : 0;
    });
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(status, 0) << "126: the test could not drop root's privileges";
}

} // namespace
