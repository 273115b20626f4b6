// Per-document revision processing and the checks around it: one word-processor application per document.
#pragma once

#include "app/FailureTrap.h"
#include "app/Prompts.h"
#include "engine/WordAutomation.h"
#include "engine/package/AtomicFile.h"

#include <functional>
#include <optional>
#include <string>

namespace revisions {

// What is done with every tracked change of a document.
enum class Mode { Accept, Reject };

// Location strings of the two per-document procedures.
inline constexpr const char* kAcceptAllLocation = "in Pellucor2021/08/31.Word1.AcceptAll ";
inline constexpr const char* kRejectAllLocation = "in Pellucor2021/08/31.Word1.RejectAll ";

// What one document's processing talks to. Each call creates its own application, so calls that
// share nothing else may run on different threads.
struct Word1Services
{
    engine::Automation& automation;
    // Receives the report of every failing step.
    app::ErrorReporter& reporter;
    // Shows the protected-document message.
    app::Prompts& prompts;
    // The output folder, read when the output path is built.
    std::function<std::string()> outputFolder;
    // Takes the finished copy of the document at source: commits it through the batch's guard, or keeps it
    // to commit later (the command line commits in list order). Unset commits it straight away.
    std::function<void(engine::package::StagedFile copy, const std::string& source)> takeCopy;
};

// What is taken out of a document besides its tracked changes, after them.
struct Removals
{
    bool comments = false;
    bool personalInformation = false;
};

// Where the copy of the document at path goes: its file name in the output folder.
std::string OutputPathFor(const std::string& outputFolder, const std::string& path);

// Accepts every tracked change of the document at path and saves it under its own name in the output
// folder; failures are reported and the call always returns. True when the document was saved.
bool AcceptAll(const Word1Services& services, const std::string& path, bool turnOffTracking);
// The same, rejecting every tracked change.
bool RejectAll(const Word1Services& services, const std::string& path, bool turnOffTracking);
// AcceptAll or RejectAll by mode, with the removals asked for; a document a removal failed on is not saved,
// as its copy would not be safe to send.
bool ProcessDocument(Mode mode, const Word1Services& services, const std::string& path, bool turnOffTracking,
                     Removals removals = {});

// Takes every frame out of the document; a frame inside a table turns the table's wrapping off.
// Ends when a pass does not lower the frame count. Failures propagate to the caller.
void RemoveFrames(engine::WordDocument& document);

// True when the document must be skipped: still protected after an unprotect without password (the
// user is told), or no document at all (nothing is shown). Never throws.
bool IsDocumentProtected(std::optional<engine::WordDocument>& document, app::Prompts& prompts);

// True when a word processor reporting the name "Microsoft Word" already runs; false on any failure.
bool IsWordRunning(engine::Automation& automation);

// True when the run must stop: Word runs and the user answered No to the warning.
bool WarnIfWordRunning(engine::Automation& automation, app::Prompts& prompts);

} // namespace revisions
