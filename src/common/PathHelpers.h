// Path and file helpers shared by list filling and revision processing.
#pragma once

#include <string>
#include <string_view>

namespace common {

// How a path text is split: Windows paths know only "\", POSIX paths only "/".
enum class PathStyle { Windows, Posix };

// The style of the machine the program runs on.
inline constexpr PathStyle kNativeStyle = PathStyle::Posix;

// The one separator of a path style.
constexpr char Separator(PathStyle style = kNativeStyle)
{
    return style == PathStyle::Windows ? '\\' : '/';
}

// Everything after the last separator; the whole text when there is none.
std::string FileNameFromPath(std::string_view path, PathStyle style = kNativeStyle);

// True exactly for an existing folder (a trailing separator is allowed); never throws.
bool FolderExists(const std::string& path);

// True when the last-change time of the file or folder at path can be read; never throws.
bool PathExists(const std::string& path);

// Collapses doubled separators in one left-to-right pass. A leading run of separators
// becomes "\\" in Windows style (keeps a network prefix) and "/" in POSIX style.
std::string CollapseBackslashes(std::string_view path, PathStyle style = kNativeStyle);

// folder + separator + name, collapsed: how every folder-and-name path is built.
std::string JoinPath(std::string_view folder, std::string_view name, PathStyle style = kNativeStyle);

// Where the program's optional resources (samples, skin, pointers) sit: programFolder when it holds a
// "Samples" folder or no installed share/corvanel exists beside it, else <prefix>/share/corvanel.
std::string ResourceFolder(const std::string& programFolder);

} // namespace common
