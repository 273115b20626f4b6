// Listing the usable files of one folder that match a wildcard pattern.
#pragma once

#include <string>
#include <vector>

namespace doclist {

// True when a file name matches a wildcard pattern: "*" any run, "?" one character, letters in
// any case; "*.*" matches every name, with or without a dot.
bool MatchesPattern(const std::string& name, const std::string& pattern);

// Names (without folder) of the files in folder that match pattern and can be opened, hidden
// files included, folders excluded, sorted by name; none when the folder cannot be listed.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern);

} // namespace doclist
