// Reject-only: swaps every insertion with its deletion so that accepting finishes a rejection.
#include "engine/passes/Passes.h"
#include "engine/passes/TreeWalk.h"

namespace engine::passes {

void ReverseRevisions(Story& story)
{
    std::vector<pugi::xml_node> swaps;
    WalkTree(story.root, [&](pugi::xml_node node) {
        const auto* entry = story.names.revision(node);
        if (entry && entry->reversed)
            swaps.push_back(node);
        return node.type() == pugi::node_element;
    });
    for (const auto node : swaps)
        RenameLocal(node, story.names.revision(node)->reversed);
}

} // namespace engine::passes
