// Building the main window: its controls, their geometry, fonts, colours and tab order.
#include "ui/Form1.h"

#include "app/Prompts.h"
#include "doclist/SampleFiles.h"
#include "ui/DocumentListModel.h"
#include "ui/DocumentListView.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

// Kept at global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void InitialiseFormResources()
{
    Q_INIT_RESOURCE(Form1);
}

namespace ui {

namespace {

const char* const kListToolTip = "Drag and drop files here. Double-click item to remove it. Move | line to right and "
                                 "out of window to reveal full names.";

// An option button that is its own tab stop: Qt keeps only one button of an exclusive group in the tab
// chain, while the window visits both, so the pair's exclusion is kept by the window instead.
class OptionButton : public QRadioButton
{
public:
    // Auto-exclusion is off, so Qt forms no group and keeps each button as a tab stop;
    // connectHandlers clears the other button instead.
    OptionButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) { setAutoExclusive(false); }

protected:
    // A click selects; only choosing the other button clears the selection.
    void nextCheckState() override { setChecked(true); }
};

// A check box the user ticks and unticks; only the program shows it greyed.
class UserTwoStateCheckBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    // A click always lands on checked or unchecked: from checked it goes to unchecked, and from
    // unchecked or greyed it goes to checked.
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

// A progress bar that shows its format text as given: file names may hold '%', which would be expanded.
class VerbatimProgressBar : public QProgressBar
{
public:
    using QProgressBar::QProgressBar;
    // setProgress puts the text into the format, and returning it unprocessed keeps placeholders
    // such as %p in a file name from being replaced.
    QString text() const override { return format(); }
};

QFont ArialBold(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// Changes one role in a copy of the widget's palette, leaving its other roles as they were.
void Fill(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

std::string StandardDesktopFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Trailing slashes are cut but a lone "/" is kept; "/home/u/Desktop/" becomes
    // "/home/u/Desktop".
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    return folder.toStdString();
}

void EndProgramNow()
{
    // Nothing is left to save: every choice was stored when it changed.
    std::fflush(nullptr);
    // _Exit runs no atexit handlers or destructors and flushes no streams, hence the flush of
    // every C stream just before it.
    std::_Exit(0);
}

} // namespace

// No maximize hint among the flags, which suits the fixed size set below.
Form1::Form1(Form1Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(std::move(services)),
      m_settings(m_services.settings,
                 [this](const std::string& failure) {
                     // A settings failure is shown as a warning built from the failure text; the
                     // form's constructor goes on regardless.
                     prompts().message(app::UnsavedSettingsMessage(failure), prompts().defaultTitle(),
                                       app::MessageIcon::Exclamation);
                 }),
      m_drag(std::make_unique<ListDrag>(m_list))
{
    InitialiseFormResources();
    // Each service left unset gets a default here, before any control is built.
    if (m_services.appFolder.empty())
        m_services.appFolder = QCoreApplication::applicationDirPath().toStdString();
    if (!m_services.yield)
        m_services.yield = [] { QCoreApplication::processEvents(); };
    if (!m_services.endProgram)
        m_services.endProgram = EndProgramNow;
    if (!m_services.desktopFolder)
        m_services.desktopFolder = StandardDesktopFolder;
    if (!m_services.buildSampleList)
        m_services.buildSampleList = [this] { doclist::BuildSampleList(settings(), appFolder(), [this] { yield(); }); };

    setObjectName(QStringLiteral("Form1"));
    // Fixed size, so the window cannot be resized.
    setFixedSize(Pixels(8040), Pixels(7590));
    setFont(ArialBold(9));
    setAutoFillBackground(true);
    Fill(this, QPalette::Window, Qt::white);
    setMouseTracking(true);
    // The window filters its own events, so its mouse moves reach eventFilter and Form_MouseMove.
    installEventFilter(this);

    createControls();
    connectHandlers();
    resetProgress();

    // Centres on the primary screen's available area; without a screen the window stays where it
    // was.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The model is a child of the view and is deleted with it, so its destructor unregisters from the
// list while the list still exists.
Form1::~Form1()
{
    // The view and its model read the list, which goes before QWidget destroys the children.
    delete ListView1;
}

void Form1::createControls()
{
    const auto place = [](QWidget* control, const char* name, QRect geometry) {
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(geometry);
        // Moves over a control are its own; they never reach the window's background rule.
        control->setAttribute(Qt::WA_NoMousePropagation);
    };
    const auto frame = [&](const char* name, const char* caption, QRect geometry) {
        auto* box = new QGroupBox(QString::fromLatin1(caption), this);
        place(box, name, geometry);
        // The caption sits on the frame's top line, as group boxes of desktop forms draw it.
        box->setStyleSheet(
            QStringLiteral("QGroupBox { border: 1px solid #b8b8b8; border-radius: 3px; margin-top: 7px; }"
                           "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }"));
        // The frame's style sheet cuts it off from the window's font, so the font is set on the
        // frame itself.
        box->setFont(font());
        box->setMouseTracking(true);
        // Moves over a frame reach eventFilter and go to Form_MouseMove.
        box->installEventFilter(this);
        return box;
    };
    const auto button = [&](QWidget* container, const char* name, const char* caption, QRect geometry) {
        auto* pushButton = new QPushButton(QString::fromLatin1(caption), container);
        place(pushButton, name, geometry);
        pushButton->setFont(ArialBold(11.25));
        pushButton->setAutoFillBackground(true);
        // Buttons are white, as the window is.
        Fill(pushButton, QPalette::Button, Qt::white);
        pushButton->setMouseTracking(true);
        // Moves over a button reach eventFilter and go to PushButton_MouseMove.
        pushButton->installEventFilter(this);
        return pushButton;
    };

    // Created in the design's order, group boxes before their contents.
    Frame3 = frame("Frame3", "Turn Off Option", PixelRect(120, 4830, 7800, 705));
    // Coordinates of controls inside a frame are relative to that frame.
    Check1 = new UserTwoStateCheckBox(
        QStringLiteral("After accept or reject, turn off 'Track Changes' for each document"), Frame3);
    place(Check1, "Check1", PixelRect(240, 300, 6255, 255));

    Frame2 = frame("Frame2", "Save Results To This Folder", PixelRect(120, 5610, 7800, 810));
    Text1 = new QLineEdit(Frame2);
    place(Text1, "Text1", PixelRect(240, 300, 6630, 345));
    PushButton4 = button(Frame2, "PushButton4", "...", PixelRect(6960, 300, 600, 345));

    Frame1 = frame("Frame1", "Options", PixelRect(120, 3720, 7800, 1040));
    Option1 = new OptionButton(QStringLiteral("Accept All Changes"), Frame1);
    place(Option1, "Option1", PixelRect(240, 300, 2055, 255));
    Option2 = new OptionButton(QStringLiteral("Reject All Changes"), Frame1);
    place(Option2, "Option2", PixelRect(240, 650, 2055, 255));
    // Checked before connectHandlers runs, so Option1_Click is not called at construction.
    Option1->setChecked(true);
    // A style sheet on a group box stops the window's font from reaching its contents, so they get it here.
    for (QWidget* control : {static_cast<QWidget*>(Check1), static_cast<QWidget*>(Text1),
                             static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2)})
        control->setFont(font());

    ListView1 = new DocumentListView(this);
    place(ListView1, "ListView1", PixelRect(120, 120, 7800, 2535));
    ListView1->setFont(ArialBold(9));
    ListView1->setToolTip(QString::fromLatin1(kListToolTip));
    // The list gets the application palette, not the window's white one.
    ListView1->setPalette(QGuiApplication::palette());
    // Parented to the view, so the model is deleted with it in the destructor.
    m_model = new DocumentListModel(m_list, ListView1);
    ListView1->setModel(m_model);
    ListView1->header()->setMouseTracking(true);
    // Moves over the column header go to Form_MouseMove, like moves over the background.
    ListView1->header()->installEventFilter(this);

    ProgressBar1 = new VerbatimProgressBar(this);
    place(ProgressBar1, "ProgressBar1", PixelRect(120, 7065, 7800, 405));
    // The bar uses the application font, not the window's bold Arial.
    ProgressBar1->setFont(QGuiApplication::font());
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(true);
    ProgressBar1->setAlignment(Qt::AlignCenter);
    ProgressBar1->setFocusPolicy(Qt::NoFocus);
    ProgressBar1->setAutoFillBackground(true);
    Fill(ProgressBar1, QPalette::Window, Qt::white);
    Fill(ProgressBar1, QPalette::Base, Qt::white);

    PushButton3 = button(this, "PushButton3", "Add Word File(s)", PixelRect(120, 2750, 3840, 405));
    PushButton6 = button(this, "PushButton6", "Add All Word File(s) In Folder", PixelRect(4080, 2750, 3840, 405));
    PushButton7 = button(this, "PushButton7", "Start Accepting or Rejecting", PixelRect(120, 6540, 7800, 405));
    PushButton5 = button(this, "PushButton5", "Clear List", PixelRect(120, 3260, 3840, 405));
    PushButton1 = button(this, "PushButton1", "Load Sample/Example Files", PixelRect(4080, 3260, 3840, 405));

    // Tab order by tab index; group boxes and the progress bar never take the focus.
    QWidget* const order[] = {ListView1,   Option2,     Option1, PushButton3, PushButton6, PushButton7,
                              PushButton5, PushButton1, Text1,   PushButton4, Check1};
    for (QWidget* control : order)
        control->setFocusPolicy(control == ListView1 || control == Text1 ? Qt::StrongFocus : Qt::TabFocus);
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    ListView1->setFocus();
}

void Form1::connectHandlers()
{
    QObject::connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        // Clearing the other button emits its toggled(false), which returns early, so only the
        // chosen button's handler runs.
        Option2->setChecked(false);
        Option1_Click();
    });
    QObject::connect(Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        Option1->setChecked(false);
        Option2_Click();
    });
    // stateChanged also fires when the program sets the state.
    QObject::connect(Check1, &QCheckBox::stateChanged, this, [this] { Check1_Click(); });
    // textChanged also fires for setOutputFolder, since setText emits it.
    QObject::connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });

    const std::pair<QPushButton*, void (Form1::*)()> clicks[] = {
        {PushButton1, &Form1::PushButton1_Click}, {PushButton3, &Form1::PushButton3_Click},
        {PushButton4, &Form1::PushButton4_Click}, {PushButton5, &Form1::PushButton5_Click},
        {PushButton6, &Form1::PushButton6_Click}, {PushButton7, &Form1::PushButton7_Click},
    };
    for (const auto& [pushButton, handler] : clicks)
        QObject::connect(pushButton, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });

    ListView1->keyDown = [this](int keyCode) { ListView1_KeyDown(keyCode); };
    ListView1->doubleClicked = [this] { ListView1_DblClick(); };
    ListView1->mouseDown = [this] { ListView1_MouseDown(); };
    ListView1->itemClicked = [this](std::size_t row) { ListView1_ItemClick(row); };
    ListView1->mouseMoved = [this](std::size_t row, int screenY) { ListView1_MouseMove(row, screenY); };
    ListView1->mouseUp = [this] { ListView1_MouseUp(); };
    ListView1->dragOver = [this](const std::vector<std::string>& paths) { return ListView1_OLEDragOver(paths); };
    ListView1->dropped = [this](const std::vector<std::string>& paths) { ListView1_OLEDragDrop(paths); };
    ListView1->selectedRow = [this] { return selectedRow(); };

    // Removals and clears of the list reach the drag state after the model has updated, so it can
    // adjust the rows it holds.
    m_model->entryRemoved = [this](std::size_t i) { m_drag->entryRemoved(i); };
    m_model->listCleared = [this] { m_drag->listCleared(); };
}

