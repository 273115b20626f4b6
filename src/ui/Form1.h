// The program's main window: its controls, the handlers of their events and the state they share.
#pragma once

#include "app/KeptSettings.h"
#include "doclist/DocumentList.h"
#include "ui/ListDrag.h"

#include <QCursor>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace app {
class Desktop;
class ErrorReporter;
class Prompts;
class SettingsStore;
} // namespace app

namespace engine {
class Automation;
}

namespace ui {

class DocumentListModel;
class DocumentListView;

// What the window is built with: the user-facing services and the seams tests replace.
struct Form1Services
{
    app::Prompts& prompts;
    app::SettingsStore& settings;
    app::Desktop& desktop;
    engine::Automation& automation;
    app::ErrorReporter& reporter;
    // Folder of the program file, without a trailing separator; optional resources sit there.
    std::string appFolder;
    // Runs the pending window events once.
    std::function<void()> yield;
    // Ends the program at once; closing the window calls it (empty: the process ends).
    std::function<void()> endProgram;
    // Builds and stores the sample list; run at start-up when none is stored (empty: doclist::BuildSampleList).
    std::function<void()> buildSampleList;
    // Draws a whole number from 1 to 100 for the one-in-a-hundred visit of the maker's site.
    std::function<int()> drawOneToHundred;
    // The user's desktop folder, without a trailing separator; the empty text when unknown.
    std::function<std::string()> desktopFolder;
};

// Window pointer values.
inline constexpr int kDefaultPointer = 0;
inline constexpr int kBusyPointer = 11;
inline constexpr int kCustomPointer = 99;
// Key code of the Delete key as ListView1_KeyDown receives it.
inline constexpr int kDeleteKey = 46;

class Form1 : public QWidget
{
public:
    explicit Form1(Form1Services services, QWidget* parent = nullptr);
    ~Form1() override;

    // Controls, named as the window's design names them.
    DocumentListView* ListView1 = nullptr;
    QPushButton* PushButton3 = nullptr; // "Add Word File(s)"
    QPushButton* PushButton6 = nullptr; // "Add All Word File(s) In Folder"
    QPushButton* PushButton5 = nullptr; // "Clear List"
    QPushButton* PushButton1 = nullptr; // "Load Sample/Example Files"
    QGroupBox* Frame1 = nullptr;        // "Options"
    QRadioButton* Option1 = nullptr;    // "Accept All Changes"
    QRadioButton* Option2 = nullptr;    // "Reject All Changes"
    QGroupBox* Frame3 = nullptr;        // "Turn Off Option"
    QCheckBox* Check1 = nullptr;        // tri-state: 0 unchecked, 1 checked, 2 greyed
    QGroupBox* Frame2 = nullptr;        // "Save Results To This Folder"
    QLineEdit* Text1 = nullptr;         // output folder
    QPushButton* PushButton4 = nullptr; // "..." browse for the output folder
    QPushButton* PushButton7 = nullptr; // "Start Accepting or Rejecting"
    QProgressBar* ProgressBar1 = nullptr;

    // The documents to process; ListView1 shows it and follows every change.
    doclist::DocumentList& list() { return m_list; }

    // Set by the batch run while it works, so a second press of Start returns at once.
    bool BatchRunning = false;

    // The window's pointer: kDefaultPointer, kBusyPointer or kCustomPointer.
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);

    // Progress bar: value from 0 to 100 and the text shown inside the bar.
    void setProgress(int value, const std::string& text);
    // Progress bar back at rest: 0 and "Progress Bar".
    void resetProgress();

    // True when Option1 ("Accept All Changes") is selected.
    bool acceptSelected() const;
    // Check1's state: 0 unchecked, 1 checked, 2 greyed.
    int check1State() const;
    // The text of Text1 (the output folder).
    std::string outputFolder() const;
    // Sets Text1's text; its change handler stores it.
    void setOutputFolder(const std::string& folder);

    // The services the window was built with.
    app::Prompts& prompts() { return m_services.prompts; }
    // The store's failures are reported once and never end the program; values wait in memory.
    app::SettingsStore& settings() { return m_settings; }
    app::Desktop& desktop() { return m_services.desktop; }
    engine::Automation& automation() { return m_services.automation; }
    app::ErrorReporter& reporter() { return m_services.reporter; }
    const std::string& appFolder() const { return m_services.appFolder; }
    // Runs the pending window events once.
    void yield();

    // Start-up sequence, run while the window is hidden; false when the program must end
    // without showing the window.
    bool Form_Load();
    // Closing the window ends the program at once.
    void Form_Unload();

    // Change handlers: each stores its control's value at once.
    void Option1_Click();
    void Option2_Click();
    void Check1_Click();
    void Text1_Change();

    // Button clicks.
    void PushButton1_Click(); // load the sample files
    void PushButton3_Click(); // add files through the file dialog
    void PushButton4_Click(); // browse for the output folder
    void PushButton5_Click(); // clear the list
    void PushButton6_Click(); // add every file of a folder with a typed extension
    void PushButton7_Click(); // the batch run

    // Pointer rules: over any push button, and over the window's background or a group box.
    void PushButton_MouseMove();
    void Form_MouseMove();

    // List: removal, dragging entries to reorder them.
    void ListView1_KeyDown(int keyCode);
    void ListView1_DblClick();
    void ListView1_MouseDown();
    // An entry was clicked; row counted from 1.
    void ListView1_ItemClick(std::size_t row);
    // One mouse move: hitRow is the entry under the pointer (0 for none), screenY its screen position.
    void ListView1_MouseMove(std::size_t hitRow, int screenY);
    void ListView1_MouseUp();

    // Files and folders dragged from the desktop onto the list: true when the drop is accepted.
    bool ListView1_OLEDragOver(const std::vector<std::string>& draggedPaths);
    void ListView1_OLEDragDrop(const std::vector<std::string>& droppedPaths);

    // Drag state of the list: Dragging and DragSource.
    const ListDrag& drag() const { return *m_drag; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void connectHandlers();
    // Entry (from 1) that the list reports as selected; 0 when none.
    std::size_t selectedRow() const;
    void selectRow(std::size_t row);
    void removeSelectedEntry();

    Form1Services m_services;
    app::KeptSettings m_settings;
    doclist::DocumentList m_list;
    std::unique_ptr<ListDrag> m_drag;
    DocumentListModel* m_model = nullptr;
    int m_mousePointer = kDefaultPointer;
    // The arrow until the hand pointer file is loaded.
    QCursor m_customCursor{Qt::ArrowCursor};

    friend class Form1StartupWindow;
};

} // namespace ui
