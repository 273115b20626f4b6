// Last pass: leftover markers go, surviving deleted text becomes plain text, emptied wrappers go and
// every container keeps the block it needs.
#include "engine/ooxml/TreeWalk.h"
#include "engine/passes/Passes.h"

#include <cctype>
#include <cstring>

namespace engine::passes {

namespace {

using ooxml::ElementName;
using ooxml::Ns;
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
const char* EmptiableWrapper(const Story& story, pugi::xml_node node, const ElementName& name)
{
    if (!name.element || name.ns != Ns::W)
        return nullptr;
    const auto local = name.local;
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

const char* EmptiableWrapper(const Story& story, pugi::xml_node node)
{
    return EmptiableWrapper(story, node, story.names.element(node));
}

bool IsEmptied(const Story& story, pugi::xml_node node, const char* ignored)
{
    for (auto child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && !story.names.isW(child, ignored))
            return false;
    return true;
}

// Containers of block content, which must hold at least one paragraph (cells must end with one).
bool IsBlockContainer(const ElementName& name)
{
    if (!name.element || name.ns != Ns::W)
        return false;
    const auto local = name.local;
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
        const auto name = story.names.element(node);
        if (const char* ignored = EmptiableWrapper(story, node, name); ignored && IsEmptied(story, node, ignored))
            story.emptyBefore.insert(node.internal_object());
        return name.element;
    });
}

void CleanUp(Story& story)
{
    std::vector<pugi::xml_node> leftovers, texts, wrappers, containers;
    // Per open node: does it hold block content, and is it a wrapper that means nothing once empty? A
    // block content control's content holds block content when the control sits in block content;
    // nesting depth is unbounded, so no climbing.
    struct Open
    {
        bool block;
        bool wrapper;
    };
    std::vector<Open> open;
    WalkTree(
        story.root,
        [&](pugi::xml_node node) {
            const auto name = story.names.element(node);
            const bool inBlock = open.size() >= 2 && open[open.size() - 2].block;
            open.push_back({IsBlockContainer(name) || (inBlock && name.isW("sdtContent")),
                            EmptiableWrapper(story, node, name) != nullptr});
            if (!name.element)
                return false;
            if (const auto* entry = story.names.revision(name)) {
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
            if (open.back().wrapper)
                wrappers.push_back(node);
            else if (open.back().block)
                containers.push_back(node);
            open.pop_back();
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