void Form1::setProgress(int value, const std::string& text)
{
    ProgressBar1->setValue(value);
    // The text goes into the format, which VerbatimProgressBar shows unchanged.
    ProgressBar1->setFormat(QString::fromStdString(text));
}

void Form1::resetProgress()
{
    setProgress(0, "Progress Bar");
}

bool Form1::acceptSelected() const
{
    return Option1->isChecked();
}

int Form1::check1State() const
{
    // The same 0, 1 and 2 that BatchWindow::check1State reports.
    switch (Check1->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

std::string Form1::outputFolder() const
{
    return Text1->text().toStdString();
}

void Form1::setOutputFolder(const std::string& folder)
{
    Text1->setText(QString::fromStdString(folder));
}

void Form1::yield()
{
    // The service set in the constructor; by default it processes pending Qt events once.
    m_services.yield();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The close is always accepted; Form_Unload runs after.
    event->accept();
    Form_Unload();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // Only mouse moves are routed: moves on any button go to PushButton_MouseMove, and moves on
    // the window, a frame or the list header go to Form_MouseMove.
    if (event->type() == QEvent::MouseMove) {
        if (watched == PushButton1 || watched == PushButton3 || watched == PushButton4 || watched == PushButton5 ||
            watched == PushButton6 || watched == PushButton7)
            PushButton_MouseMove();
        else if (watched == this || watched == Frame1 || watched == Frame2 || watched == Frame3 ||
                 watched == ListView1->header())
            Form_MouseMove();
    }
    // The event is always passed on, so routing a move never consumes it.
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
