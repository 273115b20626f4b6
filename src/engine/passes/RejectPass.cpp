// Reject-only pre-pass: the changes that cannot simply be turned around and accepted.
#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/TreeWalk.h"
#include "engine/passes/Passes.h"

#include <array>
#include <initializer_list>
#include <string_view>

namespace engine::passes {

namespace {

using ooxml::Ns;
using ooxml::PartNames;
using ooxml::Role;

bool HasRole(const Story& story, pugi::xml_node node, std::initializer_list<Role> roles)
{
    const auto* entry = story.names.revision(node);
    if (!entry)
        return false;
    for (const Role role : roles)
        if (entry->role == role)
            return true;
    return false;
}

bool IsMarkOrRowFlag(const Story& story, pugi::xml_node node)
{
    return HasRole(story, node, {Role::Inserted, Role::Deleted});
}

bool IsCellMarker(const Story& story, pugi::xml_node node)
{
    return HasRole(story, node, {Role::CellInserted, Role::CellDeleted, Role::CellMerged});
}

// Replaces the current properties of change's parent by the snapshot, keeping the children keep()
// selects (they belong to other revisions) and skipping snapshot children skip() selects.
template <class Keep, class Skip> void RestoreSnapshot(pugi::xml_node change, bool snapshotFirst, Keep keep, Skip skip)
{
    auto parent = change.parent();
    for (auto node = parent.first_child(); node;) {
        const auto next = node.next_sibling();
        if (node != change && !keep(node))
            RemoveTree(node);
        node = next;
    }
    const auto anchor = snapshotFirst ? parent.first_child() : change;
    for (auto snapshot = change.first_child(); snapshot; snapshot = snapshot.next_sibling()) {
        if (snapshot.type() != pugi::node_element)
            continue;
        while (auto node = snapshot.first_child()) {
            if (node.type() != pugi::node_element || skip(node))
                RemoveTree(node);
            else {
                ooxml::CarryDeclarations(node, change);
                parent.insert_move_before(node, anchor);
            }
        }
    }
    RemoveTree(change);
}

// Section properties in schema order; a snapshot replaces only the kinds it lists.
constexpr std::array<std::string_view, 20> kSectionOrder{
    "headerReference", "footerReference", "footnotePr",    "endnotePr", "type",      "pgSz",     "pgMar",
    "paperSrc",        "pgBorders",       "lnNumType",     "pgNumType", "cols",      "formProt", "vAlign",
    "noEndnote",       "titlePg",         "textDirection", "bidi",      "rtlGutter", "docGrid"};

std::size_t SectionRank(std::string_view local)
{
    for (std::size_t i = 0; i < kSectionOrder.size(); ++i)
        if (kSectionOrder[i] == local)
            return i;
    return kSectionOrder.size();
}

// Old snapshots often hold only the changed children, and never the header and footer references,
// so the current children of every other kind stay.
void RestoreSection(const Story& story, pugi::xml_node change)
{
    auto sectPr = change.parent();
    const auto snapshot = story.names.child(change, Ns::W, "sectPr");
    while (auto node = snapshot.first_child()) {
        if (node.type() != pugi::node_element) {
            RemoveTree(node);
            continue;
        }
        const auto local = PartNames::localOf(node.name());
        // References never belong to a section snapshot; taking them from one could point at parts
        // that no longer exist.
        if (local == "headerReference" || local == "footerReference") {
            RemoveTree(node);
            continue;
        }
        for (auto current = sectPr.first_child(); current;) {
            const auto next = current.next_sibling();
            if (current != change && PartNames::localOf(current.name()) == local)
                RemoveTree(current);
            current = next;
        }
        auto before = sectPr.first_child();
        while (before && before != change &&
               (before.type() != pugi::node_element ||
                SectionRank(PartNames::localOf(before.name())) <= SectionRank(local)))
            before = before.next_sibling();
        ooxml::CarryDeclarations(node, change);
        sectPr.insert_move_before(node, before ? before : change);
    }
    RemoveTree(change);
}

void RestoreChange(const Story& story, pugi::xml_node change)
{
    const auto local = PartNames::localOf(change.name());
    const auto parent = change.parent();
    const auto none = [](pugi::xml_node) { return false; };
    if (local == "sectPrChange") {
        RestoreSection(story, change);
    } else if (local == "pPrChange") {
        // The mark's run properties and the section break are not part of a paragraph snapshot; copies
        // some producers put there are ignored.
        const auto markOrSection = [&](pugi::xml_node node) {
            return story.names.isW(node, "rPr") || story.names.isW(node, "sectPr");
        };
        RestoreSnapshot(change, true, markOrSection, markOrSection);
    } else if (local == "rPrChange" && story.names.isW(parent.parent(), "pPr")) {
        // The mark's own insert/delete flags stay; old flags inside the snapshot are ignored.
        RestoreSnapshot(
            change, false, [&](pugi::xml_node node) { return IsMarkOrRowFlag(story, node); },
            [&](pugi::xml_node node) { return IsMarkOrRowFlag(story, node); });
    } else if (local == "trPrChange") {
        RestoreSnapshot(
            change, true, [&](pugi::xml_node node) { return IsMarkOrRowFlag(story, node); },
            [&](pugi::xml_node node) { return IsMarkOrRowFlag(story, node); });
    } else if (local == "tcPrChange") {
        RestoreSnapshot(
            change, true, [&](pugi::xml_node node) { return IsCellMarker(story, node); },
            [&](pugi::xml_node node) { return IsCellMarker(story, node); });
    } else {
        auto owner = parent;
        RestoreSnapshot(change, true, none, none);
        if (local == "tblPrExChange" && !owner.first_child())
            RemoveTree(owner);
    }
}

// Word records a merge as cellMerge; its original state, if any, comes back as vMerge.
void RejectCellMerge(const Story& story, pugi::xml_node cellMerge)
{
    auto original = story.names.attrW(cellMerge, "vMergeOrig");
    if (!original)
        original = story.names.attrW(cellMerge, "vmergeOrig");
    if (original) {
        auto tcPr = cellMerge.parent();
        if (auto old = story.names.child(tcPr, Ns::W, "vMerge"))
            RemoveTree(old);
        auto vMerge = tcPr.insert_child_before(story.names.qualify(Ns::W, "vMerge").c_str(), cellMerge);
        vMerge.append_attribute(story.names.qualify(Ns::W, "val").c_str()) =
            std::string_view(original.value()) == "rest" ? "restart" : "continue";
    }
    RemoveTree(cellMerge);
}

} // namespace

void RestoreForReject(Story& story)
{
    std::vector<pugi::xml_node> changes, numbering, merges, insertedCells;
    WalkTree(story.root, [&](pugi::xml_node node) {
        const auto name = story.names.element(node);
        if (name.isW("tc")) {
            const auto tcPr = story.names.child(node, Ns::W, "tcPr");
            for (auto marker = tcPr.first_child(); marker; marker = marker.next_sibling())
                if (HasRole(story, marker, {Role::CellInserted})) {
                    insertedCells.push_back(node);
                    return false;
                }
            return true;
        }
        const auto* entry = story.names.revision(name);
        if (!entry)
            return name.element;
        switch (entry->role) {
        case Role::Snapshot:
            changes.push_back(node);
            return false;
        case Role::Inserted:
            if (story.names.isW(node.parent(), "numPr") && (numbering.empty() || numbering.back() != node.parent()))
                numbering.push_back(node.parent());
            return true;
        case Role::CellMerged:
            merges.push_back(node);
            return false;
        default:
            return true;
        }
    });
    // Inserted numbering goes first: a paragraph snapshot restored next may bring the old numbering back.
    for (const auto numPr : numbering)
        RemoveTree(numPr);
    for (const auto change : changes)
        RestoreChange(story, change);
    for (const auto merge : merges)
        RejectCellMerge(story, merge);
    RemoveKeepingAnchors(story, insertedCells);
}

} // namespace engine::passes
