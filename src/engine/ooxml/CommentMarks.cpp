// The marks a story holds for comments: range starts and ends, and the references.
#include "engine/ooxml/CommentMarks.h"

#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/ooxml/TreeWalk.h"

#include <vector>

namespace engine::ooxml {

namespace {

// True when the run holds no element but its properties.
bool OnlyProperties(pugi::xml_node run, const PartNames& names)
{
    // Non-element nodes are ignored, and an empty run counts as holding only properties.
    for (pugi::xml_node child = run.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && !names.isW(child, "rPr"))
            return false;
    return true;
}

} // namespace

// A null ids removes the marks of every comment; otherwise only marks whose w:id is listed are
// removed.
std::size_t RemoveCommentMarks(pugi::xml_node root, const std::set<std::string>* ids)
{
    root = passes::ElementRoot(root);
    if (!root)
        return 0;
    const PartNames names(root);
    std::vector<pugi::xml_node> marks;
    std::vector<pugi::xml_node> references;
    WalkTree(root, [&](pugi::xml_node node) {
        const auto name = names.element(node);
        if (!name.element)
            return false;
        const bool range = name.isW("commentRangeStart") || name.isW("commentRangeEnd");
        const bool reference = name.isW("commentReference");
        if ((range || reference) && (ids == nullptr || ids->contains(names.attrW(node, "id").value())))
            (reference ? references : marks).push_back(node);
        // The walk does not descend into marks, but it enters every other element.
        return !range && !reference;
    });
    // References go first, then their run when nothing but rPr is left, so
    // <w:r><w:rPr/><w:commentReference/></w:r> disappears whole.
    for (const auto node : references) {
        const pugi::xml_node run = node.parent();
        passes::RemoveTree(node);
        if (names.isW(run, "r") && OnlyProperties(run, names))
            passes::RemoveTree(run);
    }
    for (const auto node : marks)
        passes::RemoveTree(node);
    // Counts marks and references only, not the runs removed with them.
    return marks.size() + references.size();
}

} // namespace engine::ooxml
