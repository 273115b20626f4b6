// The per-user QSettings store, in the isolated settings folder the tests run with.
#include "app/qt/QtSettingsStore.h"

#include "support/Unprivileged.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace {

TEST(QtSettingsStore, RunsInAnIsolatedFolder)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    EXPECT_NE(std::string(config).find("test-home"), std::string::npos);
}

TEST(QtSettingsStore, ReadsDefaultsAndStoredTexts)
{
    app::QtSettingsStore store;
    EXPECT_EQ(store.ReadSetting("NeverWritten", "doc"), "doc");
    store.StoreSetting("Extension", "docx");
    EXPECT_EQ(store.ReadSetting("Extension", "doc"), "docx");
    store.StoreSetting("Extension", "");
    EXPECT_EQ(store.ReadSetting("Extension", "doc"), "");
    store.StoreSetting("Text1", "/home/ann/Über Ordner/");
    EXPECT_EQ(store.ReadSetting("Text1", ""), "/home/ann/Über Ordner/");
}

TEST(QtSettingsStore, ValueIsOnDiskAtOnceUnderKeldruneCorvanel)
{
    app::QtSettingsStore store;
    store.StoreSetting("Option", "2");
    // A second, independent reader of the same file sees the value without any save call.
    QSettings reader(QSettings::NativeFormat, QSettings::UserScope, "Keldrune", "Corvanel");
    EXPECT_EQ(reader.value("Option").toString().toStdString(), "2");
    EXPECT_TRUE(reader.fileName().endsWith("Keldrune/Corvanel.conf"));
}

TEST(QtSettingsStore, AFailedWriteLeavesReadsWorking)
{
    const std::string file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Keldrune", "Corvanel").fileName().toStdString();
    app::QtSettingsStore().StoreSetting("Extension", "docx");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const int status = testsupport::RunWithoutRoot([] {
        app::QtSettingsStore store;
        EXPECT_THROW(store.StoreSetting("Option", "2"), std::runtime_error);
        // The value that could not be stored stays pending in Qt's copy of the file; reading is not an error.
        EXPECT_EQ(store.ReadSetting("Extension", "doc"), "docx");
        EXPECT_EQ(store.ReadSetting("Option", "1"), "2");
        return testing::Test::HasFailure() ? 1 : 0;
    });
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(status, 0) << "126: the test could not drop root's privileges";
}

} // namespace
