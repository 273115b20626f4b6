// Main window start-up, closing, the change handlers that store the user's choices, and the pointer.
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "app/StartupSequence.h"
#include "ui/CursorFile.h"
#include "ui/DocumentListModel.h"
#include "ui/DocumentListView.h"
#include "ui/Form1.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>

#include <stdexcept>

namespace ui {

namespace {

// Reads the whole file as bytes. A file that cannot be opened throws runtime_error with the path
// and Qt's error text, so the calling step fails instead of applying nothing.
QByteArray ReadWholeFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("File not found: " + path + " (" + file.errorString().toStdString() + ")");
    return file.readAll();
}

} // namespace

// The window pieces the start-up sequence sets.
class Form1StartupWindow : public app::StartupWindow
{
public:
    explicit Form1StartupWindow(Form1& form) : m_form(form) {}

    // Gives the window, its group boxes, both radio buttons and the check box the system button
    // face as background. The other controls keep their own palettes.
    void useButtonFaceBackground() override
    {
        const QColor face = QGuiApplication::palette().color(QPalette::Button);
        QWidget* const controls[] = {&m_form,       m_form.Option1, m_form.Option2, m_form.Check1,
                                     m_form.Frame1, m_form.Frame2,  m_form.Frame3};
        for (QWidget* control : controls) {
            QPalette palette = control->palette();
            palette.setColor(QPalette::Window, face);
            control->setPalette(palette);
        }
    }
    void applySkinFile(const std::string& path) override
    {
        m_form.setStyleSheet(QString::fromUtf8(ReadWholeFile(path)));
    }
    // The bytes are tried as an ICO first, then in any format Qt recognises. A file neither way
    // reads throws.
    void setCustomPointerImage(const std::string& path) override
    {
        const QByteArray bytes = ReadWholeFile(path);
        QPixmap image;
        if (!image.loadFromData(bytes, "ICO") && !image.loadFromData(bytes))
            throw std::runtime_error("Invalid picture: " + path);
        const auto hotspot = CursorHotspot(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        // With a hotspot read from the file bytes, the pointer's active point sits there; without
        // one, QCursor's default point is used.
        m_form.m_customCursor = hotspot ? QCursor(image, hotspot->x, hotspot->y) : QCursor(image);
        // If the custom pointer is already showing, setting it again swaps in the new image at
        // once.
        if (m_form.m_mousePointer == kCustomPointer)
            m_form.setMousePointer(kCustomPointer);
    }
    void setCaption(const std::string& caption) override { m_form.setWindowTitle(QString::fromStdString(caption)); }
    void setProgramIcon() override { m_form.setWindowIcon(QIcon(QStringLiteral(":/corvanel/corvanel.png"))); }
    void addListColumn(const std::string& header) override
    {
        m_form.m_model->addColumn(QString::fromStdString(header));
    }
    // Width arrives in twips and is rounded to pixels; for example, 1500 twips give (1500 + 7) /
    // 15 = 100 pixels.
    void setListColumnWidth(int twips) override { m_form.ListView1->header()->resizeSection(0, Pixels(twips)); }
    void selectOption1() override { m_form.Option1->setChecked(true); }
    void selectOption2() override { m_form.Option2->setChecked(true); }
    void setCheck1State(int state) override
    {
        // The state indexes this table directly, so it must be 0, 1 or 2: 2 becomes the greyed,
        // partially checked state.
        static const Qt::CheckState kStates[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
        m_form.Check1->setCheckState(kStates[state]);
    }
    void setText1(const std::string& text) override { m_form.setOutputFolder(text); }

private:
    Form1& m_form;
};

// The adapter lets the start-up sequence set controls, and its result decides whether the window
// is shown. Settings go in through the kept store, not the raw one, so store failures during
// start-up follow the report-once rule.
bool Form1::Form_Load()
{
    Form1StartupWindow window(*this);
    const app::StartupServices services{settings(),
                                        m_services.prompts,
                                        m_services.desktop,
                                        m_services.automation,
                                        m_services.reporter,
                                        m_services.appFolder,
                                        m_services.buildSampleList,
                                        m_services.drawOneToHundred,
                                        m_services.desktopFolder};
    return app::RunStartup(window, services);
}

void Form1::Form_Unload()
{
    // Nothing is saved here, since each choice was already stored by its change handler.
    m_services.endProgram();
}

void Form1::Option1_Click()
{
    // The option is kept as text, "1" or "2". Check1 is kept as its state number, for example "2"
    // when greyed.
    settings().StoreSetting(app::keys::kOption, "1");
}

void Form1::Option2_Click()
{
    settings().StoreSetting(app::keys::kOption, "2");
}

void Form1::Check1_Click()
{
    settings().StoreSetting(app::keys::kCheck1, std::to_string(check1State()));
}

void Form1::Text1_Change()
{
    settings().StoreSetting(app::keys::kText1, outputFolder());
}

// The pointer is set on Text1 as well as on the window, because the line edit has a cursor of its
// own and would otherwise keep the I-beam while busy or custom.
void Form1::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    switch (pointer) {
    case kBusyPointer:
        setCursor(Qt::WaitCursor);
        Text1->setCursor(Qt::WaitCursor);
        break;
    case kCustomPointer:
        setCursor(m_customCursor);
        Text1->setCursor(m_customCursor);
        break;
    default:
        // The text box shows its own I-beam only while the window shows no pointer of its own.
        unsetCursor();
        Text1->setCursor(Qt::IBeamCursor);
        break;
    }
}

// While busy, the wait pointer stays wherever the mouse goes. Otherwise buttons get the custom
// pointer and the background gets the default one.
void Form1::PushButton_MouseMove()
{
    if (m_mousePointer != kBusyPointer)
        setMousePointer(kCustomPointer);
}

void Form1::Form_MouseMove()
{
    if (m_mousePointer != kBusyPointer)
        setMousePointer(kDefaultPointer);
}

} // namespace ui
