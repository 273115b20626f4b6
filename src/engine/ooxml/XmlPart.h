// Parsing a package part into a tree that serializes back to what was read.
#pragma once

#include "engine/package/PackageReader.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace engine::ooxml {

// What the text of a part tells before it is parsed, which is cheaper than searching the tree afterwards
// (see MayHoldRevisionElements and MayDeclareNamespacesBelowRoot).
struct PartText
{
    bool mayHoldRevisions = true;
    bool mayDeclareBelowRoot = true;
};

// Unpacks and parses the XML of one part of at most maxBytes, keeping declaration, whitespace text,
// comments and processing instructions; throws engine::Error naming file and part for a damaged entry,
// broken XML or a DOCTYPE. When text is given, it is filled from the text before parsing.
// A part that does not fit in the memory available is refused with its size.
std::unique_ptr<pugi::xml_document> ParsePart(const package::PackageReader& package, const std::string& part,
                                              std::uint64_t maxBytes, PartText* text = nullptr);

// "where is too large to clean in the memory available (12.3 MB)." for a part of size bytes.
std::string TooLargeForMemory(const std::string& where, std::uint64_t size);

// Writes the tree to writer as UTF-8 bytes: no indentation added, the original declaration kept (its
// encoding set to UTF-8).
void SerializePart(pugi::xml_document& document, pugi::xml_writer& writer);

} // namespace engine::ooxml
