// The main window's controls: names, kinds, containers, captions, geometry, fonts, tab order, window frame.
#include "ui/DocumentListView.h"
#include "ui/Form1Harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reads the caption from whichever property the widget kind shows it in; any other kind, such as
// the list view, gives an empty string.
QString Caption(QWidget* w)
{
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* bar = qobject_cast<QProgressBar*>(w))
        return bar->text();
    return {};
}

TEST(Form1Layout, ControlsMatchTheDesign)
{
    struct Case
    {
        const char* name;
        const char* kind;
        const char* container;
        const char* caption;
        // Positions are relative to the container named in the same case.
        int left, top, width, height; // twips
    };
    const Case cases[] = {
        {"Frame3", "QGroupBox", "Form1", "Turn Off Option", 120, 4830, 7800, 705},
        {"Check1", "QCheckBox", "Frame3", "After accept or reject, turn off 'Track Changes' for each document", 240,
         300, 6255, 255},
        {"Frame2", "QGroupBox", "Form1", "Save Results To This Folder", 120, 5610, 7800, 810},
        {"Text1", "QLineEdit", "Frame2", "", 240, 300, 6630, 345},
        {"PushButton4", "QPushButton", "Frame2", "...", 6960, 300, 600, 345},
        {"Frame1", "QGroupBox", "Form1", "Options", 120, 3720, 7800, 1040},
        {"Option1", "QRadioButton", "Frame1", "Accept All Changes", 240, 300, 2055, 255},
        {"Option2", "QRadioButton", "Frame1", "Reject All Changes", 240, 650, 2055, 255},
        {"ListView1", "QTreeView", "Form1", "", 120, 120, 7800, 2535},
        {"ProgressBar1", "QProgressBar", "Form1", "Progress Bar", 120, 7065, 7800, 405},
        {"PushButton3", "QPushButton", "Form1", "Add Word File(s)", 120, 2750, 3840, 405},
        {"PushButton6", "QPushButton", "Form1", "Add All Word File(s) In Folder", 4080, 2750, 3840, 405},
        {"PushButton7", "QPushButton", "Form1", "Start Accepting or Rejecting", 120, 6540, 7800, 405},
        {"PushButton5", "QPushButton", "Form1", "Clear List", 120, 3260, 3840, 405},
        {"PushButton1", "QPushButton", "Form1", "Load Sample/Example Files", 4080, 3260, 3840, 405},
    };
    uitest::Form1Harness h;
    ui::Form1& form = h.form();
    // For Frame3, (120 + 7) / 15 = 8, (4830 + 7) / 15 = 322, (7800 + 7) / 15 = 520 and (705 + 7) /
    // 15 = 47.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // findChild searches all descendants, so controls inside group boxes are found from the
        // window; ASSERT_NE ends the test at a missing control before it is dereferenced.
        auto* w = form.findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        // inherits follows the class hierarchy, so a subclass of the named Qt class passes.
        EXPECT_TRUE(w->inherits(c.kind));
        EXPECT_EQ(w->parentWidget()->objectName(), c.container);
        EXPECT_EQ(Caption(w), c.caption);
        // 15 twips to the pixel, rounded.
        EXPECT_EQ(w->geometry(), QRect((c.left + 7) / 15, (c.top + 7) / 15, (c.width + 7) / 15, (c.height + 7) / 15));
    }
    // Caption reads no text from the list view, so its tooltip is checked on its own.
    EXPECT_EQ(form.ListView1->toolTip(), "Drag and drop files here. Double-click item to remove it. Move | line to "
                                         "right and out of window to reveal full names.");
}

TEST(Form1Layout, TabVisitsControlsByTabIndexFromTheList)
{
    uitest::Form1Harness h;
    ui::Form1& form = h.form();
    // The window must be shown and active before focus and Tab presses take effect.
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), form.ListView1);
    // Eleven presses for eleven entries; the last is ListView1 again, so the chain must close
    // where it began.
    const QWidget* const expected[] = {form.Option2,     form.Option1,     form.PushButton3, form.PushButton6,
                                       form.PushButton7, form.PushButton5, form.PushButton1, form.Text1,
                                       form.PushButton4, form.Check1,      form.ListView1};
    std::vector<const QWidget*> visited;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Each press goes to whatever holds focus now, so the visit order is that of the tab chain
        // itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, std::vector<const QWidget*>(std::begin(expected), std::end(expected)));
}

TEST(Form1Layout, FixedWindowWithMinimizeButtonAndDesignFonts)
{
    uitest::Form1Harness h;
    ui::Form1& form = h.form();
    // Equal minimum and maximum sizes leave the window no room to be resized.
    EXPECT_EQ(form.minimumSize(), QSize(536, 506));
    EXPECT_EQ(form.maximumSize(), QSize(536, 506));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    // The window must sit centred on the primary screen's available area, within 2 pixels summed
    // over both axes.
    const QPoint offCentre = form.geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2);

    struct Case
    {
        QWidget* control;
        double points;
    };
    // The window and a sample of controls; each must also be bold Arial.
    const Case fonts[] = {{&form, 9},
                          {form.Frame1, 9},
                          {form.Option1, 9},
                          {form.Check1, 9},
                          {form.Text1, 9},
                          {form.ListView1, 9},
                          {form.PushButton3, 11.25},
                          {form.PushButton7, 11.25},
                          {form.PushButton4, 11.25}};
    for (const auto& c : fonts) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(c.control->font().family(), "Arial");
        EXPECT_TRUE(c.control->font().bold());
        EXPECT_DOUBLE_EQ(c.control->font().pointSizeF(), c.points);
    }
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
}

TEST(Form1Layout, ProgressBarRestsAndShowsTextAsGiven)
{
    uitest::Form1Harness h;
    ui::Form1& form = h.form();
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    EXPECT_EQ(form.ProgressBar1->text(), "Progress Bar");
    // The text holds "%p", which QProgressBar's format would replace with the percentage; the
    // expectation requires it to appear as given.
    form.setProgress(50, "Processing: 100%p report.docx");
    EXPECT_EQ(form.ProgressBar1->value(), 50);
    EXPECT_EQ(form.ProgressBar1->text(), "Processing: 100%p report.docx");
    // Resetting must bring back the resting caption.
    form.resetProgress();
    EXPECT_EQ(form.ProgressBar1->text(), "Progress Bar");
}

} // namespace
