// Walks and edits of XML trees that never recurse, so any nesting depth is safe.
#pragma once

#include "engine/ooxml/XmlWalk.h"

#include <pugixml.hpp>

#include <string_view>
#include <vector>

namespace engine::passes {

using ooxml::WalkTree;

// The root element when node is a whole document, otherwise node itself.
pugi::xml_node ElementRoot(pugi::xml_node node);

// Removes node and everything under it, deepest nodes first (pugixml's own removal recurses).
void RemoveTree(pugi::xml_node node);

// Replaces node by its children, in order.
void Unwrap(pugi::xml_node node);

// Renames an element to local, keeping its prefix.
void RenameLocal(pugi::xml_node node, std::string_view local);

// The next sibling element, or a null node.
pugi::xml_node NextElement(pugi::xml_node node);

} // namespace engine::passes
