// What the list's button and drop handlers need from the main window.
#pragma once

#include <functional>
#include <string>

namespace app {
class Desktop;
class ErrorReporter;
class Prompts;
class SettingsStore;
} // namespace app

namespace doclist {

class DocumentList;

struct ListServices
{
    DocumentList& list;
    app::Prompts& prompts;
    app::SettingsStore& settings;
    app::Desktop& desktop;
    app::ErrorReporter& reporter;
    // Lets pending window events run once; may be empty.
    std::function<void()> yield;
    // True while the window shows the busy pointer.
    std::function<bool()> busyPointerShown;
    // Shows the busy pointer (true) or the default pointer (false).
    std::function<void(bool)> showBusyPointer;
    // Sets the text of the output-folder box.
    std::function<void(const std::string&)> setOutputFolder;
    // Folder of the program file, without a trailing "/".
    std::string programFolder;
};

} // namespace doclist
