// Accept: deleted rows and cells go, inserted ones lose their flag, merges become vertical merges.
#include "engine/ooxml/TreeWalk.h"
#include "engine/passes/Passes.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace engine::passes {

namespace {

using ooxml::Ns;
using ooxml::Role;

// Checks the direct children of properties for a revision of that role; a null properties node has
// no children, so the answer is false.
bool HasFlag(const Story& story, pugi::xml_node properties, Role role)
{
    for (auto node = properties.first_child(); node; node = node.next_sibling()) {
        const auto* entry = story.names.revision(node);
        if (entry && entry->role == role)
            return true;
    }
    return false;
}

int IntAttr(const Story& story, pugi::xml_node node, const char* local, int fallback)
{
    const auto attribute = story.names.attrW(node, local);
    // The fallback applies only when the attribute is absent; a present attribute is parsed by
    // pugixml's as_int.
    return attribute ? attribute.as_int(fallback) : fallback;
}

int GridSpan(const Story& story, pugi::xml_node tc)
{
    const auto span = story.names.child(story.names.child(tc, Ns::W, "tcPr"), Ns::W, "gridSpan");
    // A missing, zero or negative gridSpan counts as one grid column.
    return std::max(1, IntAttr(story, span, "val", 1));
}

// Puts a cell property element at its place among the leading ones (cnfStyle, tcW, gridSpan, hMerge).
pugi::xml_node EnsureCellProperty(const Story& story, pugi::xml_node tc, const char* local)
{
    auto tcPr = story.names.child(tc, Ns::W, "tcPr");
    // A tcPr that is missing is created as the cell's first child, before any content.
    if (!tcPr)
        tcPr = tc.prepend_child(story.names.qualify(Ns::W, "tcPr").c_str());
    if (auto existing = story.names.child(tcPr, Ns::W, local))
        return existing;
    // Names not in this list rank after all of them. The scan below stops at the first element of
    // equal or higher rank, or at one in another namespace. For example, adding vMerge (rank 4) to
    // tcW, gridSpan, shd passes tcW (1) and gridSpan (2), then stops at shd (5), so vMerge is
    // inserted before shd.
    const std::string_view order[] = {"cnfStyle", "tcW", "gridSpan", "hMerge", "vMerge"};
    const auto rank = [&](std::string_view name) {
        return static_cast<int>(std::find(std::begin(order), std::end(order), name) - std::begin(order));
    };
    auto before = tcPr.first_child();
    while (before &&
           (before.type() != pugi::node_element ||
            (story.names.nsOf(before.name()) == Ns::W && rank(ooxml::PartNames::localOf(before.name())) < rank(local))))
        before = before.next_sibling();
    return before ? tcPr.insert_child_before(story.names.qualify(Ns::W, local).c_str(), before)
                  : tcPr.append_child(story.names.qualify(Ns::W, local).c_str());
}

void SetVal(const Story& story, pugi::xml_node node, const char* value)
{
    auto attribute = story.names.attrW(node, "val");
    if (!attribute)
        attribute = node.append_attribute(story.names.qualify(Ns::W, "val").c_str());
    attribute = value;
}

// Grid column where each cell of a row starts.
std::vector<std::pair<int, pugi::xml_node>> CellColumns(const Story& story, pugi::xml_node tr)
{
    std::vector<std::pair<int, pugi::xml_node>> cells;
    // Columns start after the row's gridBefore. With gridBefore 1 and cells spanning 2 and 1, the
    // cells start at columns 1 and 3.
    int column = IntAttr(story, story.names.child(story.names.child(tr, Ns::W, "trPr"), Ns::W, "gridBefore"), "val", 0);
    for (auto tc = tr.first_child(); tc; tc = tc.next_sibling())
        if (story.names.isW(tc, "tc")) {
            cells.emplace_back(column, tc);
            column += GridSpan(story, tc);
        }
    return cells;
}

// A vertical merge that started in a removed row restarts in the first row that stays.
void CarryMergeStart(const Story& story, pugi::xml_node tr, const std::unordered_set<void*>& removedRows)
{
    auto next = NextElement(tr);
    // Skips non-row elements and rows also being removed, so the restart lands in the first row
    // that stays.
    while (next && (!story.names.isW(next, "tr") || removedRows.contains(next.internal_object())))
        next = NextElement(next);
    if (!next)
        return;
    const auto below = CellColumns(story, next);
    // Each restarting cell of the removed row passes the restart down. The cell that starts at the
    // same grid column below, and holds a vMerge, becomes the new start.
    for (const auto& [column, tc] : CellColumns(story, tr)) {
        const auto vMerge = story.names.child(story.names.child(tc, Ns::W, "tcPr"), Ns::W, "vMerge");
        if (!vMerge || std::string_view(story.names.attrW(vMerge, "val").value()) != "restart")
            continue;
        for (const auto& [belowColumn, belowTc] : below) {
            const auto belowMerge = story.names.child(story.names.child(belowTc, Ns::W, "tcPr"), Ns::W, "vMerge");
            if (belowColumn == column && belowMerge)
                SetVal(story, belowMerge, "restart");
        }
    }
}

// The removed cell's grid columns go to the nearest surviving cell before it, else after it.
bool WidenNeighbour(const Story& story, pugi::xml_node tc, const std::unordered_set<void*>& removedCells)
{
    auto survivor = [&](pugi::xml_node node) {
        return story.names.isW(node, "tc") && !removedCells.contains(node.internal_object());
    };
    auto neighbour = tc.previous_sibling();
    // The nearest surviving cell before the removed one is tried first, then the nearest after it.
    while (neighbour && !survivor(neighbour))
        neighbour = neighbour.previous_sibling();
    if (!neighbour) {
        neighbour = tc.next_sibling();
        while (neighbour && !survivor(neighbour))
            neighbour = neighbour.next_sibling();
    }
    // No cell of the row survives. The caller then removes the whole row instead.
    if (!neighbour)
        return false;
    // For example, a neighbour spanning 2 plus a removed cell spanning 1 gives the neighbour a
    // gridSpan of 3, so the row still covers the grid.
    const int span = GridSpan(story, neighbour) + GridSpan(story, tc);
    SetVal(story, EnsureCellProperty(story, neighbour, "gridSpan"), std::to_string(span).c_str());
    return true;
}

} // namespace

