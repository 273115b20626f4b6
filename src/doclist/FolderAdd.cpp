/*
 * Adds the files of a folder tree to the document list. The button handler asks for an extension
 * and a folder, stores both in the settings, passes the folder list to GetSubDirectories2016, and
 * then appends the matching files through AppendFolderFiles. AddFolderTree does the same for a
 * dropped folder, with no prompts and no trap. Every folder entry carries one trailing character
 * that AppendFolderFiles removes before listing.
 */
#include "doclist/FolderAdd.h"

#include "app/FailureTrap.h"
#include "app/Prompts.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "common/PathHelpers.h"
#include "doclist/DocumentList.h"
#include "doclist/ListServices.h"
#include "doclist/folders/FileListing.h"
#include "doclist/folders/FileTests.h"
#include "doclist/folders/FolderBrowse.h"

namespace doclist {

namespace {

constexpr const char* kExtensionPrompt =
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)";

// Without a trap the body runs directly, so a failure goes to the caller. On the drop path,
// OLEDragDrop catches it.
template <class Body> void runStep(app::Trap* trap, int line, Body&& body)
{
    if (trap)
        trap->step(line, std::forward<Body>(body));
    else
        body();
}

} // namespace

void AppendFolderFiles(DocumentList& list, const std::vector<std::string>& folders, const std::string& pattern,
                       app::Trap* trap)
{
    for (const auto& entry : folders) {
        std::string folder = entry;
        std::vector<std::string> names;
        // Removes the trailing "/" that both callers append to each folder entry.
        runStep(trap, 120, [&] { folder.pop_back(); });
        runStep(trap, 122, [&] { names = ListFiles(folder, pattern); });
        for (const auto& name : names) {
            runStep(trap, 132, [&] {
                // Names starting with '~' are skipped before any file test.
                if (name.front() == '~')
                    return;
                const std::string path = common::JoinPath(folder, name);
                // Hidden files count as hidden archive files, which folder adds leave out.
                if (IsOpenableFile(path) && !IsHiddenName(name))
                    list.append(path);
            });
        }
    }
}

void AddFolderTree(DocumentList& list, const std::string& folder, const std::string& pattern,
                   const WalkServices& walkServices)
{
    // The "/" matches the pop_back in AppendFolderFiles.
    std::vector<std::string> folders{folder + "/"};
    GetSubDirectories2016(folders, true, walkServices);
    // nullptr means no trap, so runStep calls each body directly.
    AppendFolderFiles(list, folders, pattern, nullptr);
}

void PushButton6_Click(const ListServices& services)
{
    app::Trap trap(services.reporter, kPushButton6Location);
    std::string extension;
    trap.step(100, [&] {
        extension = services.prompts.inputBox(kExtensionPrompt, services.prompts.defaultTitle(),
                                              services.settings.ReadSetting(app::keys::kExtension, "doc"));
        // An empty answer is not stored, so the last extension stays as the default next time.
        if (!extension.empty())
            services.settings.StoreSetting(app::keys::kExtension, extension);
    });
    if (trap.test(102, [&] { return extension.empty(); }))
        return;
    std::string folder;
    trap.step(104, [&] {
        folder = BrowseForFolder(services.prompts, kSelectFolderPrompt,
                                 services.settings.ReadSetting(app::keys::kLastFolder, ""));
    });
    if (trap.test(106, [&] { return folder.empty(); }))
        return;
    trap.step(334, [&] { services.settings.StoreSetting(app::keys::kLastFolder, folder); });
    trap.step(112, [&] { services.showBusyPointer(true); });
    std::vector<std::string> folders;
    trap.step(114, [&] { folders.push_back(folder + "/"); });
    trap.step(116, [&] { GetSubDirectories2016(folders, true, WalkServices{services.reporter, services.yield}); });
    // Example: "doc" gives the pattern "*.doc". The busy pointer is shown only after a folder was
    // chosen, and step 136 turns it off again.
    AppendFolderFiles(services.list, folders, "*." + extension, &trap);
    trap.step(136, [&] { services.showBusyPointer(false); });
}

} // namespace doclist
