// Accept: drops property snapshots and cached numbering text; the current properties stay.
#include "engine/ooxml/TreeWalk.h"
#include "engine/passes/Passes.h"

namespace engine::passes {

void DropSnapshots(Story& story)
{
    std::vector<pugi::xml_node> drops;
    WalkTree(story.root, [&](pugi::xml_node node) {
        const auto name = story.names.element(node);
        const auto* entry = story.names.revision(name);
        if (entry && (entry->role == ooxml::Role::Snapshot || entry->role == ooxml::Role::NumberingChange)) {
            drops.push_back(node);
            return false;
        }
        return name.element;
    });
    for (const auto node : drops)
        RemoveTree(node);
}

} // namespace engine::passes
