// The start-up sequence of the main window, run while the window is still hidden.
#pragma once

#include <functional>
#include <string>

namespace engine {
class Automation;
}

namespace app {

class Desktop;
class ErrorReporter;
class Prompts;
class SettingsStore;

// Location string of the start-up sequence in failure reports.
inline constexpr const char* kFormLoadLocation = "in Pellucor2021/08/31.Form1.Form_Load ";
// Header and width of the list's one column.
inline constexpr const char* kListColumnHeader = " Word File(s)";
inline constexpr int kListColumnTwips = 7000;

// The pieces of the main window that start-up sets; each may throw to report a failure.
class StartupWindow
{
public:
    virtual ~StartupWindow() = default;

    // Window, option buttons, check boxes, group boxes and labels take the button-face colour.
    virtual void useButtonFaceBackground() = 0;
    // Loads the skin file and applies it to the window.
    virtual void applySkinFile(const std::string& path) = 0;
    // Makes the image in path the window's custom pointer.
    virtual void setCustomPointerImage(const std::string& path) = 0;
    virtual void setCaption(const std::string& caption) = 0;
    virtual void setProgramIcon() = 0;
    virtual void addListColumn(const std::string& header) = 0;
    virtual void setListColumnWidth(int twips) = 0;
    // Selecting, setting the state and setting the text run the controls' change handlers.
    virtual void selectOption1() = 0;
    virtual void selectOption2() = 0;
    virtual void setCheck1State(int state) = 0;
    virtual void setText1(const std::string& text) = 0;
};

// Everything else start-up reaches.
struct StartupServices
{
    SettingsStore& settings;
    Prompts& prompts;
    Desktop& desktop;
    engine::Automation& automation;
    ErrorReporter& reporter;
    // Folder of the program file, without a trailing separator.
    std::string appFolder;
    // Builds and stores the sample list.
    std::function<void()> buildSampleList;
    // A whole number from 1 to 100.
    std::function<int()> drawOneToHundred;
    // The user's desktop folder; the empty text when unknown.
    std::function<std::string()> desktopFolder;
};

// Applies the optional skin "x/o.cjs" beside the program.
void ApplySkin(StartupWindow& window, const std::string& appFolder);
// Opens the maker's web site when the draw gives 7.
void MaybeOpenMakerSite(SettingsStore& settings, Desktop& desktop, const std::function<int()>& drawOneToHundred);
// Derives the short title and makes it the default title of message boxes.
void SetShortTitle(Prompts& prompts);

// Runs the whole sequence with failures reported and skipped; false when the program must end
// before the window is shown.
bool RunStartup(StartupWindow& window, const StartupServices& services);

} // namespace app
