// Running one corpus package through the word-processor object model, as the program does.
#include "EngineRun.h"

#include "engine/WordAutomation.h"

namespace corpus {

namespace {

void RunAll(engine::WordDocument& document, bool accept)
{
    auto run = [accept](engine::RevisionSet revisions) { accept ? revisions.AcceptAll() : revisions.RejectAll(); };
    run(document.Revisions());
    auto sections = document.Sections();
    const int count = sections.count();
    for (int s = 1; s <= count; ++s) {
        for (int kind = 1; kind <= 3; ++kind) {
            run(sections.Item(s).Headers().Item(kind).Range().Revisions());
            run(sections.Item(s).Footers().Item(kind).Range().Revisions());
        }
    }
}

} // namespace

EngineRun AcceptOrRejectAll(const std::filesystem::path& input, const std::filesystem::path& output, bool accept)
{
    engine::WordApplication application;
    auto document = application.Documents().Open(input.string());
    if (document.ProtectionType() != engine::wdNoProtection) {
        try {
            document.Unprotect();
        } catch (const engine::Error&) {
            return EngineRun::PasswordProtected; // the program skips such documents
        }
    }
    RunAll(document, accept);
    document.SaveAs(output.string());
    application.Quit();
    return EngineRun::Saved;
}

} // namespace corpus
