// Frames of the main text: paragraphs positioned by their own frame properties.
#pragma once

#include "engine/ooxml/RevisionCatalogue.h"

#include <pugixml.hpp>

#include <vector>

namespace engine::frames {

// The first paragraph of every frame of the body in document order. Consecutive paragraphs with the
// same frame properties form one frame. Text boxes and drop caps are not frames here: removing a drop
// cap's frame would strand its letter on a line of its own.
std::vector<pugi::xml_node> FindFrames(pugi::xml_node documentRoot, const ooxml::PartNames& names);

// Removes the frame properties of the frame starting at paragraph, keeping its text and formatting.
void RemoveFrame(pugi::xml_node paragraph, const ooxml::PartNames& names);

// The innermost table holding node, or a null node.
pugi::xml_node EnclosingTable(pugi::xml_node node, const ooxml::PartNames& names);

// Makes a floating table inline (no text wraps around it) and drops the frame properties of the
// paragraphs in its own cells, so the frames there are gone too; returns those paragraphs.
std::vector<pugi::xml_node> UnwrapTable(pugi::xml_node table, const ooxml::PartNames& names);

} // namespace engine::frames
