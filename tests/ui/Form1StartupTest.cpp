// The window's start-up, the change handlers that store the user's choices, closing, and the pointer rules.
#include "ui/DocumentListView.h"
#include "ui/Form1Harness.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// On an empty store, Form_Load succeeds with the design defaults and builds the sample list once.
// It stores only what differs from the design and leaves showing the window to its caller.
TEST(Form1Startup, FirstStartWithAnEmptyStore)
{
    uitest::Form1Harness h;
    ui::Form1& form = h.form();
    ASSERT_TRUE(form.Form_Load());
    EXPECT_TRUE(form.Option1->isChecked());
    EXPECT_FALSE(form.Option2->isChecked());
    EXPECT_EQ(form.Check1->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.Text1->text(), "/home/ann/Desktop/");
    EXPECT_EQ(form.windowTitle(), "Corvanel");
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_EQ(form.ListView1->model()->columnCount(), 1);
    EXPECT_EQ(form.ListView1->model()->headerData(0, Qt::Horizontal).toString(), " Word File(s)");
    // The column starts at the same design width the list test checks.
    EXPECT_EQ(form.ListView1->header()->sectionSize(0), 467);
    // Form_Load also gives the prompts the window's title as their default title, which the
    // message in the missing word processor case carries.
    EXPECT_EQ(h.prompts.defaultTitle(), "Corvanel");
    // samplesBuilt counts calls to the sample builder that the harness supplies.
    EXPECT_EQ(h.samplesBuilt, 1);
    // Only the folder box differed from its design, so only it was stored.
    EXPECT_EQ(h.settings.values, (std::map<std::string, std::string>{{"Text1", "/home/ann/Desktop/"}}));
    EXPECT_TRUE(h.reporter.reports.empty());
    // Form_Load never shows the window itself.
    EXPECT_FALSE(form.isVisible());
}

TEST(Form1Startup, RestoredChoicesShowAndAreStoredAgain)
{
    struct Case
    {
        const char* name;
        const char* option;
        const char* check;
        bool accept;
        Qt::CheckState state;
    };
    // An Option of "1" selects accept, and any other stored value selects reject. A reject is
    // written back as "2", so "0" comes back as "2". Check1's "0", "1" and "2" become unchecked,
    // checked and greyed, and are stored back unchanged.
    const Case cases[] = {
        {"reject, checked", "2", "1", false, Qt::Checked},
        {"accept, greyed", "1", "2", true, Qt::PartiallyChecked},
        {"0 rejects, unchecked", "0", "0", false, Qt::Unchecked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::Form1Harness h;
        h.settings.values = {{"Option", c.option}, {"Check1", c.check}, {"Text1", "/srv/out/"}};
        ASSERT_TRUE(h.form().Form_Load());
        EXPECT_EQ(h.form().Option1->isChecked(), c.accept);
        EXPECT_EQ(h.form().Option2->isChecked(), !c.accept);
        EXPECT_EQ(h.form().Check1->checkState(), c.state);
        EXPECT_EQ(h.form().Text1->text(), "/srv/out/");
        EXPECT_EQ(h.settings.values["Option"], c.accept ? c.option : "2");
        EXPECT_EQ(h.settings.values["Check1"], c.check);
        EXPECT_EQ(h.form().acceptSelected(), c.accept);
        // The form's numeric check state matches the stored text, for example 2 for greyed.
        EXPECT_EQ(std::to_string(h.form().check1State()), c.check);
    }
}

TEST(Form1Startup, NoWordProcessorEndsBeforeTheWindowShows)
{
    uitest::Form1Harness h;
    // When automation cannot create the word processor, Form_Load returns false. Exactly one
    // message is shown, titled like the window and with no icon.
    h.automation.canCreate = false;
    EXPECT_FALSE(h.form().Form_Load());
    EXPECT_FALSE(h.form().isVisible());
    ASSERT_EQ(h.prompts.messages().size(), 1u);
    // Only the first 65 characters are compared: the error line and the blank line after it, with
    // CR LF line ends.
    EXPECT_EQ(h.prompts.messages()[0].substr(0, 65),
              "Error 842001. A normal instance of Word could not be created.\r\n\r\n");
    EXPECT_EQ(h.prompts.shown[0].title, "Corvanel");
    EXPECT_EQ(h.prompts.shown[0].icon, app::MessageIcon::None);
}

// Each click or keystroke writes its setting at once, with no separate save step.
TEST(Form1Startup, UserChangesAreStoredAtOnce)
{
    uitest::Form1Harness h;
    ui::Form1& form = h.form();
    form.show();
    QTest::mouseClick(form.Option2, Qt::LeftButton);
    EXPECT_EQ(h.settings.values["Option"], "2");
    EXPECT_FALSE(form.Option1->isChecked());
    QTest::mouseClick(form.Option1, Qt::LeftButton);
    EXPECT_EQ(h.settings.values["Option"], "1");
    // Clicking the already checked Option1 keeps it checked, as radio buttons do, and Option2
    // stays clear.
    QTest::mouseClick(form.Option1, Qt::LeftButton);
    EXPECT_TRUE(form.Option1->isChecked());
    EXPECT_FALSE(form.Option2->isChecked());
    QTest::mouseClick(form.Check1, Qt::LeftButton);
    EXPECT_EQ(h.settings.values["Check1"], "1");
    QTest::mouseClick(form.Check1, Qt::LeftButton);
    EXPECT_EQ(h.settings.values["Check1"], "0");
    // The box is cleared first so the typed text is the whole value. Each key stores the value it
    // leaves behind: "/o", then "/" after Backspace.
    form.Text1->clear();
    QTest::keyClicks(form.Text1, "/o");
    EXPECT_EQ(h.settings.values["Text1"], "/o");
    QTest::keyClick(form.Text1, Qt::Key_Backspace);
    EXPECT_EQ(h.settings.values["Text1"], "/");
}

TEST(Form1Startup, ClosingEndsTheProgramAlsoDuringARun)
{
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "during a run" : "idle");
        uitest::Form1Harness h;
        h.form().show();
        // BatchRunning is set directly, so no real run is needed. endings counts calls to the
        // harness's ending callback, and it must be exactly one either way.
        h.form().BatchRunning = running;
        h.form().close();
        EXPECT_EQ(h.endings, 1);
    }
}

