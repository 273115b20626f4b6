// Reject-only: swaps every insertion with its deletion so that accepting finishes a rejection.
#include "engine/ooxml/TreeWalk.h"
#include "engine/passes/Passes.h"

namespace engine::passes {

void ReverseRevisions(Story& story)
{
    std::vector<pugi::xml_node> swaps;
    WalkTree(story.root, [&](pugi::xml_node node) {
        const auto name = story.names.element(node);
        const auto* entry = story.names.revision(name);
        if (entry && entry->reversed)
            swaps.push_back(node);
        return name.element;
    });
    for (const auto node : swaps)
        RenameLocal(node, story.names.revision(node)->reversed);
}

} // namespace engine::passes
