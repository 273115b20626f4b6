// Last pass: leftover markers go, surviving deleted text becomes plain text, emptied wrappers go and
// every container keeps the block it needs.
#include "engine/passes/Passes.h"
#include "engine/passes/TreeWalk.h"

#include <cctype>
#include <cstring>

namespace engine::passes {

namespace {

using ooxml::Ns;
using ooxml::PartNames;
using ooxml::Role;

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Deleted text brought back keeps its leading and trailing spaces only with xml:space="preserve";
// text the passes did not convert is left exactly as it was written.
void PreserveSpaces(pugi::xml_node text)
{
    const char* value = text.text().get();
    const std::size_t length = std::strlen(value);
    if (length == 0 || (!IsSpace(value[0]) && !IsSpace(value[length - 1])))
        return;
    auto space = text.attribute("xml:space");
    if (!space)
        space = text.append_attribute("xml:space");
    space = "preserve";
}

// Inline wrappers that mean nothing once empty; the value is the one child that does not count.
const char* EmptiableWrapper(const Story& story, pugi::xml_node node)
{
    if (story.names.nsOf(node.name()) != Ns::W)
        return nullptr;
    const auto local = PartNames::localOf(node.name());
    if (local == "hyperlink" || local == "dir" || local == "bdo")
        return "";
    if (local == "smartTag")
        return "smartTagPr";
    if (local == "customXml" && story.names.isW(node.parent(), "p"))
        return "customXmlPr";
    if (local == "fldSimple")
        return "fldData";
    return nullptr;
}

bool IsEmptied(const Story& story, pugi::xml_node node, const char* ignored)
{
    for (auto child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && !story.names.isW(child, ignored))
            return false;
    return true;
}

// Containers of block content, which must hold at least one paragraph (cells must end with one).
bool IsBlockContainer(const Story& story, pugi::xml_node node)
{
    if (story.names.nsOf(node.name()) != Ns::W)
        return false;
    const auto local = PartNames::localOf(node.name());
    return local == "body" || local == "tc" || local == "hdr" || local == "ftr" || local == "footnote" ||
           local == "endnote" || local == "comment" || local == "txbxContent" || local == "docPartBody";
}

bool IsBlock(const Story& story, pugi::xml_node node)
{
    return story.names.isW(node, "p") || story.names.isW(node, "tbl") || story.names.isW(node, "sdt") ||
           story.names.isW(node, "customXml") || story.names.isW(node, "altChunk");
}

void EnsureParagraph(const Story& story, pugi::xml_node container)
{
    pugi::xml_node last, sectPr;
    for (auto child = container.first_child(); child; child = child.next_sibling()) {
        if (IsBlock(story, child))
            last = child;
        else if (story.names.isW(child, "sectPr"))
            sectPr = child;
    }
    // A cell may end with a block content control (holding its paragraph), never with a table.
    const bool isCell = story.names.isW(container, "tc");
    if (last && (!isCell || !story.names.isW(last, "tbl")))
        return;
    const auto paragraph = story.names.qualify(Ns::W, "p");
    if (sectPr)
        container.insert_child_before(paragraph.c_str(), sectPr);
    else if (last)
        container.insert_child_after(paragraph.c_str(), last);
    else
        container.append_child(paragraph.c_str());
}

} // namespace

void RememberEmptyWrappers(Story& story)
{
    WalkTree(story.root, [&](pugi::xml_node node) {
        if (const char* ignored = EmptiableWrapper(story, node); ignored && IsEmptied(story, node, ignored))
            story.emptyBefore.insert(node.internal_object());
        return node.type() == pugi::node_element;
    });
}

void CleanUp(Story& story)
{
    std::vector<pugi::xml_node> leftovers, texts, wrappers, containers;
    // One flag per open element: does it hold block content? A block content control's content does
    // when the control sits in block content; nesting depth is unbounded, so no climbing.
    std::vector<bool> block;
    WalkTree(
        story.root,
        [&](pugi::xml_node node) {
            const bool inBlock = block.size() >= 2 && block[block.size() - 2];
            block.push_back(IsBlockContainer(story, node) || (inBlock && story.names.isW(node, "sdtContent")));
            if (node.type() != pugi::node_element)
                return false;
            if (const auto* entry = story.names.revision(node)) {
                if (entry->role == Role::DeletedText || entry->role == Role::DeletedInstrText) {
                    RenameLocal(node, entry->role == Role::DeletedText ? "t" : "instrText");
                    texts.push_back(node);
                } else {
                    leftovers.push_back(node);
                }
                return false;
            }
            return true;
        },
        [&](pugi::xml_node node) {
            if (EmptiableWrapper(story, node))
                wrappers.push_back(node);
            else if (block.back())
                containers.push_back(node);
            block.pop_back();
        });
    for (const auto node : texts)
        PreserveSpaces(node);
    for (const auto node : leftovers)
        RemoveTree(node);
    // Wrappers were met innermost first, so emptiness spreads outwards. One that was empty to begin
    // with (a field without a result, an anchor-only link) was not emptied by a tracked change.
    for (const auto node : wrappers)
        if (!story.emptyBefore.contains(node.internal_object()) &&
            IsEmptied(story, node, EmptiableWrapper(story, node)))
            RemoveTree(node);
    for (const auto node : containers)
        EnsureParagraph(story, node);
}

} // namespace engine::passes
