// The stored sample list, its scrambling and the button that loads the samples.
#include "doclist/SampleFiles.h"

#include "ListHarness.h"
#include "app/SettingsKeys.h"
#include "doclist/Scramble.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Paths = std::vector<std::string>;
using doclisttest::FakeWindow;

TEST(Scramble, AddsTheKeyCyclingAndWrapping)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string scrambled;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"a plus l is U+00CD", "a", "\xc3\x8d"},
        {"200 plus l wraps to 53", "\xc8", "5"},
        {"key cycles after eight", std::string(9, '\x01'),
         "mboufsot"
         "m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doclist::ScrambleText(c.text, "lanterns"), c.scrambled);
        EXPECT_EQ(doclist::UnscrambleText(c.scrambled, "lanterns"), c.text);
    }
    EXPECT_THROW(doclist::ScrambleText("a", ""), std::invalid_argument);
}

TEST(Scramble, RoundTripsEveryByteAndAnyLanguage)
{
    std::string everyByte;
    for (int code = 1; code <= 255; ++code)
        everyByte += static_cast<char>(code);
    const std::string texts[] = {everyByte, "/home/用户/Документы/Über|/srv/αβγ/σχέδιο.docx"};
    for (const auto& text : texts) {
        int yields = 0;
        const std::string scrambled = doclist::ScrambleText(text, "lanterns", [&] { ++yields; });
        EXPECT_EQ(yields, static_cast<int>(text.size()));
        EXPECT_EQ(doclist::UnscrambleText(scrambled, "lanterns"), text);
    }
}

class SampleFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.programFolder = temp.path().string();
        doclisttest::makeFiles(temp.path(), {"Samples/b.docx", "Samples/a.docx", "Samples/inner/c.docx"});
        samples = window.programFolder + "/Samples";
    }
    testsupport::TempDir temp;
    FakeWindow window;
    std::string samples;
};

TEST_F(SampleFiles, AddsSamplesOnceAndAsksEachTime)
{
    doclist::BuildSampleList(window.settings, window.programFolder);
    EXPECT_EQ(doclist::UnscrambleText(window.settings.values[app::keys::kSnapshot], "lanterns"),
              samples + "/a.docx|" + samples + "/b.docx");
    window.list.append(samples + "/A.docx");
    window.prompts.yesNoAnswers = {false, true};
    doclist::PushButton1_Click(window.services());
    doclist::PushButton1_Click(window.services());
    EXPECT_EQ(window.list.paths(), (Paths{samples + "/A.docx", samples + "/a.docx", samples + "/b.docx"}));
    ASSERT_EQ(window.prompts.shown.size(), 2u);
    for (const auto& shown : window.prompts.shown) {
        EXPECT_EQ(shown.kind, "question");
        EXPECT_EQ(shown.text, doclist::kOpenSampleFolderQuestion);
        EXPECT_EQ(shown.title, "Corvanel");
    }
    EXPECT_EQ(window.desktop.opened, (Paths{doclist::FileUrl(samples + "/")}));
    EXPECT_TRUE(window.reporter.reports.empty());
}

TEST_F(SampleFiles, DeletedSampleIsSkippedSilently)
{
    doclist::BuildSampleList(window.settings, window.programFolder);
    std::filesystem::remove(samples + "/a.docx");
    doclist::PushButton1_Click(window.services());
    EXPECT_EQ(window.list.paths(), (Paths{samples + "/b.docx"}));
    EXPECT_TRUE(window.prompts.messages().empty());
}

TEST_F(SampleFiles, NothingStoredAddsNothingButStillAsks)
{
    doclist::PushButton1_Click(window.services());
    EXPECT_EQ(window.list.count(), 0u);
    EXPECT_EQ(window.prompts.shown.size(), 1u);
}

TEST_F(SampleFiles, EmptySampleFolderStoresTheEmptyText)
{
    std::filesystem::remove_all(samples);
    std::filesystem::create_directory(samples);
    doclist::BuildSampleList(window.settings, window.programFolder);
    EXPECT_EQ(window.settings.values.at(app::keys::kSnapshot), "");
}

TEST(SampleFolder, BesideTheProgramOrInstalled)
{
    testsupport::TempDir temp;
    const std::string bin = temp.file("bin");
    doclisttest::makeFolders(temp.path(), {"bin", "share/corvanel/Samples"});
    EXPECT_EQ(doclist::SampleFolder(bin), temp.file("share/corvanel/Samples"));
    doclisttest::makeFolders(temp.path(), {"bin/Samples"});
    EXPECT_EQ(doclist::SampleFolder(bin), bin + "/Samples");
    EXPECT_EQ(doclist::FileUrl("/a b/\xc3\x9c#/"), "file:///a%20b/%C3%9C%23/");
}

} // namespace
