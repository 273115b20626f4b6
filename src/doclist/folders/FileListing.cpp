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
        // Regular files only, and links that lead to one: the entry's own type (from the directory
        // entry, or lstat) and stat for a link; other kinds are never opened to find out.
        std::error_code typeError;
        const auto type = it->symlink_status(typeError).type();
        if (typeError || (type != std::filesystem::file_type::regular &&
                          (type != std::filesystem::file_type::symlink || !it->is_regular_file(typeError))))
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
