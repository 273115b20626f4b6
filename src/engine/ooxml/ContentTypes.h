// The content types of a package's parts, from [Content_Types].xml.
#pragma once

#include <pugixml.hpp>

#include <set>
#include <string>
#include <string_view>

namespace engine::ooxml {

// The content type of part (no leading slash): its Override, else the Default of its extension, else "".
std::string ContentTypeOf(pugi::xml_node typesRoot, const std::string& part);

// Removes the Override entries of these parts (no leading slash); true when any went.
bool RemoveOverrides(pugi::xml_node typesRoot, const std::set<std::string>& parts);

// True for the four main-part content types of Word documents and templates, macro-enabled or not.
bool IsWordMainContentType(std::string_view contentType);

} // namespace engine::ooxml
