// A stand-in main window for the list's handlers: fakes for every service, and folder-tree builders.
#pragma once

#include "app/Desktop.h"
#include "doclist/DocumentList.h"
#include "doclist/ListServices.h"
#include "support/MemorySettings.h"
#include "support/RecordingDesktop.h"
#include "support/RecordingReporter.h"
#include "support/ScriptedPrompts.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace doclisttest {

using testsupport::RecordingDesktop;

struct FakeWindow
{
    doclist::DocumentList list;
    testsupport::ScriptedPrompts prompts;
    testsupport::MemorySettings settings;
    RecordingDesktop desktop;
    testsupport::RecordingReporter reporter;
    int yields = 0;
    bool busy = false;
    std::vector<bool> busyChanges;
    std::string text1 = "unchanged";
    std::string programFolder = "/nonexistent-program-folder";

    doclist::ListServices services()
    {
        return {list,
                prompts,
                settings,
                desktop,
                reporter,
                [this] { ++yields; },
                [this] { return busy; },
                [this](bool shown) {
                    busy = shown;
                    busyChanges.push_back(shown);
                },
                [this](const std::string& text) { text1 = text; },
                programFolder};
    }
};

// Creates each relative folder path under root.
inline void makeFolders(const std::filesystem::path& root, std::initializer_list<const char*> folders)
{
    for (const char* folder : folders)
        std::filesystem::create_directories(root / folder);
}

// Creates each relative file path under root (with its folders), holding a little text.
inline void makeFiles(const std::filesystem::path& root, std::initializer_list<const char*> files)
{
    for (const char* file : files) {
        const auto path = root / file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
}

} // namespace doclisttest
