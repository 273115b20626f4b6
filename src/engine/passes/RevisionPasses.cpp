// Drives the ordered passes over one story part.
#include "engine/passes/RevisionPasses.h"

namespace engine::passes {

void ApplyRevisions(pugi::xml_node, Action) {}

void RemoveOrphanedNotesAndComments(const std::vector<pugi::xml_node>&, pugi::xml_node, pugi::xml_node,
                                    pugi::xml_node)
{
}

} // namespace engine::passes
