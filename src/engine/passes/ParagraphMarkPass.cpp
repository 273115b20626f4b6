// Accept: a paragraph whose mark was deleted joins the paragraph that follows it.
#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/TreeWalk.h"
#include "engine/passes/Passes.h"

#include <unordered_set>

namespace engine::passes {

namespace {

using ooxml::Ns;
using ooxml::Role;

pugi::xml_node DeletedMarkFlag(const Story& story, pugi::xml_node p)
{
    const auto rPr = story.names.child(story.names.child(p, Ns::W, "pPr"), Ns::W, "rPr");
    for (auto node = rPr.first_child(); node; node = node.next_sibling()) {
        const auto* entry = story.names.revision(node);
        if (entry && entry->role == Role::Deleted)
            return node;
    }
    return {};
}

// Markers that may sit between paragraphs and travel into the joined one.
bool IsBetweenMarker(const Story& story, pugi::xml_node node)
{
    const auto name = story.names.element(node);
    if (story.names.revision(name))
        return true;
    if (name.ns != Ns::W)
        return false;
    const auto local = name.local;
    return local == "bookmarkStart" || local == "bookmarkEnd" || local == "commentRangeStart" ||
           local == "commentRangeEnd" || local == "permStart" || local == "permEnd" || local == "proofErr";
}

void DropMarkFlags(const Story& story, pugi::xml_node p)
{
    while (auto flag = DeletedMarkFlag(story, p))
        RemoveTree(flag);
}

bool HoldsContent(const Story& story, pugi::xml_node p)
{
    for (auto child = p.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && !story.names.isW(child, "pPr") && !IsBetweenMarker(story, child))
            return true;
    return false;
}

// The nearest sibling block in the given direction, skipping markers and the body's section properties.
pugi::xml_node SiblingBlock(const Story& story, pugi::xml_node node, bool forward)
{
    auto sibling = forward ? node.next_sibling() : node.previous_sibling();
    while (sibling && (sibling.type() != pugi::node_element || IsBetweenMarker(story, sibling) ||
                       story.names.isW(sibling, "sectPr")))
        sibling = forward ? sibling.next_sibling() : sibling.previous_sibling();
    return sibling;
}

// A paragraph whose mark cannot go (nothing follows to join with) still disappears when it was left
// empty, as long as its container then still ends with a paragraph; a section break keeps it.
bool CanDropUnjoinedParagraph(const Story& story, pugi::xml_node p)
{
    if (HoldsContent(story, p) || story.names.child(story.names.child(p, Ns::W, "pPr"), Ns::W, "sectPr"))
        return false;
    // Nor does it go from between two tables, which would then touch.
    const auto previous = SiblingBlock(story, p, false);
    const auto next = SiblingBlock(story, p, true);
    if (story.names.isW(previous, "tbl") && story.names.isW(next, "tbl"))
        return false;
    auto last = p;
    for (auto block = next; block; block = SiblingBlock(story, block, true))
        last = block;
    return story.names.isW(last == p ? previous : last, "p");
}

// Moves the inline content of the paragraphs from first up to survivor, and the markers between them,
// to the front of survivor; the moved paragraphs' own properties go with them.
void MoveIntoSurvivor(const Story& story, pugi::xml_node first, pugi::xml_node survivor)
{
    auto anchor = survivor.first_child();
    while (anchor && (anchor.type() != pugi::node_element || story.names.isW(anchor, "pPr")))
        anchor = anchor.next_sibling();
    const auto insert = [&](pugi::xml_node node) {
        if (anchor)
            survivor.insert_move_before(node, anchor);
        else
            survivor.append_move(node);
    };
    for (auto node = first; node != survivor;) {
        const auto next = node.next_sibling();
        if (story.names.isW(node, "p")) {
            for (auto child = node.first_child(); child;) {
                const auto after = child.next_sibling();
                if (!story.names.isW(child, "pPr")) {
                    ooxml::CarryDeclarations(child, node);
                    insert(child);
                }
                child = after;
            }
            RemoveTree(node);
        } else if (node.type() == pugi::node_element) {
            insert(node);
        }
        node = next;
    }
}

} // namespace

void JoinParagraphs(Story& story)
{
    std::vector<pugi::xml_node> flagged;
    WalkTree(story.root, [&](pugi::xml_node node) {
        const auto name = story.names.element(node);
        if (name.isW("p") && DeletedMarkFlag(story, node))
            flagged.push_back(node);
        return name.element;
    });
    std::unordered_set<void*> handled;
    std::vector<pugi::xml_node> finalDrops;
    for (const auto first : flagged) {
        if (handled.contains(first.internal_object()))
            continue;
        // The chain runs to the first following paragraph whose mark stays; only siblings join.
        std::vector<pugi::xml_node> chain{first};
        handled.insert(first.internal_object());
        pugi::xml_node survivor;
        for (auto next = NextElement(first); next; next = NextElement(next)) {
            if (IsBetweenMarker(story, next))
                continue;
            if (!story.names.isW(next, "p"))
                break;
            if (!DeletedMarkFlag(story, next)) {
                survivor = next;
                break;
            }
            chain.push_back(next);
            handled.insert(next.internal_object());
        }
        // Nothing to join with (end of a cell or story, or a table follows): the last mark stays.
        const bool lastMarkStays = !survivor;
        if (lastMarkStays) {
            survivor = chain.back();
            chain.pop_back();
        }
        if (!chain.empty())
            MoveIntoSurvivor(story, chain.front(), survivor);
        if (lastMarkStays) {
            if (CanDropUnjoinedParagraph(story, survivor))
                finalDrops.push_back(survivor);
            else
                DropMarkFlags(story, survivor);
        }
    }
    RemoveKeepingAnchors(story, finalDrops);
}

} // namespace engine::passes
