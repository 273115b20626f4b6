// The text conversions between the program's dialog texts and Qt's.
#include "app/qt/QtPrompts.h"

#include "doclist/FileDialogAdd.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <gtest/gtest.h>

namespace {

// Each case turns a "Label|patterns|Label|patterns" filter into Qt's name-filter text. For
// example, "Word Files|*.docx;*.docm" becomes "Word Files (*.docx *.docm)": semicolons become
// spaces, pairs are joined by ";;" and "*.*" becomes "*". A label that already shows its patterns
// still gets them appended, and a lone label gets "(*)".
TEST(QtPrompts, FileFiltersBecomeQtNameFilters)
{
    struct Case
    {
        const char* filter;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"Word Files (*.doc*)|*.doc*", "Word Files (*.doc*) (*.doc*)"},
        {"Word Files|*.docx;*.docm|All Files|*.*", "Word Files (*.docx *.docm);;All Files (*)"},
        {"Word (*.docx)|*.docx|All (*.*)|*.*", "Word (*.docx) (*.docx);;All (*.*) (*)"},
        {"Just a name", "Just a name (*)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(app::QtNameFilters(c.filter), c.expected);
    }
}

TEST(QtPrompts, LineBreaksAndChosenFolders)
{
    // "\r\n", a lone "\r" and a lone "\n" each count as one break, so "\r\r" makes two breaks and
    // leaves an empty line between b and c.
    EXPECT_EQ(app::QtLineBreaks("a\r\nb\r\rc\nd"), "a\nb\n\nc\nd");
    // The root keeps its only separator; any other folder loses one trailing separator and is
    // otherwise unchanged.
    EXPECT_EQ(app::FolderWithoutTrailingSeparator("/"), "/");
    EXPECT_EQ(app::FolderWithoutTrailingSeparator("/home/ann/out/"), "/home/ann/out");
    EXPECT_EQ(app::FolderWithoutTrailingSeparator("/home/ann/out"), "/home/ann/out");
}

TEST(QtPrompts, AddFilesDialogShowsTheLabelsAsGivenAndAllFilesMatchesEveryName)
{
    QFileDialog dialog;
    // The Qt-drawn dialog is needed because the checks look up its own widgets by findChild, which
    // a platform dialog does not provide.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    app::PrepareOpenFilesDialog(dialog, doclist::kAddFilesFilter);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0), "Word Documents (*.do*)");
    EXPECT_EQ(types->itemText(1), "All Files (*.*)");

    // The patterns the dialog lists files by: "*" also matches a name without an extension.
    const auto* files = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    // Selecting each filter exposes the pattern the model really applies: the second label still
    // reads "(*.*)", but the listing uses "*".
    dialog.selectNameFilter(dialog.nameFilters().at(0));
    EXPECT_EQ(files->nameFilters(), QStringList{"*.do*"});
    dialog.selectNameFilter(dialog.nameFilters().at(1));
    EXPECT_EQ(files->nameFilters(), QStringList{"*"});
}

} // namespace
