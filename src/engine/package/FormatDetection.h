// Recognising what a file holds before it is opened as a package.
#pragma once

#include <string>

namespace engine::package {

// Returns when path looks like a zip package; otherwise throws engine::Error saying what the file is
// (missing, unreadable, legacy Word binary, encrypted, RTF, flat XML, text...).
void RequireZipPackage(const std::string& path);

// The path as quoted in messages.
std::string Quoted(const std::string& path);

} // namespace engine::package
