/*
 * Appends the files picked in a file-open dialog to the document list. Each dialog call, test and
 * append runs through app::Trap under its own number. Picking nothing appends nothing.
 */
#include "doclist/FileDialogAdd.h"

#include "app/FailureTrap.h"
#include "app/Prompts.h"
#include "common/PathHelpers.h"
#include "doclist/DocumentList.h"
#include "doclist/ListServices.h"

#include <string>
#include <vector>

namespace doclist {

void PushButton3_Click(const ListServices& services)
{
    app::Trap trap(services.reporter, kPushButton3Location);
    std::vector<std::string> picked;
    trap.step(112, [&] { picked = services.prompts.openFiles(kAddFilesTitle, kAddFilesFilter); });
    if (trap.test(114, [&] { return picked.empty(); }))
        return;
    // One file is listed exactly as the dialog returned it; several are each collapsed.
    if (trap.test(118, [&] { return picked.size() == 1; })) {
        trap.step(122, [&] { services.list.append(picked.front()); });
        return;
    }
    // With several picks, each path is collapsed and appended as its own trap step. Example:
    // "/a//b.doc" becomes "/a/b.doc".
    for (const auto& path : picked)
        trap.step(140, [&] { services.list.append(common::CollapseBackslashes(path)); });
}

} // namespace doclist
