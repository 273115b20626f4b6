/*
 * Processes one document at a time through a fresh word-processor application, with every step run
 * under a trap that reports a failing step by its number and lets the following steps go on. The
 * order is: create the application, open the document and turn alerts off, then check protection.
 * A document that passes loses its frames, has its revisions handled in the body and in each
 * section's headers and footers, gets the removals asked for and optionally loses tracking. It is
 * then staged at its output path and handed on or committed. The application is quit last,
 * whatever happened before.
 */
#include "revisions/Word1.h"

#include "common/PathHelpers.h"

#include <memory>
#include <utility>

namespace revisions {

namespace {

constexpr int kHeaderFooterKinds = 3; // primary, first page, even pages

// The set is taken by value, and each call fetches it anew from a document, header or footer
// range.
void handleRevisions(Mode mode, engine::RevisionSet revisions)
{
    if (mode == Mode::Accept)
        revisions.AcceptAll();
    else
        revisions.RejectAll();
}

// What a step meets when the application or the document it needs was never obtained.
[[noreturn]] void throwMissing(const char* what, const std::string& path)
{
    // The message carries the path, for example "a.docx: no open document to work with", so the
    // trap's report names the document.
    throw engine::Error(path + ": no " + what + " to work with");
}

} // namespace

// Later steps reach the application and document only through requireApplication and
// requireDocument, so a failed create or open turns each later step into a reported failure
// instead of a null dereference.
bool ProcessDocument(Mode mode, const Word1Services& services, const std::string& path, bool turnOffTracking,
                     Removals removals)
{
    // The report location follows the mode, so a failure names the accept or the reject procedure.
    app::Trap trap(services.reporter, mode == Mode::Accept ? kAcceptAllLocation : kRejectAllLocation);
    // Empty until steps 100 and 102 succeed.
    std::unique_ptr<engine::WordApplication> application;
    std::optional<engine::WordDocument> document;
    const auto requireApplication = [&]() -> engine::WordApplication& {
        if (!application)
            throwMissing("word-processor application", path);
        return *application;
    };
    const auto requireDocument = [&]() -> engine::WordDocument& {
        if (!document)
            throwMissing("open document", path);
        return *document;
    };
    // Stays false unless the document passes the protection check, every requested removal
    // succeeds and step 142 completes.
    bool saved = false;

    trap.step(100, [&] { application = services.automation.CreateApplication(); });
    trap.step(102, [&] { document = requireApplication().Documents().Open(path); });
    trap.step(104, [&] { requireApplication().setDisplayAlerts(false); });
    // The optional itself is passed, so a document that never opened counts as protected and its
    // processing is skipped.
    if (!trap.test(106, [&] { return IsDocumentProtected(document, services.prompts); })) {
        trap.step(108, [&] { RemoveFrames(requireDocument()); });
        trap.step(110, [&] { handleRevisions(mode, requireDocument().Revisions()); });
        int sectionCount = 0;
        // If reading the count fails, sectionCount stays 0 and the section loop does nothing.
        trap.step(112, [&] { sectionCount = requireDocument().Sections().count(); });
        for (int s = 1; s <= sectionCount; ++s) {
            // Kind k reports under entry k - 1, so a failing header of kind 2 reports as step 118
            // and the matching footer as step 128.
            constexpr int kHeaderLines[kHeaderFooterKinds] = {116, 118, 120};
            constexpr int kFooterLines[kHeaderFooterKinds] = {126, 128, 130};
            for (int k = 1; k <= kHeaderFooterKinds; ++k)
                trap.step(kHeaderLines[k - 1], [&] {
                    // The section, header and range are fetched again inside each step, so one
                    // failing kind does not keep the others from running.
                    handleRevisions(mode, requireDocument().Sections().Item(s).Headers().Item(k).Range().Revisions());
                });
            for (int k = 1; k <= kHeaderFooterKinds; ++k)
                trap.step(kFooterLines[k - 1], [&] {
                    handleRevisions(mode, requireDocument().Sections().Item(s).Footers().Item(k).Range().Revisions());
                });
        }
        // The step is written first in each && so it always runs, even after an earlier removal
        // failed; any failure leaves removed false.
        bool removed = true;
        if (removals.comments)
            removed = trap.step(132, [&] { requireDocument().DeleteAllComments(); }) && removed;
        if (removals.personalInformation)
            removed = trap.step(134, [&] { requireDocument().RemovePersonalInformation(); }) && removed;
        // A failure here is reported but does not keep the document from being saved.
        if (turnOffTracking)
            trap.step(136, [&] { requireDocument().setTrackRevisions(false); });
        std::string outputPath;
        trap.step(138, [&] { outputPath = OutputPathFor(services.outputFolder(), path); });
        // With removed false, && skips step 142, so a document with a failed removal is never
        // staged.
        saved = removed && trap.step(142, [&] {
            // The copy is staged from the application's active document and moved on with the
            // source path, so the receiver knows which list entry it belongs to.
            auto copy = requireApplication().ActiveDocument().StageSaveAs(outputPath);
            if (services.takeCopy)
                services.takeCopy(std::move(copy), path);
            else
                copy.commit();
        });
    }
    // Runs on every path, protected or not; with no application the step throws and is reported.
    trap.step(144, [&] { requireApplication().Quit(); });
    return saved;
}

// The folder is joined with just the file name of path, so documents from different folders that
// share a name map to the same output path.
std::string OutputPathFor(const std::string& outputFolder, const std::string& path)
{
    return common::JoinPath(outputFolder, common::FileNameFromPath(path));
}

// No removals: Removals keeps its default, with both flags false.
bool AcceptAll(const Word1Services& services, const std::string& path, bool turnOffTracking)
{
    return ProcessDocument(Mode::Accept, services, path, turnOffTracking);
}

bool RejectAll(const Word1Services& services, const std::string& path, bool turnOffTracking)
{
    return ProcessDocument(Mode::Reject, services, path, turnOffTracking);
}

void RemoveFrames(engine::WordDocument& document)
{
    // Always takes frame 1, since deleting a frame shifts the rest of the collection down.
    int count = document.Frames().count();
    while (count > 0) {
        engine::WordFrame frame = document.Frames()(1);
        engine::WordRange range = frame.Range();
        if (range.Information(engine::wdWithInTable))
            range.Tables(1).Rows().setWrapAroundText(false);
        else
            frame.Delete();
        // A pass that leaves the count where it was would repeat forever on the same frame.
        const int remaining = document.Frames().count();
        // A frame in a table is not deleted, only its table's wrapping is changed; if the count
        // stays, say at 3, the loop ends and leaves that frame and any after it.
        if (remaining >= count)
            return;
        count = remaining;
    }
}

bool IsDocumentProtected(std::optional<engine::WordDocument>& document, app::Prompts& prompts)
{
    // Each step ignores its own failure and goes on, so nothing escapes to the caller.
    try {
        // Starts true, so the document still gets its unprotect attempt when its protection cannot
        // be read.
        bool protectedNow = true; // an unreadable protection still gets its unprotect attempt
        try {
            // value() throws on an empty optional; the catch below takes that too.
            protectedNow = document.value().ProtectionType() != engine::wdNoProtection;
        } catch (...) {
        }
        if (protectedNow)
            document.value().Unprotect();
    } catch (...) {
    }
    try {
        // Protection is read again after the unprotect; only a confirmed no-protection lets the
        // document through, and a failed read falls through to true.
        if (document.value().ProtectionType() == engine::wdNoProtection)
            return false;
    } catch (...) {
    }
    try {
        // If the name cannot be read, no message is shown, but the document is still skipped.
        const std::string name = document.value().name();
        prompts.message(name + " is protected. \r\n\r\nPlease remove read-only protection");
    } catch (...) {
    }
    return true;
}

bool IsWordRunning(engine::Automation& automation)
{
    try {
        const auto name = automation.RunningApplicationName();
        // No name reported counts as not running.
        return name && *name == "Microsoft Word";
    } catch (...) {
        return false;
    }
}

bool WarnIfWordRunning(engine::Automation& automation, app::Prompts& prompts)
{
    if (!IsWordRunning(automation))
        return false;
    const bool proceed = prompts.askYesNo("Word may be open. It is recommended that you close Word first. Use "
                                          "Ctrl+Alt+Del > Task Manager > WINWORD.EXE if necessary.\r\n\r\n"
                                          "Would you like to proceed anyway?",
                                          prompts.defaultTitle(), true);
    // Answering Yes returns false, so the run goes on; answering No returns true and stops it.
    return !proceed;
}

} // namespace revisions
