// Accepting and rejecting every tracked change of a story part, and tidying notes and comments after.
#pragma once

#include <pugixml.hpp>

#include <vector>

namespace engine::passes {

// What to do with every tracked change.
enum class Action { Accept, Reject };

// Applies every tracked change in one story part: document, header, footer, footnotes, endnotes,
// comments, styles, numbering. Text boxes (w:txbxContent, both mc:AlternateContent branches) included.
// False when the part held no tracked change and was left exactly as it was.
bool ApplyRevisions(pugi::xml_node partRoot, Action action);

// After the stories were processed: removes footnotes/endnotes and comments whose references no
// longer exist in any of the given stories. Null roots are skipped.
void RemoveOrphanedNotesAndComments(const std::vector<pugi::xml_node>& storyRoots, pugi::xml_node footnotesRoot,
                                    pugi::xml_node endnotesRoot, pugi::xml_node commentsRoot);

} // namespace engine::passes
