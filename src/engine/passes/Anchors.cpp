// Removal of content that keeps bookmark, comment and permission pairs complete.
#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/TreeWalk.h"
#include "engine/passes/Passes.h"

#include <map>
#include <string>
#include <utility>

namespace engine::passes {

namespace {

using ooxml::Ns;

// Pair family of a range marker (0 = not a paired marker) and whether it opens the range.
std::pair<int, bool> MarkerKind(const Story& story, pugi::xml_node node)
{
    const auto name = story.names.element(node);
    if (name.ns != Ns::W)
        return {0, false};
    const auto local = name.local;
    if (local == "bookmarkStart")
        return {1, true};
    if (local == "bookmarkEnd")
        return {1, false};
    if (local == "commentRangeStart")
        return {2, true};
    if (local == "commentRangeEnd")
        return {2, false};
    if (local == "permStart")
        return {3, true};
    if (local == "permEnd")
        return {3, false};
    return {0, false};
}

} // namespace

void RemoveKeepingAnchors(const Story& story, const std::vector<pugi::xml_node>& roots)
{
    struct Found
    {
        pugi::xml_node marker;
        pugi::xml_node root;
        bool start = false;
    };
    std::map<std::pair<int, std::string>, std::vector<Found>> markers;
    for (const auto root : roots) {
        WalkTree(root, [&](pugi::xml_node node) {
            const auto [family, start] = MarkerKind(story, node);
            if (family != 0)
                markers[{family, story.names.attrW(node, "id").value()}].push_back({node, root, start});
            return node.type() == pugi::node_element;
        });
    }
    for (const auto& [key, found] : markers) {
        bool hasStart = false;
        bool hasEnd = false;
        bool oneRoot = true;
        for (const auto& item : found) {
            (item.start ? hasStart : hasEnd) = true;
            oneRoot = oneRoot && item.root == found.front().root;
        }
        // A range wholly inside one removed subtree goes with it; one that also covers surviving
        // content keeps both ends, at the places where the removed content was.
        if (hasStart && hasEnd && oneRoot)
            continue;
        for (const auto& item : found) {
            ooxml::CarryDeclarations(item.marker, item.root);
            item.root.parent().insert_move_before(item.marker, item.root);
        }
    }
    for (const auto root : roots)
        RemoveTree(root);
}

bool IsParagraphMarkFlag(const Story& story, pugi::xml_node node)
{
    const auto rPr = node.parent();
    return story.names.isW(rPr, "rPr") && story.names.isW(rPr.parent(), "pPr");
}

} // namespace engine::passes
