// Accepting and rejecting every tracked change of a story part, and tidying notes and comments after.
#pragma once

#include <pugixml.hpp>

#include <set>
#include <string>
#include <vector>

namespace engine::passes {

// What to do with every tracked change.
enum class Action { Accept, Reject };

// Applies every tracked change in one story part: document, header, footer, footnotes, endnotes,
// comments, styles, numbering. Text boxes (w:txbxContent, both mc:AlternateContent branches) included.
// False when the part held no tracked change and was left exactly as it was.
bool ApplyRevisions(pugi::xml_node partRoot, Action action);

// The stories that may refer to notes and comments, and the parts holding those. Null roots are skipped.
struct NoteParts
{
    std::vector<pugi::xml_node> storyRoots;
    pugi::xml_node footnotes, endnotes, comments;
};

// The ids of the footnotes, endnotes and comments some story (or note, or comment) refers to.
struct NoteReferences
{
    std::set<std::string> footnotes, endnotes, comments;
};

// Taken before the stories are processed; empty when there is no note or comment that could go.
NoteReferences CollectNoteReferences(const NoteParts& parts);

// After the stories were processed: removes the footnotes, endnotes and comments that were referred to
// before and no longer are, so only what the revisions themselves took away goes. A note or comment
// nothing referred to in the first place stays as it is.
void RemoveOrphanedNotesAndComments(const NoteParts& parts, const NoteReferences& before);

} // namespace engine::passes
