// Visiting the elements of a tree without recursion, however deep it is nested.
#pragma once

#include <pugixml.hpp>

namespace engine::ooxml {

enum class Walk { Enter, Skip };

// Visits root and its descendants in document order. enter(node) returns false to skip the node's
// children; leave(node) runs after the children. Callbacks must not change the tree.
template <class Enter, class Leave> void WalkTree(pugi::xml_node root, Enter enter, Leave leave)
{
    if (!root)
        return;
    // Each step asks pugixml once: these walks run over every node, many times per document.
    for (auto node = root;;) {
        if (enter(node)) {
            if (const auto child = node.first_child()) {
                node = child;
                continue;
            }
        }
        for (;;) {
            leave(node);
            if (node == root)
                return;
            if (const auto next = node.next_sibling()) {
                node = next;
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

// Calls visit(element) for root's descendant elements in document order; Walk::Skip leaves out the
// element's subtree. visit must not remove the element it is given.
template <typename Visit> void ForEachElement(pugi::xml_node root, Visit visit)
{
    WalkTree(root, [&](pugi::xml_node node) {
        if (node == root)
            return true;
        return node.type() == pugi::node_element && visit(node) == Walk::Enter;
    });
}

} // namespace engine::ooxml
