// After every story was processed: notes and comments whose reference went are removed too.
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

struct References
{
    std::set<std::string> footnotes, endnotes, comments;
};

void CollectReferences(pugi::xml_node root, References& references)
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

// Removes the candidates whose id nobody refers to, and returns their ids.
std::set<std::string> RemoveUnreferenced(const std::vector<Candidate>& candidates, const std::set<std::string>& ids)
{
    std::set<std::string> removed;
    for (const auto& candidate : candidates)
        if (!ids.contains(candidate.id)) {
            removed.insert(candidate.id);
            RemoveTree(candidate.node);
        }
    return removed;
}

void RemoveCommentRanges(pugi::xml_node root, const std::set<std::string>& ids)
{
    const PartNames names(root);
    std::vector<pugi::xml_node> ranges;
    WalkTree(root, [&](pugi::xml_node node) {
        const auto name = names.element(node);
        if (!name.element)
            return false;
        if ((name.isW("commentRangeStart") || name.isW("commentRangeEnd")) &&
            ids.contains(names.attrW(node, "id").value()))
            ranges.push_back(node);
        return true;
    });
    for (const auto node : ranges)
        RemoveTree(node);
}

} // namespace

void RemoveOrphanedNotesAndComments(const std::vector<pugi::xml_node>& storyRoots, pugi::xml_node footnotesRoot,
                                    pugi::xml_node endnotesRoot, pugi::xml_node commentsRoot)
{
    footnotesRoot = ElementRoot(footnotesRoot);
    endnotesRoot = ElementRoot(endnotesRoot);
    commentsRoot = ElementRoot(commentsRoot);
    // Without notes or comments that could go (separator notes stay) no story need be read.
    const auto footnotes = Removable(footnotesRoot, "footnote");
    const auto endnotes = Removable(endnotesRoot, "endnote");
    const auto comments = Removable(commentsRoot, "comment");
    if (footnotes.empty() && endnotes.empty() && comments.empty())
        return;
    // Notes and comments can themselves hold references (a comment on footnote text).
    References references;
    for (const auto root : storyRoots)
        CollectReferences(ElementRoot(root), references);
    for (const auto root : {footnotesRoot, endnotesRoot, commentsRoot})
        if (root)
            CollectReferences(root, references);
    RemoveUnreferenced(footnotes, references.footnotes);
    RemoveUnreferenced(endnotes, references.endnotes);
    const auto removedComments = RemoveUnreferenced(comments, references.comments);
    if (removedComments.empty())
        return;
    for (const auto root : storyRoots)
        RemoveCommentRanges(ElementRoot(root), removedComments);
    for (const auto root : {footnotesRoot, endnotesRoot})
        if (root)
            RemoveCommentRanges(root, removedComments);
}

} // namespace engine::passes
