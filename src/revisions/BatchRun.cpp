#include "revisions/BatchRun.h"

#include "common/PathHelpers.h"
#include "revisions/BatchDocuments.h"
#include "revisions/Word1.h"

#include <string>
#include <vector>

namespace revisions {

namespace {

// The documents of the run, as listed when it starts; an entry that cannot be read is left out.
std::vector<std::string> listedPaths(BatchWindow& window, std::size_t count)
{
    std::vector<std::string> paths;
    for (std::size_t i = 1; i <= count; ++i) {
        try {
            paths.push_back(window.listText(i));
        } catch (...) {
        }
    }
    return paths;
}

// What a batch tells once, at its end, about the documents it skipped because LibreOffice or Corvanel's
// bridge to it is missing: one message for the batch, so the other documents go on unattended.
struct MissingOffice
{
    std::size_t skipped = 0;
    std::string reason;

    bool skip(const std::string& path)
    {
        std::string missing = engine::MissingOfficeFor(path);
        if (missing.empty())
            return false;
        if (skipped++ == 0)
            reason = std::move(missing);
        return true;
    }

    std::string message() const
    {
        return std::to_string(skipped) + (skipped == 1 ? " document was" : " documents were") +
               " not processed: " + reason + ".";
    }
};

// The loop over the list; the count is read once, when the loop starts.
void processList(BatchWindow& window, const BatchServices& services, app::Trap& trap)
{
    // One LibreOffice for the legacy documents of the run, ended with it.
    const engine::OfficeBatch office;
    MissingOffice missingOffice;
    std::size_t count = 0;
    if (!trap.step(110, [&] { count = window.listCount(); }))
        return;
    BatchDocuments batch(listedPaths(window, count));
    const Word1Services word1{
        services.automation, services.reporter, services.prompts, [&window] { return window.outputFolder(); },
        [&batch](engine::package::StagedFile copy, const std::string& source) { batch.commit(copy, source); }};
    for (std::size_t i = 1; i <= count; ++i) {
        std::string path;
        bool ended = false;
        // Entries removed during a yield: an entry that cannot be read is skipped, and once the list
        // is shorter than i there is nothing left to read.
        if (!trap.step(112, [&] {
                ended = window.listCount() < i;
                if (!ended)
                    path = window.listText(i);
            }))
            continue;
        if (ended)
            break;
        // Whole numbers give the exact percent rounded down; i / count * 100 in floating point can land
        // just below a whole percent (29 of 100 would show 28).
        trap.step(114, [&] { window.setProgressValue(static_cast<int>(i * 100 / count)); });
        trap.step(116, [&] { window.setProgressText("Processing: " + common::FileNameFromPath(path)); });
        trap.step(118, [&] { window.yield(); });
        trap.step(120, [&] { window.setMousePointer(kBusyPointer); });
        if (missingOffice.skip(path))
            continue;
        if (trap.test(122, [&] { return window.acceptSelected(); }))
            trap.step(124, [&] { AcceptAll(word1, path, window.check1State() != 0); });
        else
            trap.step(126, [&] { RejectAll(word1, path, window.check1State() != 0); });
    }
    if (missingOffice.skipped > 0)
        trap.step(128, [&] { services.prompts.message(missingOffice.message()); });
}

} // namespace

void PushButton7_Click(BatchWindow& window, const BatchServices& services, bool& batchRunning)
{
    if (batchRunning)
        return;
    batchRunning = true;
    app::Trap trap(services.reporter, kPushButton7Location);
    if (trap.test(104, [&] { return window.listCount() == 0; })) {
        trap.step(140, [&] { services.prompts.message("No files added."); });
    } else if (trap.test(106, [&] { return !common::FolderExists(window.outputFolder()); })) {
        trap.step(138, [&] { services.prompts.message("Folder does not exist. Please select another folder."); });
    } else if (!trap.test(108, [&] { return WarnIfWordRunning(services.automation, services.prompts); })) {
        processList(window, services, trap);
        trap.step(130, [&] { window.setMousePointer(kDefaultPointer); });
        trap.step(132, [&] { window.setProgressValue(0); });
        trap.step(134, [&] { window.setProgressText("Progress Bar"); });
        trap.step(136, [&] { services.prompts.message("Done."); });
    }
    batchRunning = false;
}

} // namespace revisions
