// The per-user QSettings store, in the isolated settings folder the tests run with.
#include "app/qt/QtSettingsStore.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

} // namespace
