/*
 * Handles two list buttons, each body run as numbered steps of a Trap built with that button's
 * location: one picks the output folder, remembers it in the settings and writes it into the box;
 * the other empties the document list.
 */
#include "doclist/OutputFolder.h"

#include "app/FailureTrap.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "doclist/DocumentList.h"
#include "doclist/ListServices.h"
#include "doclist/folders/FolderBrowse.h"

#include <string>

namespace doclist {

void PushButton4_Click(const ListServices& services)
{
    app::Trap trap(services.reporter, kPushButton4Location);
    std::string folder;
    trap.step(100, [&] {
        folder = BrowseForFolder(services.prompts, kSelectFolderPrompt,
                                 services.settings.ReadSetting(app::keys::kLastFolderDot, ""));
    });
    // Cancel gives an empty folder, so returning here leaves the remembered folder and the box as
    // they were.
    if (trap.test(102, [&] { return folder.empty(); }))
        return;
    trap.step(104, [&] { services.settings.StoreSetting(app::keys::kLastFolderDot, folder); });
    // BrowseForFolder strips trailing slashes but keeps the root as "/", so "/home/a" becomes
    // "/home/a/" while "/" goes in unchanged.
    if (trap.test(106, [&] { return folder.back() != '/'; }))
        trap.step(106, [&] { services.setOutputFolder(folder + "/"); });
    else
        trap.step(108, [&] { services.setOutputFolder(folder); });
}

void PushButton5_Click(const ListServices& services)
{
    app::Trap trap(services.reporter, kPushButton5Location);
    trap.step(100, [&] {
        if (!services.busyPointerShown())
            services.list.clear();
    });
}

} // namespace doclist
