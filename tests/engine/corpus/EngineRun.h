// Running one corpus package through the engine, as the program does.
#pragma once

#include <filesystem>

namespace corpus {

enum class EngineRun { Saved, PasswordProtected };

// Opens input, accepts or rejects every revision of the document and of every header and footer, and
// saves the result as output. A document protected with a password is left alone. Throws what the engine
// throws.
EngineRun AcceptOrRejectAll(const std::filesystem::path& input, const std::filesystem::path& output, bool accept);

} // namespace corpus
