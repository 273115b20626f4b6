// Iterative removal, unwrapping and renaming of XML nodes.
#include "engine/ooxml/TreeWalk.h"

#include "engine/ooxml/Namespaces.h"

#include <string>

namespace engine::passes {

pugi::xml_node ElementRoot(pugi::xml_node node)
{
    if (node.type() != pugi::node_document)
        return node;
    // Skips the declaration, comments and processing instructions before the root.
    for (auto child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            return child;
    // A null node when the document holds no element.
    return {};
}

void RemoveTree(pugi::xml_node node)
{
    // A node without a parent has nothing to be removed from.
    if (!node || !node.parent())
        return;
    for (auto current = node;;) {
        // Descends to the deepest last child first, so each remove_child call takes a node that
        // has no children and nothing recurses.
        if (auto child = current.last_child()) {
            current = child;
            continue;
        }
        auto parent = current.parent();
        parent.remove_child(current);
        // The node itself goes last, once it has no children left.
        if (current == node)
            return;
        current = parent;
    }
}

void Unwrap(pugi::xml_node node)
{
    auto parent = node.parent();
    if (!parent)
        return;
    // Children move out one at a time, first child first, so their order is kept; the loop ends
    // when node has none left.
    while (auto child = node.first_child()) {
        ooxml::CarryDeclarations(child, node);
        parent.insert_move_before(child, node);
    }
    parent.remove_child(node);
}

void RenameLocal(pugi::xml_node node, std::string_view local)
{
    const std::string_view name = node.name();
    const auto colon = name.find(':');
    // Keeps the prefix with its colon: "w:p" renamed to "r" becomes "w:r", and "p" becomes "r".
    std::string renamed = colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
    renamed += local;
    node.set_name(renamed.c_str());
}

pugi::xml_node NextElement(pugi::xml_node node)
{
    auto next = node.next_sibling();
    // Skips text, comment and other non-element siblings.
    while (next && next.type() != pugi::node_element)
        next = next.next_sibling();
    return next;
}

} // namespace engine::passes
