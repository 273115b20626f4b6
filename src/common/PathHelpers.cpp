/*
 * Helpers for path text in Windows or POSIX style, plus filesystem checks that report any error as
 * false instead of throwing. JoinPath builds every folder-and-name path through
 * CollapseBackslashes. ResourceFolder combines JoinPath and FolderExists to choose between the
 * program folder and an installed share folder.
 */
#include "common/PathHelpers.h"

#include <filesystem>
#include <system_error>

namespace common {

std::string FileNameFromPath(std::string_view path, PathStyle style)
{
    // Example: "a/b.docx" gives "b.docx". A trailing separator gives an empty string.
    const auto last = path.rfind(Separator(style));
    if (last == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(last + 1));
}

bool FolderExists(const std::string& path)
{
    if (path.empty())
        return false;
    // The error_code overload turns filesystem errors into false instead of an exception.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool PathExists(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    // Existence is taken from whether reading the time succeeds. The time itself is discarded.
    [[maybe_unused]] const auto changed = std::filesystem::last_write_time(path, error);
    return !error;
}

namespace {

// Replaces each non-overlapping pair of separators by one, left to right.
void appendCollapsed(std::string& out, std::string_view rest, char separator)
{
    for (std::size_t i = 0; i < rest.size(); ++i) {
        out += rest[i];
        // Skipping i consumes the second separator of a pair. Example: "a///b" becomes "a//b",
        // because the third separator starts a new pair that has no partner.
        if (rest[i] == separator && i + 1 < rest.size() && rest[i + 1] == separator)
            ++i;
    }
}

} // namespace

std::string CollapseBackslashes(std::string_view path, PathStyle style)
{
    const char separator = Separator(style);
    std::string out;
    out.reserve(path.size() + 1);
    // An empty or relative path only has its pairs collapsed.
    if (path.empty() || path.front() != separator) {
        appendCollapsed(out, path, separator);
        return out;
    }
    // The whole leading run is replaced, whatever its length. Example: "///x//y" in POSIX style
    // gives "/x/y". A path made only of separators gives just the prefix.
    const auto firstAfterRun = path.find_first_not_of(separator);
    out.assign(style == PathStyle::Windows ? 2 : 1, separator);
    if (firstAfterRun != std::string_view::npos)
        appendCollapsed(out, path.substr(firstAfterRun), separator);
    return out;
}

std::string JoinPath(std::string_view folder, std::string_view name, PathStyle style)
{
    std::string joined(folder);
    joined += Separator(style);
    joined += name;
    // Example: JoinPath("/docs/", "a.docx") first makes "/docs//a.docx", and collapsing turns it
    // into "/docs/a.docx".
    return CollapseBackslashes(joined, style);
}

std::string ResourceFolder(const std::string& programFolder)
{
    // A program run from its build folder has its resources beside it; an installed one keeps them in
    // the data folder of its prefix (<prefix>/bin/.. /share/corvanel).
    const std::string installed =
        (std::filesystem::path(programFolder) / ".." / "share" / "corvanel").lexically_normal().string();
    // A Samples folder beside the program wins. A missing installed folder also falls back to
    // programFolder.
    if (FolderExists(JoinPath(programFolder, "Samples")) || !FolderExists(installed))
        return programFolder;
    return installed;
}

} // namespace common
