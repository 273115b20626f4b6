// Listing a folder's usable files by wildcard pattern.
#include "doclist/folders/FileListing.h"

#include "ListHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using Names = std::vector<std::string>;

TEST(FileListing, MatchesPattern)
{
    struct Case
    {
        const char* name;
        const char* file;
        const char* pattern;
        bool matches;
    };
    // Matching ignores case. Only * and ? are wildcards, and brackets are literal. "*.*" also
    // matches a name without a dot and a name starting with a dot, while "*..doc" needs two dots.
    const Case cases[] = {
        {"extension", "report.doc", "*.doc", true},
        {"case ignored", "REPORT.Doc", "*.doc", true},
        {"longer extension", "report.docx", "*.doc", false},
        {"question mark", "report.doc", "*.do?", true},
        {"star star matches no dot", "README", "*.*", true},
        {"star star matches hidden", ".hidden", "*.*", true},
        {"star dot star dot doc", "report.doc", "*..doc", false},
        {"bracket is literal", "a[1].doc", "a[1].doc", true},
        {"bracket is no set", "a1.doc", "a[1].doc", false},
        {"star alone", "noext", "*", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doclist::MatchesPattern(c.file, c.pattern), c.matches);
    }
}

TEST(FileListing, ListsMatchingOpenableFilesSortedWithoutFolders)
{
    testsupport::TempDir temp;
    // sub.docx is a folder whose name matches the pattern. It must still be left out.
    doclisttest::makeFiles(temp.path(), {"b.docx", "A.DOCX", "README", ".hidden.docx", "sub.docx/inner.docx"});
    // The link points to a file that does not exist, so it is dangling and must not be listed.
    std::filesystem::create_symlink(temp.file("gone.docx"), temp.file("dangling.docx"));
    // The result is bare names sorted by byte value, so ".hidden.docx" comes before "A.DOCX", and
    // "A.DOCX" before "b.docx". A trailing slash on the folder makes no difference.
    EXPECT_EQ(doclist::ListFiles(temp.path().string(), "*.docx"), (Names{".hidden.docx", "A.DOCX", "b.docx"}));
    EXPECT_EQ(doclist::ListFiles(temp.path().string() + "/", "*.*"),
              (Names{".hidden.docx", "A.DOCX", "README", "b.docx"}));
}

TEST(FileListing, EmptyFolderAndManyMatches)
{
    testsupport::TempDir temp;
    EXPECT_TRUE(doclist::ListFiles(temp.path().string(), "*.*").empty());
    // A missing folder gives an empty list, not an exception.
    EXPECT_TRUE(doclist::ListFiles(temp.file("missing"), "*.*").empty());
    for (int i = 0; i < 130; ++i) {
        char name[32];
        // Zero-padded names, doc000.doc to doc129.doc, make the sorted order match the numeric
        // order.
        std::snprintf(name, sizeof name, "doc%03d.doc", i);
        doclisttest::makeFiles(temp.path(), {name});
    }
    const Names names = doclist::ListFiles(temp.path().string(), "*.doc");
    // All 130 files are returned, none dropped.
    ASSERT_EQ(names.size(), 130u);
    EXPECT_EQ(names.front(), "doc000.doc");
    EXPECT_EQ(names.back(), "doc129.doc");
}

} // namespace
