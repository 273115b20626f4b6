// Walks and edits of XML trees that never recurse, so any nesting depth is safe.
#pragma once

#include <pugixml.hpp>

#include <string_view>
#include <vector>

namespace engine::passes {

// Visits root and its descendants in document order. enter(node) returns false to skip the node's
// children; leave(node) runs after the children. Callbacks must not change the tree.
template <class Enter, class Leave> void WalkTree(pugi::xml_node root, Enter enter, Leave leave)
{
    if (!root)
        return;
    for (auto node = root;;) {
        if (enter(node) && node.first_child()) {
            node = node.first_child();
            continue;
        }
        for (;;) {
            leave(node);
            if (node == root)
                return;
            if (node.next_sibling()) {
                node = node.next_sibling();
                break;
            }
            node = node.parent();
        }
    }
}

// WalkTree without a leave callback.
template <class Enter> void WalkTree(pugi::xml_node root, Enter enter)
{
    WalkTree(root, enter, [](pugi::xml_node) {});
}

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
