// Turning the command line's files and folders into the ordered list of documents to process.
#pragma once

#include "doclist/folders/FolderWalk.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// True for the extensions a folder contributes when no extension is asked for (any letter case).
bool IsWordDocumentName(const std::string& name);

// Files as given, folders walked as the list's "Add All" button walks them (pattern "*." + extension,
// or every Word document without an extension), in the order of the arguments and the walk.
std::vector<std::string> CollectDocuments(const std::vector<std::string>& paths,
                                          const std::optional<std::string>& extension,
                                          const doclist::WalkServices& walkServices);

// CollectDocuments with the walk's problems reported on err, one line each; when it finds no document, err
// says there is none to verb.
std::vector<std::string> CollectDocumentsReporting(const std::vector<std::string>& paths,
                                                   const std::optional<std::string>& extension, std::ostream& err,
                                                   const std::string& verb);

} // namespace cli
