// Recognising what a file holds before it is opened as a package.
#pragma once

#include <string>

namespace engine::package {

// What a file is, by its content: its name does not matter.
enum class FileFormat {
    Package,          // a zip, read as a Word package
    Word97,           // an OLE2 compound file holding a WordDocument stream (.doc or .dot)
    Rtf,              // Rich Text Format
    OpenDocumentText, // an OpenDocument text document or template
};

// The format of the document at path; throws engine::Error saying what the file is when it is none of these
// (missing, unreadable, encrypted, other compound file, flat XML, text...).
FileFormat DetectFormat(const std::string& path);

// Returns when path looks like a zip package; otherwise throws engine::Error saying what the file is
// (as DetectFormat does, and for the formats other back ends read).
void RequireZipPackage(const std::string& path);

// The path as quoted in messages.
std::string Quoted(const std::string& path);

} // namespace engine::package