// Sends a buttonless mouse move to the widget's centre, so only the form's hover handlers decide
// the pointer.
void MoveOver(QWidget* w)
{
    const QPoint at = w->rect().center();
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

TEST(Form1Pointer, HoverRulesKeepTheBusyPointer)
{
    uitest::Form1Harness h;
    ui::Form1& form = h.form();
    form.show();
    struct Case
    {
        const char* name;
        int before;
        QWidget* over;
        int after;
    };
    // The cases run in order on one window, each setting its own starting pointer. The value 11,
    // which the case names call busy, is never replaced. Buttons turn 0 into 99, and the list, its
    // header, the group boxes and the background turn 99 into 0. The remaining controls leave the
    // pointer as it was.
    const Case cases[] = {
        {"button shows the hand", 0, form.PushButton3, 99},
        {"browse button shows the hand", 0, form.PushButton4, 99},
        {"busy stays over a button", 11, form.PushButton7, 11},
        {"group box restores the default", 99, form.Frame1, 0},
        {"background restores the default", 99, &form, 0},
        {"list restores the default", 99, form.ListView1->viewport(), 0},
        {"busy stays over a group box", 11, form.Frame2, 11},
        {"list header restores the default", 99, form.ListView1->header(), 0},
        {"busy stays over the list", 11, form.ListView1->viewport(), 11},
        {"option button changes nothing", 99, form.Option1, 99},
        {"check box changes nothing", 99, form.Check1, 99},
        {"text box changes nothing", 99, form.Text1, 99},
        {"progress bar changes nothing", 99, form.ProgressBar1, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.setMousePointer(c.before);
        MoveOver(c.over);
        EXPECT_EQ(form.MousePointer(), c.after);
    }
    // The output-folder box shows its I-beam only while the window has no pointer of its own.
    const std::pair<int, Qt::CursorShape> shapes[] = {
        {11, Qt::WaitCursor}, {99, Qt::ArrowCursor}, {0, Qt::IBeamCursor}};
    // No hand pointer file is written here, so 99 shows as the arrow, as in
    // WithoutOptionalFilesTheDesignStays.
    for (const auto& [pointer, shape] : shapes) {
        SCOPED_TRACE(pointer);
        form.setMousePointer(pointer);
        EXPECT_EQ(form.Text1->cursor().shape(), shape);
        // At 0 only the box is checked, since the window's own cursor at that value is not part of
        // the rule.
        if (pointer != 0) {
            EXPECT_EQ(form.cursor().shape(), shape);
        }
    }
}

// A 16-pixel cursor file with its hotspot at (3, 4), made from an icon written by Qt.
QByteArray CursorFile()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "ICO");
    // Qt writes a valid icon, so turning it into a cursor needs only the type byte and the two
    // 16-bit little-endian values at bytes 10 to 13. These are the same bytes CursorHotspot reads
    // in ListDragTest.
    QByteArray bytes = buffer.data();
    bytes[2] = 2;  // a cursor, not an icon
    bytes[10] = 3; // hotspot x
    bytes[11] = 0;
    bytes[12] = 4; // hotspot y
    bytes[13] = 0;
    return bytes;
}

