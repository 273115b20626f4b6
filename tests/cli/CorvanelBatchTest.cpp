// corvanel-batch end to end: the built program run as a child process over documents made in the test.
#include "BatchProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

std::vector<std::string> filesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CorvanelBatch, RefusesToRunWithTheReasonOnStderr)
{
    testsupport::TempDir temp;
    const fs::path empty = temp.path() / "empty";
    const fs::path out = temp.path() / "out";
    fs::create_directories(empty);
    fs::create_directories(out);
    std::ofstream(empty / "notes.txt") << "not a document";
    struct Case
    {
        const char* name;
        Args args;
        int status;
        const char* mentions;
    };
    const Case cases[] = {
        {"no arguments", {}, 2, "--help"},
        {"unknown option", {"accept", "--speed", "--output", out, "a.docx"}, 2, "--speed"},
        {"bad job count", {"reject", "--jobs", "0", "--output", out, "a.docx"}, 2, "--jobs"},
        {"folder without documents", {"accept", "--output", out, empty}, 2, "no documents"},
        {"no documents comes before the folder check",
         {"accept", "--output", temp.file("gone"), empty},
         2,
         "no documents"},
        {"missing output folder",
         {"accept", "--output", temp.file("gone"), temp.file("a.docx")},
         2,
         "output folder does not exist"},
        {"output folder is a file",
         {"accept", "--output", (empty / "notes.txt").string(), temp.file("a.docx")},
         2,
         "output folder does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = testsupport::RunBatchProgram(c.args, temp.path().string());
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(filesIn(out), std::vector<std::string>{});
    }
}

TEST(CorvanelBatch, AnswersHelpAndVersionOnStdout)
{
    testsupport::TempDir temp;
    const auto help = testsupport::RunBatchProgram({"--help"}, temp.path().string());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: corvanel-batch accept|reject", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const auto version = testsupport::RunBatchProgram({"--version"}, temp.path().string());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "corvanel-batch " CORVANEL_VERSION "\n");
}

TEST(CorvanelBatch, DocumentsThatCannotBeReadAreReportedOneLineEach)
{
    testsupport::TempDir temp;
    const fs::path out = temp.path() / "out";
    fs::create_directories(out);
    const std::string damaged = temp.file("damaged.docx");
    std::ofstream(damaged) << "this is not a package";
    const std::string missing = temp.file("missing.docx");
    for (const unsigned jobs : {1u, 2u}) {
        SCOPED_TRACE(jobs);
        const auto result = testsupport::RunBatchProgram(
            {"accept", "--jobs", std::to_string(jobs), "--output", out.string(), damaged, missing},
            temp.path().string());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        const auto errors = lines(result.err);
        ASSERT_EQ(errors.size(), 2u) << result.err;
        EXPECT_EQ(errors[0].rfind("corvanel-batch: " + damaged + ": ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find("(in Pellucor2021/08/31.Word1.AcceptAll at line 102)"), std::string::npos);
        EXPECT_EQ(errors[1].rfind("corvanel-batch: " + missing + ": ", 0), 0u) << errors[1];
        EXPECT_EQ(result.err.find('\033'), std::string::npos); // no progress line when stderr is a file
        EXPECT_EQ(filesIn(out), std::vector<std::string>{});
    }
}

} // namespace
