// The marks a story holds for comments: range starts and ends, and the references.
#pragma once

#include <pugixml.hpp>

#include <set>
#include <string>

namespace engine::ooxml {

// Removes the comment range marks and references under root of the comments with these ids, or of every
// comment when ids is null, and each run a reference leaves holding nothing but its properties. Returns
// the number of marks removed.
std::size_t RemoveCommentMarks(pugi::xml_node root, const std::set<std::string>* ids = nullptr);

} // namespace engine::ooxml
