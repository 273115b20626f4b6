// Frames of the main text: paragraphs positioned by their own frame properties.
#include "engine/frames/Frames.h"

#include "engine/ooxml/TreeWalk.h"
#include "engine/ooxml/XmlWalk.h"

#include <algorithm>
#include <string>
#include <utility>

namespace engine::frames {

namespace {

using ooxml::Ns;
using ooxml::PartNames;
using ooxml::Walk;

// A paragraph's frame properties sit inside its pPr.
pugi::xml_node frameProperties(pugi::xml_node paragraph, const PartNames& names)
{
    return names.child(names.child(paragraph, Ns::W, "pPr"), Ns::W, "framePr");
}

// Sorted so that two framePr elements compare equal whatever their attribute order: w:x then w:y
// equals w:y then w:x.
std::vector<std::pair<std::string, std::string>> attributeSet(pugi::xml_node element)
{
    std::vector<std::pair<std::string, std::string>> set;
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute())
        set.emplace_back(attribute.name(), attribute.value());
    std::sort(set.begin(), set.end());
    return set;
}

bool isDropCap(pugi::xml_node framePr, const PartNames& names)
{
    // An absent dropCap or "none" is an ordinary frame; any other value marks a drop cap, which
    // does not count as a frame.
    const std::string_view dropCap = names.attrW(framePr, "dropCap").value();
    return !dropCap.empty() && dropCap != "none";
}

pugi::xml_node previousElement(pugi::xml_node node)
{
    // Skips text, comments and other non-element nodes, so whitespace between paragraphs does not
    // hide the neighbour.
    for (node = node.previous_sibling(); node && node.type() != pugi::node_element; node = node.previous_sibling()) {
    }
    return node;
}

pugi::xml_node nextElement(pugi::xml_node node)
{
    for (node = node.next_sibling(); node && node.type() != pugi::node_element; node = node.next_sibling()) {
    }
    return node;
}

// The paragraph continues the frame of the paragraph before it.
bool continuesFrame(pugi::xml_node paragraph, pugi::xml_node framePr, const PartNames& names)
{
    // Only an immediately preceding paragraph counts, so a table between two paragraphs with equal
    // framePr makes the second one start a frame of its own.
    const pugi::xml_node previous = previousElement(paragraph);
    if (!names.isW(previous, "p"))
        return false;
    const pugi::xml_node previousFrame = frameProperties(previous, names);
    return previousFrame && attributeSet(previousFrame) == attributeSet(framePr);
}

} // namespace

std::vector<pugi::xml_node> FindFrames(pugi::xml_node documentRoot, const PartNames& names)
{
    std::vector<pugi::xml_node> frames;
    // Text box content is skipped, so paragraphs framed inside text boxes are never reported.
    ooxml::ForEachElement(names.child(documentRoot, Ns::W, "body"), [&](pugi::xml_node element) {
        const ooxml::ElementName name = names.element(element);
        if (name.isW("txbxContent"))
            return Walk::Skip;
        if (!name.isW("p"))
            return Walk::Enter;
        const pugi::xml_node framePr = frameProperties(element, names);
        // Of three consecutive paragraphs with the same framePr attributes, only the first is
        // pushed, and drop-cap paragraphs are never pushed.
        if (framePr && !isDropCap(framePr, names) && !continuesFrame(element, framePr, names))
            frames.push_back(element);
        // Paragraphs hold text boxes, never frames of the body.
        return Walk::Skip;
    });
    return frames;
}

void RemoveFrame(pugi::xml_node paragraph, const PartNames& names)
{
    // A paragraph without framePr is left as it is.
    const pugi::xml_node first = frameProperties(paragraph, names);
    if (!first)
        return;
    const auto frame = attributeSet(first);
    std::vector<pugi::xml_node> members{paragraph};
    // Collects the paragraphs that follow with identical framePr attributes and stops at the first
    // other element or differing frame, the same grouping FindFrames uses.
    for (pugi::xml_node next = nextElement(paragraph); names.isW(next, "p"); next = nextElement(next)) {
        const pugi::xml_node framePr = frameProperties(next, names);
        if (!framePr || attributeSet(framePr) != frame)
            break;
        members.push_back(next);
    }
    // The paragraphs and their text stay; only their framePr is removed.
    for (const auto& member : members)
        passes::RemoveTree(frameProperties(member, names));
}

pugi::xml_node EnclosingTable(pugi::xml_node node, const PartNames& names)
{
    // The search starts at the parent, so a table is never its own enclosing table; stopping at
    // txbxContent keeps a table outside a text box from counting for content inside it.
    for (pugi::xml_node ancestor = node.parent(); ancestor; ancestor = ancestor.parent()) {
        const ooxml::ElementName name = names.element(ancestor);
        if (name.isW("tbl"))
            return ancestor;
        if (name.isW("txbxContent"))
            break;
    }
    return {};
}

std::vector<pugi::xml_node> UnwrapTable(pugi::xml_node table, const PartNames& names)
{
    // The table's floating position and overlap settings are removed, which puts the table back
    // into the text flow.
    pugi::xml_node properties = names.child(table, Ns::W, "tblPr");
    passes::RemoveTree(names.child(properties, Ns::W, "tblpPr"));
    passes::RemoveTree(names.child(properties, Ns::W, "tblOverlap"));
    std::vector<pugi::xml_node> framed;
    ooxml::ForEachElement(table, [&](pugi::xml_node element) {
        if (!names.isW(element, "p"))
            return Walk::Enter;
        // Only paragraphs whose nearest table is this one are stripped, so framed paragraphs in
        // nested tables keep their frames.
        if (frameProperties(element, names) && EnclosingTable(element, names) == table)
            framed.push_back(element);
        return Walk::Skip;
    });
    for (const auto& member : framed)
        passes::RemoveTree(frameProperties(member, names));
    // The stripped paragraphs are returned so that the caller can report them as removed frames.
    return framed;
}

} // namespace engine::frames
