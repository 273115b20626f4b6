// Visiting the elements of a tree without recursion, however deep it is nested.
#pragma once

#include <pugixml.hpp>

namespace engine::ooxml {

enum class Walk { Enter, Skip };

// Calls visit(element) for root's descendant elements in document order; Walk::Skip leaves out the
// element's subtree. visit must not remove the element it is given.
template <typename Visit> void ForEachElement(pugi::xml_node root, Visit visit)
{
    pugi::xml_node node = root.first_child();
    while (node && node != root) {
        bool enter = false;
        if (node.type() == pugi::node_element)
            enter = visit(node) == Walk::Enter && node.first_child();
        if (enter) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling())
            node = node.parent();
        if (node == root)
            break;
        node = node.next_sibling();
    }
}

} // namespace engine::ooxml
