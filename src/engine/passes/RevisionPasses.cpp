// Drives the ordered passes over one story part.
#include "engine/passes/RevisionPasses.h"

#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/TreeWalk.h"
#include "engine/passes/Passes.h"

namespace engine::passes {

bool ApplyRevisions(pugi::xml_node partRoot, Action action)
{
    partRoot = ElementRoot(partRoot);
    if (!partRoot)
        return false;
    Story story{partRoot, ooxml::PartNames(partRoot), {}};
    // A part without tracked changes is left exactly as it was read.
    if (!ooxml::HoldsRevisionElements(partRoot, story.names))
        return false;
    // Unwrapping and joining remove elements while keeping their content, which may use their declarations.
    if (story.names.declaresBelowRoot())
        ooxml::DeclareOnRoot(partRoot);
    RememberEmptyWrappers(story);
    if (action == Action::Reject) {
        RestoreForReject(story);
        ReverseRevisions(story);
    }
    DropSnapshots(story);
    ApplyContentRevisions(story);
    ApplyTableRevisions(story);
    ApplyWrapperRevisions(story);
    JoinParagraphs(story);
    RepairFields(story);
    CleanUp(story);
    return true;
}

} // namespace engine::passes
