// Listing the usable files of one folder that match a wildcard pattern.
#pragma once

#include <string>
#include <vector>

namespace doclist {

// True when a file name matches a wildcard pattern: "*" any run, "?" one character, letters in
// any case; "*.*" matches every name, with or without a dot.
bool MatchesPattern(const std::string& name, const std::string& pattern);

// Names (without folder) of the regular files in folder (or links to one) that match pattern and
// can be read, hidden files included, sorted by name; none when the folder cannot be listed. Pipes,
// sockets, devices and folders are left out by their type, without being opened.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern);

} // namespace doclist
