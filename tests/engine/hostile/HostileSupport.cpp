#include "engine/hostile/HostileSupport.h"

#include "engine/WordAutomation.h"

#include <fstream>
#include <iterator>

namespace hostile {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<std::string> ProcessOnce(const std::string& input, const std::string& output, bool accept)
{
    engine::WordApplication application;
    try {
        auto document = application.Documents().Open(input);
        auto handle = [accept](engine::RevisionSet revisions) {
            accept ? revisions.AcceptAll() : revisions.RejectAll();
        };
        handle(document.Revisions());
        auto sections = document.Sections();
        for (int s = 1; s <= sections.count(); ++s)
            for (int k = 1; k <= 3; ++k) {
                handle(sections.Item(s).Headers().Item(k).Range().Revisions());
                handle(sections.Item(s).Footers().Item(k).Range().Revisions());
            }
        document.SaveAs(output);
    } catch (const engine::Error& error) {
        application.Quit();
        return error.what();
    }
    application.Quit();
    return std::nullopt;
}

void OpenOnly(const std::string& path)
{
    engine::WordApplication application;
    application.Documents().Open(path);
    application.Quit();
}

} // namespace hostile
