// Keeps complex fields balanced after content went: orphaned field characters and instructions go,
// result text stays.
#include "engine/ooxml/TreeWalk.h"
#include "engine/passes/Passes.h"

#include <string_view>

namespace engine::passes {

namespace {

using ooxml::Ns;

// A field opened by a begin character and not yet closed by an end: its separate character, if one
// was seen, and the instructions met before that separate.
struct OpenField
{
    pugi::xml_node begin;
    pugi::xml_node separate;
    std::vector<pugi::xml_node> instructions;
};

// Removes a field character or instruction, and its run when nothing else is left in it.
void RemoveFieldPart(const Story& story, pugi::xml_node node)
{
    auto run = node.parent();
    RemoveTree(node);
    // A field part that sits outside a run is removed on its own, with nothing else touched.
    if (!story.names.isW(run, "r"))
        return;
    // Only elements count here, and run properties alone do not keep the run, so a run left
    // holding just its rPr goes too.
    for (auto child = run.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && !story.names.isW(child, "rPr"))
            return;
    RemoveTree(run);
}

} // namespace

void RepairFields(Story& story)
{
    // A stack of open fields, so a field nested in another's instructions closes before the outer
    // one does.
    std::vector<OpenField> open;
    std::vector<pugi::xml_node> orphans;
    WalkTree(story.root, [&](pugi::xml_node node) {
        const auto name = story.names.element(node);
        if (!name.element)
            return false;
        if (name.ns != Ns::W)
            return true;
        const auto local = name.local;
        if (local == "fldChar") {
            const std::string_view type = story.names.attrW(node, "fldCharType").value();
            if (type == "begin") {
                open.push_back({node, {}, {}});
            } else if (open.empty()) {
                orphans.push_back(node);
            } else if (type == "separate") {
                // A second separate in the same field is an orphan; the first one stays recorded.
                if (open.back().separate)
                    orphans.push_back(node);
                else
                    open.back().separate = node;
            } else if (type == "end") {
                // An end closes the innermost open field, and the end character itself stays in
                // place.
                open.pop_back();
            }
            return false;
        }
        if (local == "instrText" || local == "delInstrText") {
            // Instructions are kept only between a begin and its separate; one that follows the
            // separate or sits outside any field is removed.
            if (open.empty() || open.back().separate)
                orphans.push_back(node);
            else
                open.back().instructions.push_back(node);
            return false;
        }
        return true;
    });
    // A field still open here lost its end. Its begin, separate and instructions go, while the
    // result runs between them stay as plain text.
    for (const auto& field : open) {
        orphans.push_back(field.begin);
        if (field.separate)
            orphans.push_back(field.separate);
        orphans.insert(orphans.end(), field.instructions.begin(), field.instructions.end());
    }
    for (const auto node : orphans)
        RemoveFieldPart(story, node);
}

} // namespace engine::passes
