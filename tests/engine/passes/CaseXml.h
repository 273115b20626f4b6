// Reading revision test fragments and writing them in canonical form.
#pragma once

#include <pugixml.hpp>

#include <filesystem>
#include <string>

namespace casexml {

// Parses fragment inside a w:document root that declares the usual namespaces; fails the test on error.
void ParseFragment(pugi::xml_document& document, const std::string& fragment, const std::string& what);

// The document, attributes sorted, namespace declarations and white space between elements dropped.
std::string Canonical(const pugi::xml_document& document);

// The root the passes run on: the wrapping w:document element.
pugi::xml_node Root(pugi::xml_document& document);

std::string ReadText(const std::filesystem::path& path);

} // namespace casexml
