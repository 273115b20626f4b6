#include "doclist/folders/FileListing.h"

#include "doclist/folders/FileTests.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <system_error>

namespace doclist {

bool MatchesPattern(const std::string& name, const std::string& pattern)
{
    if (pattern == "*.*")
        return true;
    // File-name wildcards know only "*" and "?"; brackets and backslashes are ordinary characters.
    std::string escaped;
    for (const char c : pattern) {
        if (c == '[' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return ::fnmatch(escaped.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern)
{
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    std::vector<std::string> matching;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(prefix, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            continue;
        std::string name = it->path().filename().string();
        if (MatchesPattern(name, pattern))
            matching.push_back(std::move(name));
    }
    // The file system's own order varies; sorted names give the same list everywhere.
    std::sort(matching.begin(), matching.end());
    std::vector<std::string> names;
    names.reserve(matching.size());
    for (auto& name : matching)
        if (IsOpenableFile(prefix + name))
            names.push_back(std::move(name));
    return names;
}

} // namespace doclist
