// Accept: inline content. Deleted content goes with its wrapper, inserted content is unwrapped.
#include "engine/ooxml/TreeWalk.h"
#include "engine/passes/Passes.h"

namespace engine::passes {

namespace {

using ooxml::Ns;
using ooxml::Role;

// Flags on rows, numbering and math structures are settled by their own passes.
bool IsStructureFlag(const Story& story, pugi::xml_node node)
{
    const auto parent = node.parent();
    return IsParagraphMarkFlag(story, node) || story.names.isW(parent, "trPr") || story.names.isW(parent, "numPr") ||
           story.names.isW(parent, "rPr") || story.names.is(parent, Ns::M, "ctrlPr");
}

} // namespace

bool HoldsDeletion(const Story& story, pugi::xml_node node)
{
    bool found = false;
    WalkTree(node, [&](pugi::xml_node inner) {
        const auto name = story.names.element(inner);
        const auto* entry = story.names.revision(name);
        found = found || (entry && entry->role == Role::Deleted);
        return !found && name.element;
    });
    return found;
}

void ApplyContentRevisions(Story& story)
{
    std::vector<pugi::xml_node> removals, unwraps, flagDrops;
    WalkTree(story.root, [&](pugi::xml_node node) {
        const auto name = story.names.element(node);
        // Word writes tracked math text with the flag inside the math run: the whole run goes.
        if (name.is(Ns::M, "r") && HoldsDeletion(story, node)) {
            removals.push_back(node);
            return false;
        }
        const auto* entry = story.names.revision(name);
        if (!entry)
            return name.element && !name.is(Ns::M, "ctrlPr");
        if (entry->role == Role::Deleted) {
            if (IsStructureFlag(story, node)) {
                if (story.names.isW(node.parent(), "numPr"))
                    flagDrops.push_back(node);
                return false;
            }
            removals.push_back(node);
            return false;
        }
        if (entry->role == Role::Inserted) {
            if (IsStructureFlag(story, node)) {
                flagDrops.push_back(node);
                return false;
            }
            unwraps.push_back(node);
        }
        return true;
    });
    // Collected in document order, so enclosing wrappers are handled before the ones inside them.
    for (const auto node : flagDrops)
        RemoveTree(node);
    RemoveKeepingAnchors(story, removals);
    for (const auto node : unwraps)
        Unwrap(node);
}

} // namespace engine::passes
