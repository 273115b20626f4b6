// Accept: content controls and custom XML whose tags were deleted are unwrapped; math structures
// whose control properties are flagged as deleted go.
#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/TreeWalk.h"
#include "engine/passes/Passes.h"

#include <set>
#include <string>

namespace engine::passes {

namespace {

using ooxml::Ns;
using ooxml::Role;

// A math object (m:f, m:sSup...) flagged deleted in the m:ctrlPr of its own property element.
bool IsDeletedMathObject(const Story& story, pugi::xml_node node, const ooxml::ElementName& name)
{
    if (name.ns != Ns::M)
        return false;
    for (auto properties = node.first_child(); properties; properties = properties.next_sibling()) {
        const auto property = story.names.element(properties);
        if (!property.element || !property.local.ends_with("Pr") || property.ns != Ns::M)
            continue;
        const auto ctrlPr = story.names.child(properties, Ns::M, "ctrlPr");
        if (ctrlPr && HoldsDeletion(story, ctrlPr))
            return true;
    }
    return false;
}

void UnwrapContentControl(const Story& story, pugi::xml_node wrapper)
{
    if (story.names.isW(wrapper, "sdt")) {
        if (auto content = story.names.child(wrapper, Ns::W, "sdtContent")) {
            ooxml::CarryDeclarations(content, wrapper);
            wrapper.parent().insert_move_before(content, wrapper);
            Unwrap(content);
        }
    } else {
        while (auto properties = story.names.child(wrapper, Ns::W, "customXmlPr"))
            RemoveTree(properties);
        Unwrap(wrapper);
        return;
    }
    RemoveTree(wrapper);
}

} // namespace

void ApplyWrapperRevisions(Story& story)
{
    std::set<std::string> openDeleted;
    std::vector<pugi::xml_node> markers, mathObjects, ctrlFlags, wrappers;
    std::vector<pugi::xml_node> entered; // wrappers whose start tag lies in a deleted range
    WalkTree(
        story.root,
        [&](pugi::xml_node node) {
            const auto name = story.names.element(node);
            if (!name.element)
                return false;
            if (const auto* entry = story.names.revision(name)) {
                const std::string id = story.names.attrW(node, "id").value();
                if (entry->role == Role::WrapperDelStart)
                    openDeleted.insert(id);
                else if (entry->role == Role::WrapperDelEnd)
                    openDeleted.erase(id);
                if (entry->role == Role::WrapperDelStart || entry->role == Role::WrapperDelEnd ||
                    entry->role == Role::WrapperInsStart || entry->role == Role::WrapperInsEnd)
                    markers.push_back(node);
                return true;
            }
            if (IsDeletedMathObject(story, node, name)) {
                mathObjects.push_back(node);
                return false;
            }
            if (name.is(Ns::M, "ctrlPr")) {
                ctrlFlags.push_back(node);
                return false;
            }
            if ((name.isW("sdt") || name.isW("customXml")) && !openDeleted.empty())
                entered.push_back(node);
            return true;
        },
        [&](pugi::xml_node node) {
            if (!entered.empty() && entered.back() == node) {
                entered.pop_back();
                if (!openDeleted.empty())
                    wrappers.push_back(node);
            }
        });
    for (const auto marker : markers)
        RemoveTree(marker);
    RemoveKeepingAnchors(story, mathObjects);
    // A flag on an argument's end, or on an object that stays, only loses its wrapper.
    for (const auto ctrlPr : ctrlFlags) {
        std::vector<pugi::xml_node> flags;
        WalkTree(ctrlPr, [&](pugi::xml_node node) {
            if (story.names.revision(node))
                flags.push_back(node);
            return node.type() == pugi::node_element;
        });
        for (const auto flag : flags)
            Unwrap(flag);
    }
    // Wrappers are recorded when their end tag is left; unwrap the outer ones first.
    for (auto it = wrappers.rbegin(); it != wrappers.rend(); ++it)
        UnwrapContentControl(story, *it);
}

} // namespace engine::passes
