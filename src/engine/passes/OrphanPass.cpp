// After every story was processed: notes and comments whose reference went are removed too.
#include "engine/ooxml/CommentMarks.h"
#include "engine/ooxml/TreeWalk.h"
#include "engine/passes/Passes.h"
#include "engine/passes/RevisionPasses.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine::passes {

namespace {

using ooxml::Ns;
using ooxml::PartNames;

void CollectReferences(pugi::xml_node root, NoteReferences& references)
{
    const PartNames names(root);
    WalkTree(root, [&](pugi::xml_node node) {
        const auto name = names.element(node);
        if (!name.element)
            return false;
        if (name.isW("footnoteReference"))
            references.footnotes.insert(names.attrW(node, "id").value());
        else if (name.isW("endnoteReference"))
            references.endnotes.insert(names.attrW(node, "id").value());
        else if (name.isW("commentReference"))
            references.comments.insert(names.attrW(node, "id").value());
        return true;
    });
}

// A note or comment that goes when nobody refers to its id.
struct Candidate
{
    pugi::xml_node node;
    std::string id;
};

// The children named local that may go; separator notes always stay.
std::vector<Candidate> Removable(pugi::xml_node root, const char* local)
{
    std::vector<Candidate> candidates;
    if (!root)
        return candidates;
    const PartNames names(root);
    for (auto node = root.first_child(); node; node = node.next_sibling()) {
        const std::string_view type = names.attrW(node, "type").value();
        if (names.isW(node, local) && (type.empty() || type == "normal"))
            candidates.push_back({node, names.attrW(node, "id").value()});
    }
    return candidates;
}

// Removes the candidates that were referred to before and are no longer, and returns their ids.
std::set<std::string> RemoveUnreferenced(const std::vector<Candidate>& candidates, const std::set<std::string>& before,
                                         const std::set<std::string>& after)
{
    std::set<std::string> removed;
    for (const auto& candidate : candidates)
        if (before.contains(candidate.id) && !after.contains(candidate.id)) {
            removed.insert(candidate.id);
            RemoveTree(candidate.node);
        }
    return removed;
}

} // namespace

namespace {

// The notes and comments that could go, each list empty when the part is absent.
struct Candidates
{
    std::vector<Candidate> footnotes, endnotes, comments;
    bool empty() const { return footnotes.empty() && endnotes.empty() && comments.empty(); }
};

Candidates RemovableOf(const NoteParts& parts)
{
    return {Removable(ElementRoot(parts.footnotes), "footnote"), Removable(ElementRoot(parts.endnotes), "endnote"),
            Removable(ElementRoot(parts.comments), "comment")};
}

// Notes and comments can themselves hold references (a comment on footnote text).
NoteReferences ReferencesIn(const NoteParts& parts)
{
    NoteReferences references;
    for (const auto root : parts.storyRoots)
        CollectReferences(ElementRoot(root), references);
    for (const auto root : {parts.footnotes, parts.endnotes, parts.comments})
        if (root)
            CollectReferences(ElementRoot(root), references);
    return references;
}

} // namespace

NoteReferences CollectNoteReferences(const NoteParts& parts)
{
    // Without notes or comments that could go (separator notes stay) no story need be read.
    return RemovableOf(parts).empty() ? NoteReferences{} : ReferencesIn(parts);
}

void RemoveOrphanedNotesAndComments(const NoteParts& parts, const NoteReferences& before)
{
    const auto candidates = RemovableOf(parts);
    if (candidates.empty())
        return;
    const auto after = ReferencesIn(parts);
    RemoveUnreferenced(candidates.footnotes, before.footnotes, after.footnotes);
    RemoveUnreferenced(candidates.endnotes, before.endnotes, after.endnotes);
    const auto removedComments = RemoveUnreferenced(candidates.comments, before.comments, after.comments);
    if (removedComments.empty())
        return;
    for (const auto root : parts.storyRoots)
        ooxml::RemoveCommentMarks(root, &removedComments);
    for (const auto root : {parts.footnotes, parts.endnotes})
        ooxml::RemoveCommentMarks(root, &removedComments);
}

} // namespace engine::passes
