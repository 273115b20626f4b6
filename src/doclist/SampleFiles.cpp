/*
 * Keeps a scrambled list of the shipped sample documents in the settings store and loads it back
 * into the document list. BuildSampleList joins the full paths of the sample folder's files with
 * "|", scrambles them with kSampleKey and stores the result under the snapshot key.
 * LoadSampleFiles reads that entry and unscrambles it with the same key, so the two must agree on
 * the key. It then appends paths and offers the folder through FileUrl; the button runs it as one
 * trap step.
 */
#include "doclist/SampleFiles.h"

#include "app/Desktop.h"
#include "app/FailureTrap.h"
#include "app/Prompts.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "common/PathHelpers.h"
#include "doclist/DocumentList.h"
#include "doclist/ListServices.h"
#include "doclist/Scramble.h"
#include "doclist/folders/FileListing.h"

#include <filesystem>
#include <system_error>

namespace doclist {

std::string SampleFolder(const std::string& programFolder)
{
    return common::JoinPath(common::ResourceFolder(programFolder), "Samples");
}

std::string FileUrl(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : path) {
        // Casting to unsigned char makes bytes above 127 compare and shift as 128 to 255 rather
        // than as negative values.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || std::string_view("/-._~").find(c) != std::string_view::npos;
        if (plain) {
            url += c;
        } else {
            url += '%';
            // High nibble first, then low: a space (0x20) becomes "%20", and each byte of a
            // multi-byte UTF-8 character is encoded on its own.
            url += kHex[byte >> 4];
            url += kHex[byte & 0x0F];
        }
    }
    return url;
}

void BuildSampleList(app::SettingsStore& settings, const std::string& programFolder, const std::function<void()>& yield)
{
    const std::string folder = SampleFolder(programFolder);
    std::string joined;
    for (const auto& name : ListFiles(folder, "*.*")) {
        // A bar goes only between paths, so two files give "path1|path2" with none at either end.
        if (!joined.empty())
            joined += '|';
        joined += common::JoinPath(folder, name);
    }
    settings.StoreSetting(app::keys::kSnapshot, ScrambleText(joined, kSampleKey, yield));
}

void LoadSampleFiles(const ListServices& services)
{
    // With nothing stored, the default text is unscrambled like a stored list; its result enters
    // the list only if it names an existing path.
    const std::string stored = services.settings.ReadSetting(app::keys::kSnapshot, "False");
    const std::string paths = UnscrambleText(stored, kSampleKey, services.yield);
    if (!paths.empty()) {
        std::size_t start = 0;
        while (true) {
            const auto bar = paths.find('|', start);
            // The last part has no bar after it, so npos takes the rest: "x|y" gives "x", then "y"
            // and the loop ends.
            const std::string part = paths.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            // The contains check keeps a second press of the button from listing a sample twice.
            if (common::PathExists(part) && !services.list.contains(part))
                services.list.append(part);
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
    }
    // The question is asked even when no path was appended.
    if (services.prompts.askYesNo(kOpenSampleFolderQuestion, services.prompts.defaultTitle(), true))
        services.desktop.openUrl(FileUrl(SampleFolder(services.programFolder) + "/"));
}

void PushButton1_Click(const ListServices& services)
{
    app::Trap trap(services.reporter, kPushButton1Location);
    trap.step(100, [&] { LoadSampleFiles(services); });
}

} // namespace doclist
