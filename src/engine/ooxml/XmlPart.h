// Parsing a package part into a tree that serializes back to what was read.
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace engine::ooxml {

// Parses the XML of one part, keeping declaration, whitespace text, comments and processing
// instructions; throws engine::Error naming file and part for broken XML or a DOCTYPE.
std::unique_ptr<pugi::xml_document> ParsePart(std::string xml, const std::string& file, const std::string& part);

// Writes the tree to writer as UTF-8 bytes: no indentation added, the original declaration kept (its
// encoding set to UTF-8).
void SerializePart(pugi::xml_document& document, pugi::xml_writer& writer);

} // namespace engine::ooxml
