// Frames of the main text: paragraphs positioned by their own frame properties.
#include "engine/frames/Frames.h"

#include "engine/ooxml/TreeWalk.h"
#include "engine/ooxml/XmlWalk.h"

#include <algorithm>
#include <string>
#include <utility>

namespace engine::frames {

namespace {

using ooxml::Prefixes;
using ooxml::Walk;

pugi::xml_node frameProperties(pugi::xml_node paragraph, const Prefixes& names)
{
    return paragraph.child(names.w("pPr").c_str()).child(names.w("framePr").c_str());
}

std::vector<std::pair<std::string, std::string>> attributeSet(pugi::xml_node element)
{
    std::vector<std::pair<std::string, std::string>> set;
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute())
        set.emplace_back(attribute.name(), attribute.value());
    std::sort(set.begin(), set.end());
    return set;
}

bool isDropCap(pugi::xml_node framePr, const Prefixes& names)
{
    const std::string_view dropCap = framePr.attribute(names.w("dropCap").c_str()).value();
    return !dropCap.empty() && dropCap != "none";
}

pugi::xml_node previousElement(pugi::xml_node node)
{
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
bool continuesFrame(pugi::xml_node paragraph, pugi::xml_node framePr, const Prefixes& names)
{
    const pugi::xml_node previous = previousElement(paragraph);
    if (!previous || previous.name() != names.w("p"))
        return false;
    const pugi::xml_node previousFrame = frameProperties(previous, names);
    return previousFrame && attributeSet(previousFrame) == attributeSet(framePr);
}

} // namespace

std::vector<pugi::xml_node> FindFrames(pugi::xml_node documentRoot, const Prefixes& names)
{
    std::vector<pugi::xml_node> frames;
    const std::string paragraph = names.w("p");
    const std::string textBox = names.w("txbxContent");
    ooxml::ForEachElement(documentRoot.child(names.w("body").c_str()), [&](pugi::xml_node element) {
        if (element.name() == textBox)
            return Walk::Skip;
        if (element.name() != paragraph)
            return Walk::Enter;
        const pugi::xml_node framePr = frameProperties(element, names);
        if (framePr && !isDropCap(framePr, names) && !continuesFrame(element, framePr, names))
            frames.push_back(element);
        // Paragraphs hold text boxes, never frames of the body.
        return Walk::Skip;
    });
    return frames;
}

void RemoveFrame(pugi::xml_node paragraph, const Prefixes& names)
{
    const pugi::xml_node first = frameProperties(paragraph, names);
    if (!first)
        return;
    const auto frame = attributeSet(first);
    std::vector<pugi::xml_node> members{paragraph};
    for (pugi::xml_node next = nextElement(paragraph); next && next.name() == names.w("p"); next = nextElement(next)) {
        const pugi::xml_node framePr = frameProperties(next, names);
        if (!framePr || attributeSet(framePr) != frame)
            break;
        members.push_back(next);
    }
    for (const auto& member : members)
        passes::RemoveTree(frameProperties(member, names));
}

pugi::xml_node EnclosingTable(pugi::xml_node node, const Prefixes& names)
{
    const std::string table = names.w("tbl");
    const std::string textBox = names.w("txbxContent");
    for (pugi::xml_node ancestor = node.parent(); ancestor; ancestor = ancestor.parent()) {
        if (ancestor.name() == table)
            return ancestor;
        if (ancestor.name() == textBox)
            break;
    }
    return {};
}

std::vector<pugi::xml_node> UnwrapTable(pugi::xml_node table, const Prefixes& names)
{
    pugi::xml_node properties = table.child(names.w("tblPr").c_str());
    passes::RemoveTree(properties.child(names.w("tblpPr").c_str()));
    passes::RemoveTree(properties.child(names.w("tblOverlap").c_str()));
    const std::string paragraph = names.w("p");
    std::vector<pugi::xml_node> framed;
    ooxml::ForEachElement(table, [&](pugi::xml_node element) {
        if (element.name() != paragraph)
            return Walk::Enter;
        if (frameProperties(element, names) && EnclosingTable(element, names) == table)
            framed.push_back(element);
        return Walk::Skip;
    });
    for (const auto& member : framed)
        passes::RemoveTree(frameProperties(member, names));
    return framed;
}

} // namespace engine::frames
