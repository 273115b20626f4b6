// Running one corpus package through the engine, as the program does.
#include "EngineRun.h"

#include "engine/Engine.h"

namespace corpus {

EngineRun AcceptOrRejectAll(const std::filesystem::path& input, const std::filesystem::path& output, bool accept)
{
    auto document = engine::Document::open(input.string());
    if (document.protection() != engine::Protection::None) {
        try {
            document.unprotect();
        } catch (const engine::Error&) {
            return EngineRun::PasswordProtected; // the program skips such documents
        }
    }
    document.clean({.mode = accept ? engine::Mode::Accept : engine::Mode::Reject});
    document.save(output.string());
    return EngineRun::Saved;
}

} // namespace corpus