// Creates any missing parent folders, then writes the bytes as they are. A string literal converts
// to a QByteArray without its terminating zero.
void WriteFile(const std::filesystem::path& path, const QByteArray& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

TEST(Form1Startup, SkinAndHandPointerFromBesideTheProgram)
{
    uitest::Form1Harness h;
    // Both files are written before Form_Load, which reads them. The skin becomes the style sheet
    // verbatim, and the cursor file becomes the bitmap pointer for 99, with the hotspot taken from
    // its header.
    WriteFile(h.programFolder.path() / "x" / "o.cjs", "QPushButton { color: #123456; }");
    WriteFile(h.programFolder.path() / "HAND-M.CUR", CursorFile());
    ui::Form1& form = h.form();
    ASSERT_TRUE(form.Form_Load());
    EXPECT_TRUE(h.reporter.reports.empty());
    EXPECT_EQ(form.styleSheet(), "QPushButton { color: #123456; }");
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    // With a skin loaded, the window and Option2 take the application palette's button colour
    // instead of the white of the design.
    EXPECT_EQ(form.palette().color(QPalette::Window), face);
    EXPECT_EQ(form.Option2->palette().color(QPalette::Window), face);
    form.setMousePointer(99);
    EXPECT_EQ(form.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form.cursor().hotSpot(), QPoint(3, 4));
    // Moving from a button onto the output-folder box keeps the hand.
    EXPECT_EQ(form.Text1->cursor().shape(), Qt::BitmapCursor);
}

// Without the skin or the cursor file, the window keeps an empty style sheet and a white
// background, and 99 falls back to the arrow.
TEST(Form1Startup, WithoutOptionalFilesTheDesignStays)
{
    uitest::Form1Harness h;
    ui::Form1& form = h.form();
    ASSERT_TRUE(form.Form_Load());
    EXPECT_EQ(form.styleSheet(), "");
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
    // Without the hand pointer file the buttons show the normal pointer.
    form.setMousePointer(99);
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
}

TEST(Form1Startup, UnreadablePointerFileIsReportedAt106)
{
    uitest::Form1Harness h;
    WriteFile(h.programFolder.path() / "HAND-M.CUR", "not a picture");
    ASSERT_TRUE(h.form().Form_Load());
    EXPECT_EQ(h.reporter.lines(), std::vector<int>{106});
    h.form().setMousePointer(99);
    EXPECT_EQ(h.form().cursor().shape(), Qt::ArrowCursor);
}

TEST(Form1Startup, ShippedSkinAndPointersLoad)
{
    const char* source = std::getenv("CORVANEL_SOURCE_DIR");
    // The shipped files live under the folder this environment variable names, so the test stops
    // when it is unset.
    ASSERT_NE(source, nullptr);
    const std::filesystem::path shipped = std::filesystem::path(source) / "packaging" / "resources";
    uitest::Form1Harness h;
    // Each file keeps its relative path, so the skin lands in the x subfolder, as in the earlier
    // skin test.
    for (const char* name : {"x/o.cjs", "HAND-M.CUR", "drag.ico"}) {
        std::filesystem::create_directories((h.programFolder.path() / name).parent_path());
        std::filesystem::copy_file(shipped / name, h.programFolder.path() / name);
    }
    ui::Form1& form = h.form();
    ASSERT_TRUE(form.Form_Load());
    // googletest streams the message only when the check fails, so front() is read only when a
    // report exists.
    EXPECT_TRUE(h.reporter.reports.empty()) << h.reporter.reports.front().description;
    EXPECT_TRUE(form.styleSheet().contains("QPushButton"));
    form.setMousePointer(99);
    EXPECT_EQ(form.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form.cursor().hotSpot(), QPoint(5, 0));
    EXPECT_EQ(QImage(QString::fromStdString(h.programFolder.file("drag.ico"))).size(), QSize(32, 32));
}

} // namespace
