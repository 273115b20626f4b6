// The sample documents shipped beside the program: their stored list and the button that loads them.
#pragma once

#include <functional>
#include <string>

namespace app {
class SettingsStore;
}

namespace doclist {

struct ListServices;

// Location reported by the "Load Sample/Example Files" button's failure trap.
inline constexpr const char* kPushButton1Location = "in Pellucor2021/08/31.Form1.PushButton1_Click ";
// Key the stored sample list is scrambled with.
inline constexpr const char* kSampleKey = "lanterns";
// The question asked after loading the samples.
inline constexpr const char* kOpenSampleFolderQuestion =
    "Would you like this software to open the folder where these sample files are stored (so that you can "
    "view them before working with them)?";

// The sample folder: "Samples" beside the program, or share/corvanel/Samples of an installed program.
std::string SampleFolder(const std::string& programFolder);

// A "file://" address of a local path, with unsafe bytes percent-encoded.
std::string FileUrl(const std::string& path);

// Stores the full paths of the sample folder's files, joined by "|" and scrambled, under "Snapshot".
void BuildSampleList(app::SettingsStore& settings, const std::string& programFolder,
                     const std::function<void()>& yield = {});

// Appends the stored samples that exist and are not listed yet, then offers to open the sample folder.
void LoadSampleFiles(const ListServices& services);

// "Load Sample/Example Files".
void PushButton1_Click(const ListServices& services);

} // namespace doclist
