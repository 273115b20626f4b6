#include "doclist/folders/FileTests.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace doclist {

bool IsOpenableFile(const std::string& path)
{
    if (path.empty())
        return false;
    // Judged by stat, which follows links, and never by opening: opening a named pipe can wake a
    // writer waiting on it, and opening a device can rewind a tape or reset a serial line.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

namespace {

// Decodes the code point starting at text[i] and advances i; -1 for an invalid sequence.
long decodeUtf8(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    long code = 0;
    long smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
        smallest = 0x10000;
    } else {
        return -1;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size())
            return -1;
        const auto next = static_cast<unsigned char>(text[i++]);
        if ((next & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (next & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < smallest || code > 0x10FFFF || surrogate)
        return -1;
    return code;
}

// The folder's own name: the text after the last separator, trailing separators ignored.
std::string lastComponent(const std::string& folder)
{
    const auto end = folder.find_last_not_of('/');
    if (end == std::string::npos)
        return {};
    const auto slash = folder.rfind('/', end);
    const auto start = slash == std::string::npos ? 0 : slash + 1;
    return folder.substr(start, end + 1 - start);
}

bool isNumberedTrash(const std::string& name)
{
    constexpr std::string_view prefix = ".Trash-";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// The user's own trash folder: $XDG_DATA_HOME/Trash, by default ~/.local/share/Trash.
std::filesystem::path userTrashFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return std::filesystem::path(dataHome) / "Trash";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home) / ".local/share/Trash";
    return {};
}

} // namespace

bool HasUnsafeCharacter(std::string_view name)
{
    for (std::size_t i = 0; i < name.size();) {
        const long code = decodeUtf8(name, i);
        if (code < 32 || code == '?' || (code >= 127 && code <= 159))
            return true;
    }
    return false;
}

bool IsHiddenName(std::string_view name)
{
    return !name.empty() && name.front() == '.';
}

bool IsHiddenSystemFolder(const std::string& folder)
{
    const std::string name = lastComponent(folder);
    if (name == "lost+found" || name == ".Trash" || isNumberedTrash(name))
        return true;
    if (name != "Trash")
        return false;
    const auto trash = userTrashFolder();
    std::error_code error;
    return !trash.empty() && std::filesystem::equivalent(folder, trash, error);
}

bool IsRootFolder(const std::string& folder)
{
    return !folder.empty() && folder.find_first_not_of('/') == std::string::npos;
}

} // namespace doclist
