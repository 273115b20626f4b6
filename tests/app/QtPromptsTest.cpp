// The text conversions between the program's dialog texts and Qt's.
#include "app/qt/QtPrompts.h"

#include <gtest/gtest.h>

namespace {

TEST(QtPrompts, FileFiltersBecomeQtNameFilters)
{
    struct Case
    {
        const char* filter;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"Word Files (*.doc*)|*.doc*", "Word Files (*.doc*)"},
        {"Word Files|*.docx;*.docm|All Files|*.*", "Word Files (*.docx *.docm);;All Files (*)"},
        {"Word (*.docx)|*.docx|All|*", "Word (*.docx);;All (*)"},
        {"Just a name", "Just a name (*)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(app::QtNameFilters(c.filter), c.expected);
    }
}

TEST(QtPrompts, LineBreaksAndChosenFolders)
{
    EXPECT_EQ(app::QtLineBreaks("a\r\nb\r\rc\nd"), "a\nb\n\nc\nd");
    EXPECT_EQ(app::FolderWithoutTrailingSeparator("/"), "/");
    EXPECT_EQ(app::FolderWithoutTrailingSeparator("/home/ann/out/"), "/home/ann/out");
    EXPECT_EQ(app::FolderWithoutTrailingSeparator("/home/ann/out"), "/home/ann/out");
}

} // namespace