void ApplyTableRevisions(Story& story)
{
    std::vector<pugi::xml_node> rows, cells, merges;
    std::unordered_set<void*> removedRows, removedCells;
    WalkTree(story.root, [&](pugi::xml_node node) {
        const auto name = story.names.element(node);
        // A deleted row is not descended into, so its cells are never collected as separately
        // deleted cells.
        if (name.isW("tr") && HasFlag(story, story.names.child(node, Ns::W, "trPr"), Role::Deleted)) {
            rows.push_back(node);
            removedRows.insert(node.internal_object());
            return false;
        }
        if (name.isW("tc")) {
            const auto tcPr = story.names.child(node, Ns::W, "tcPr");
            if (HasFlag(story, tcPr, Role::CellDeleted)) {
                cells.push_back(node);
                removedCells.insert(node.internal_object());
                return false;
            }
        }
        const auto* entry = story.names.revision(name);
        // Inserted-cell markers only lose their flag. Merge markers are also turned into a vMerge
        // below.
        if (entry && (entry->role == Role::CellMerged || entry->role == Role::CellInserted))
            merges.push_back(node);
        return name.element;
    });
    for (const auto marker : merges) {
        if (story.names.revision(marker)->role == Role::CellMerged) {
            auto attribute = story.names.attrW(marker, "vMerge");
            if (!attribute)
                attribute = story.names.attrW(marker, "vmerge");
            // Only the value rest restarts a merge; any other value, or no attribute, continues
            // it. The marker sits in tcPr, so its grandparent is the cell.
            const bool restart = std::string_view(attribute.value()) == "rest";
            SetVal(story, EnsureCellProperty(story, marker.parent().parent(), "vMerge"),
                   restart ? "restart" : "continue");
        }
        RemoveTree(marker);
    }
    for (const auto tc : cells)
        if (!WidenNeighbour(story, tc, removedCells) && !removedRows.contains(tc.parent().internal_object())) {
            rows.push_back(tc.parent());
            removedRows.insert(tc.parent().internal_object());
        }
    // Merge starts are carried down before any row is removed, while the rows that follow are
    // still in the tree.
    for (const auto tr : rows)
        CarryMergeStart(story, tr, removedRows);
    // Cells of a row that goes as a whole are removed with the row.
    std::vector<pugi::xml_node> cellRoots;
    // Cells inside removed rows are left out, so the subtrees handed to RemoveKeepingAnchors stay
    // disjoint.
    for (const auto tc : cells)
        if (!removedRows.contains(tc.parent().internal_object()))
            cellRoots.push_back(tc);
    RemoveKeepingAnchors(story, cellRoots);
    std::vector<pugi::xml_node> tables;
    std::unordered_set<void*> seen;
    // Each table holding a removed row is noted once, before removal, since the parent can no
    // longer be reached from a removed row.
    for (const auto tr : rows)
        if (seen.insert(tr.parent().internal_object()).second)
            tables.push_back(tr.parent());
    RemoveKeepingAnchors(story, rows);
    std::vector<pugi::xml_node> emptied;
    // A table left with no rows goes as well.
    for (const auto tbl : tables)
        if (story.names.isW(tbl, "tbl") && !story.names.child(tbl, Ns::W, "tr"))
            emptied.push_back(tbl);
    RemoveKeepingAnchors(story, emptied);
}

} // namespace engine::passes
