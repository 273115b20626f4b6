// Replacing a file in one step: write beside it, flush to disk, rename over it.
#pragma once

#include <functional>
#include <string>

namespace engine::package {

// Calls write(tempPath) with a fresh file in the target's folder, then flushes it and renames it over
// target. On any failure the temporary file is removed, target is left as it was, and engine::Error is
// thrown naming target.
void ReplaceAtomically(const std::string& target, const std::function<void(const std::string&)>& write);

} // namespace engine::package
