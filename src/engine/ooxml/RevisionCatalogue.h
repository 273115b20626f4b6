// The one catalogue of tracked-change element names.
#pragma once

#include <pugixml.hpp>
#include <cstddef>
#include <string_view>

namespace engine::ooxml {

// True for the qualified name ("w:ins", "m:del"...) of an element that records a tracked change.
bool IsRevisionElement(std::string_view qualifiedName);

// Number of tracked-change elements in the tree under root (root included).
std::size_t CountRevisionElements(pugi::xml_node root);

} // namespace engine::ooxml
