// Shared by the hostile-input tests: whole-file reads and writes, and one document through the engine.
#pragma once

#include <optional>
#include <string>

namespace hostile {

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// Opens input, accepts or rejects the revisions of the document and of every header and footer, and
// saves to output. Returns the engine's description when it refuses, nothing when all went through.
std::optional<std::string> ProcessOnce(const std::string& input, const std::string& output, bool accept);

// Opens a package and closes it again; throws engine::Error when it cannot be opened.
void OpenOnly(const std::string& path);

} // namespace hostile
