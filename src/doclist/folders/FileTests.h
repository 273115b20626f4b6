// Tests on single files and folder names that decide what a folder walk or listing takes.
#pragma once

#include <string>
#include <string_view>

namespace doclist {

// True for an existing regular file, or a link to one, that the user may read; decided without
// opening it. Never throws.
bool IsOpenableFile(const std::string& path);

// True when a name holds a control character, "?", a code from 127 to 159, or is not valid UTF-8.
bool HasUnsafeCharacter(std::string_view name);

// True for a hidden name (it starts with "."); such files count as hidden archive files.
bool IsHiddenName(std::string_view name);

// True for the folders a walk leaves out with their contents: trash folders and "lost+found".
bool IsHiddenSystemFolder(const std::string& folder);

// True for the file system's root folder.
bool IsRootFolder(const std::string& folder);

} // namespace doclist
