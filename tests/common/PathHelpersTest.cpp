// Path helpers in both path styles, as pure functions over texts.
#include "common/PathHelpers.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using common::CollapseBackslashes;
using common::FileNameFromPath;
using common::PathStyle;

namespace {

// The shared table row: a name for the trace, the input text and the expected result.
struct Case
{
    const char* name;
    const char* input;
    const char* expected;
};

TEST(PathHelpers, WindowsStyleCollapse)
{
    // With the Windows style, a doubled backslash in the middle becomes one, while runs of three
    // or four become two. A leading run of any length, even a single one, becomes exactly two, as
    // a network prefix. Forward slashes are left as they are, and empty input stays empty.
    const Case cases[] = {
        {"doubled separator in the middle", R"(C:\Docs\\report.docx)", R"(C:\Docs\report.docx)"},
        {"no doubled separator unchanged", R"(C:\Docs\report.docx)", R"(C:\Docs\report.docx)"},
        {"three in a row become two", R"(C:\Docs\\\report.docx)", R"(C:\Docs\\report.docx)"},
        {"four in a row become two", R"(C:\a\\\\b)", R"(C:\a\\b)"},
        {"network path keeps its prefix", R"(\\server\share\\file.docx)", R"(\\server\share\file.docx)"},
        {"four leading become two", R"(\\\\server\share)", R"(\\server\share)"},
        {"single leading becomes two", R"(\server\share)", R"(\\server\share)"},
        {"only separators", R"(\\\\\)", R"(\\)"},
        {"single separator", R"(\)", R"(\\)"},
        {"drive root joined with a name", R"(C:\\file.docx)", R"(C:\file.docx)"},
        {"forward slashes are ordinary", "C://a//b", "C://a//b"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CollapseBackslashes(c.input, PathStyle::Windows), c.expected);
    }
}

TEST(PathHelpers, PosixStyleCollapse)
{
    // With the Posix style, the function collapses slashes rather than backslashes. A doubled
    // slash in the middle becomes one, and runs of three or four become two. A leading run of any
    // length becomes one, so "//srv" is not a network share, and backslashes are left as they are.
    const Case cases[] = {
        {"doubled separator in the middle", "/home/ann//report.docx", "/home/ann/report.docx"},
        {"no doubled separator unchanged", "/home/ann/report.docx", "/home/ann/report.docx"},
        {"three in a row become two", "/home/ann///report.docx", "/home/ann//report.docx"},
        {"four in a row become two", "/a////b", "/a//b"},
        {"leading pair is not a share", "//srv/share", "/srv/share"},
        {"four leading become one", "////srv/share", "/srv/share"},
        {"single leading stays one", "/srv", "/srv"},
        {"only separators", "/////", "/"},
        {"root joined with a name", "//file.docx", "/file.docx"},
        {"relative path", "docs//a.docx", "docs/a.docx"},
        {"backslashes are ordinary", R"(/a\\b)", R"(/a\\b)"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CollapseBackslashes(c.input, PathStyle::Posix), c.expected);
    }
}

TEST(PathHelpers, FileNameInBothStyles)
{
    // The name is the text after the last backslash. A trailing backslash gives an empty name, and
    // a path with only forward slashes is returned whole.
    const Case windows[] = {
        {"full path", R"(C:\Docs\Sub\report.docx)", "report.docx"},
        {"bare name", "report.docx", "report.docx"},
        {"trailing separator", R"(C:\Docs\)", ""},
        {"forward slashes only", "C:/Docs/report.docx", "C:/Docs/report.docx"},
        {"empty", "", ""},
    };
    for (const auto& c : windows) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileNameFromPath(c.input, PathStyle::Windows), c.expected);
    }
    // The same rules apply with '/' as the separator, so a backslash path is returned whole.
    const Case posix[] = {
        {"full path", "/home/ann/report.docx", "report.docx"},
        {"bare name", "report.docx", "report.docx"},
        {"trailing separator", "/home/ann/", ""},
        {"backslashes only", R"(C:\Docs\report.docx)", R"(C:\Docs\report.docx)"},
        {"empty", "", ""},
    };
    for (const auto& c : posix) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileNameFromPath(c.input, PathStyle::Posix), c.expected);
    }
}

TEST(PathHelpers, JoinCollapsesTheSeam)
{
    // Calls without a style join with '/'. The seam gets exactly one separator whether or not the
    // base already ends with one.
    EXPECT_EQ(common::JoinPath("/out/", "a.docx"), "/out/a.docx");
    EXPECT_EQ(common::JoinPath("/out", "a.docx"), "/out/a.docx");
    EXPECT_EQ(common::JoinPath("/", "a.docx"), "/a.docx");
    // A drive root or a share ending in a backslash keeps that single backslash rather than
    // doubling it.
    EXPECT_EQ(common::JoinPath(R"(C:\)", "a.docx", PathStyle::Windows), R"(C:\a.docx)");
    EXPECT_EQ(common::JoinPath(R"(\\srv\share\)", "a.docx", PathStyle::Windows), R"(\\srv\share\a.docx)");
}

TEST(PathHelpers, FolderExistsOnlyForFolders)
{
    testsupport::TempDir dir;
    std::ofstream(dir.file("file.txt")) << "x";
    const std::string folder = dir.path().string();
    // A folder counts with or without a trailing slash. A regular file, a missing name and empty
    // text do not.
    EXPECT_TRUE(common::FolderExists(folder));
    EXPECT_TRUE(common::FolderExists(folder + "/"));
    EXPECT_FALSE(common::FolderExists(dir.file("file.txt")));
    EXPECT_FALSE(common::FolderExists(dir.file("missing")));
    EXPECT_FALSE(common::FolderExists(""));
}

TEST(PathHelpers, PathExistsForFilesAndFolders)
{
    testsupport::TempDir dir;
    std::ofstream(dir.file("file.txt")) << "x";
    // Unlike FolderExists, PathExists is true for a regular file as well as a folder.
    EXPECT_TRUE(common::PathExists(dir.file("file.txt")));
    EXPECT_TRUE(common::PathExists(dir.path().string()));
    EXPECT_FALSE(common::PathExists(dir.file("missing")));
    EXPECT_FALSE(common::PathExists(""));
}

} // namespace
