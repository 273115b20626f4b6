// libFuzzer target: one input is a package opened, accepted, rejected and saved by the document engine.
#include "engine/WordAutomation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path WorkFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvanel-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Every operation the batch run makes on one document, in its order; failures are expected.
void Process(engine::Automation& automation, const std::string& input, const std::string& output, bool accept)
{
    try {
        const auto application = automation.CreateApplication();
        auto document = application->Documents().Open(input);
        application->setDisplayAlerts(false);
        if (document.ProtectionType() != engine::wdNoProtection)
            document.Unprotect();
        auto frames = document.Frames();
        for (int count = frames.count(), last = count + 1; count > 0 && count < last;
             last = count, count = frames.count()) {
            auto frame = frames(1);
            auto range = frame.Range();
            if (range.Information(engine::wdWithInTable))
                range.Tables(1).Rows().setWrapAroundText(false);
            else
                frame.Delete();
        }
        auto scope = [accept](engine::RevisionSet revisions) {
            accept ? revisions.AcceptAll() : revisions.RejectAll();
        };
        scope(document.Revisions());
        auto sections = document.Sections();
        for (int s = 1, count = sections.count(); s <= count; ++s) {
            auto section = sections.Item(s);
            for (int k = 1; k <= 3; ++k) {
                try {
                    scope(section.Headers().Item(k).Range().Revisions());
                    scope(section.Footers().Item(k).Range().Revisions());
                } catch (const engine::Error&) {
                }
            }
        }
        document.setTrackRevisions(false);
        application->ActiveDocument().SaveAs(output);
        application->Quit();
    } catch (const engine::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static engine::NativeAutomation automation;
    const auto folder = WorkFolder();
    const std::string input = (folder / "input.docx").string();
    const std::string output = (folder / "output.docx").string();
    {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Process(automation, input, output, true);
    Process(automation, input, output, false);
    std::filesystem::remove(output);
    return 0;
}
