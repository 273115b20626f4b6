// Writing a package back: changed parts serialized anew, every other entry copied as it was stored.
#pragma once

#include "engine/package/PackageReader.h"
#include "engine/package/SpooledPart.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine::package {

// New bytes by entry name.
using ReplacedParts = std::unordered_map<std::string, std::unique_ptr<SpooledPart>>;

// Writes source's entries in their order to the file at path; entries named in replaced get the given
// bytes (deflated), those named in removed are left out, all others are copied compressed, byte for
// byte. Throws engine::Error naming shownAs, the file the user asked for (path is usually a temporary
// file beside it).
void WritePackage(const PackageReader& source, const ReplacedParts& replaced, const std::string& path,
                  const std::string& shownAs, const std::unordered_set<std::string>& removed = {});

} // namespace engine::package
