// After every story was processed: notes and comments whose reference went are removed too.
#include "engine/passes/Passes.h"
#include "engine/passes/RevisionPasses.h"
#include "engine/passes/TreeWalk.h"

#include <set>
#include <string>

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

// Removes the children named local whose id nobody refers to; separator notes always stay.
std::set<std::string> RemoveUnreferenced(pugi::xml_node root, const char* local, const std::set<std::string>& ids)
{
    std::set<std::string> removed;
    if (!root)
        return removed;
    const PartNames names(root);
    for (auto node = root.first_child(); node;) {
        const auto next = node.next_sibling();
        const std::string type = names.attrW(node, "type").value();
        const std::string id = names.attrW(node, "id").value();
        if (names.isW(node, local) && (type.empty() || type == "normal") && !ids.contains(id)) {
            removed.insert(id);
            RemoveTree(node);
        }
        node = next;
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
    // Without notes or comments there is nothing to lose its reference, and no story need be read.
    if (!footnotesRoot && !endnotesRoot && !commentsRoot)
        return;
    // Notes and comments can themselves hold references (a comment on footnote text).
    References references;
    for (const auto root : storyRoots)
        CollectReferences(ElementRoot(root), references);
    for (const auto root : {footnotesRoot, endnotesRoot, commentsRoot})
        if (root)
            CollectReferences(root, references);
    RemoveUnreferenced(footnotesRoot, "footnote", references.footnotes);
    RemoveUnreferenced(endnotesRoot, "endnote", references.endnotes);
    const auto comments = RemoveUnreferenced(commentsRoot, "comment", references.comments);
    if (comments.empty())
        return;
    for (const auto root : storyRoots)
        RemoveCommentRanges(ElementRoot(root), comments);
    for (const auto root : {footnotesRoot, endnotesRoot})
        if (root)
            RemoveCommentRanges(root, comments);
}

} // namespace engine::passes
