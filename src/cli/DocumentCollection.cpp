/*
 * Expands the command line's paths into the ordered list of documents. A path that is not a folder
 * is kept as given, even one that does not exist. A folder is walked with doclist::AddFolderTree,
 * and without --ext the walk's results are filtered by IsWordDocumentName. The reporting form
 * writes the walk's problem lines to err and says when nothing was found.
 */
#include "cli/DocumentCollection.h"

#include "cli/DocumentLog.h"
#include "common/PathHelpers.h"
#include "doclist/DocumentList.h"
#include "doclist/FolderAdd.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace cli {

bool IsWordDocumentName(const std::string& name)
{
    static constexpr std::array<const char*, 8> kExtensions = {".docx", ".docm", ".dotx", ".dotm",
                                                               ".doc",  ".dot",  ".rtf",  ".odt"};
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(kExtensions.begin(), kExtensions.end(), [&](const std::string& extension) {
        // The length check keeps a bare ".docx" out, and ends_with keeps "a.dotx" from matching
        // ".dot" by accident.
        return lower.size() > extension.size() && lower.ends_with(extension);
    });
}

std::vector<std::string> CollectDocuments(const std::vector<std::string>& paths,
                                          const std::optional<std::string>& extension,
                                          const doclist::WalkServices& walkServices)
{
    std::vector<std::string> documents;
    for (const auto& path : paths) {
        // Missing paths stay in the list, so processing reports them one by one.
        if (!common::FolderExists(path)) {
            documents.push_back(path);
            continue;
        }
        std::string folder = path;
        // Trailing separators are trimmed, but a lone "/" stays.
        while (folder.size() > 1 && folder.back() == common::Separator())
            folder.pop_back();
        doclist::DocumentList found;
        // Without --ext the pattern is "*.*" and the filter below picks the Word documents.
        doclist::AddFolderTree(found, folder, "*." + extension.value_or("*"), walkServices);
        for (const auto& document : found.paths())
            if (extension || IsWordDocumentName(common::FileNameFromPath(document)))
                documents.push_back(document);
    }
    return documents;
}

std::vector<std::string> CollectDocumentsReporting(const std::vector<std::string>& paths,
                                                   const std::optional<std::string>& extension, std::ostream& err,
                                                   const std::string& verb)
{
    // An empty subject gives walk lines with no document prefix.
    DocumentLog walkLog("");
    const std::vector<std::string> documents =
        CollectDocuments(paths, extension, doclist::WalkServices{walkLog, nullptr});
    for (const auto& line : walkLog.lines())
        err << line << '\n';
    if (documents.empty())
        err << "corvanel-batch: no documents to " << verb << " in the paths given\n";
    return documents;
}

} // namespace cli
