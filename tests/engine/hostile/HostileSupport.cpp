/*
 * Helpers for the hostile-input tests: whole-file binary reads and writes, and a single open,
 * clean in accept or reject mode, and save, turning an engine::Error into its description.
 */
#include "engine/hostile/HostileSupport.h"

#include "engine/Engine.h"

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
    try {
        auto document = engine::Document::open(input);
        document.clean({.mode = accept ? engine::Mode::Accept : engine::Mode::Reject});
        document.save(output);
    } catch (const engine::Error& error) {
        // Only engine::Error counts as a refusal; any other exception propagates to the test.
        return error.what();
    }
    return std::nullopt;
}

void OpenOnly(const std::string& path)
{
    engine::Document::open(path);
}

} // namespace hostile
