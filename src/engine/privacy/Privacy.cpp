// Taking people's names out of a document's XML before it leaves the house.
#include "engine/privacy/Privacy.h"

#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/ooxml/Settings.h"
#include "engine/ooxml/TreeWalk.h"

#include <string_view>
#include <vector>

namespace engine::privacy {

namespace {

// Namespace URIs that the core-properties children are matched by, so the children still match
// under whatever prefixes the part declares.
constexpr std::string_view kDublinCore = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kCoreProperties = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";

// Matches by local name and by the URI that the node's prefix resolves to where it stands; text,
// comments and other non-element nodes never match.
bool IsElementIn(pugi::xml_node node, std::string_view uri, std::string_view local)
{
    if (node.type() != pugi::node_element)
        return false;
    const auto name = ooxml::Split(node.name());
    return name.local == local && ooxml::NamespaceInScope(node, name.prefix) == uri;
}

// The children of root that are local in namespace uri.
std::vector<pugi::xml_node> ChildrenIn(pugi::xml_node root, std::string_view uri, std::string_view local)
{
    // Looks only at direct children of root; elements with the same name deeper in the tree are
    // not collected.
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
        if (IsElementIn(child, uri, local))
            found.push_back(child);
    return found;
}

} // namespace

// Rewrites authors during the walk but only collects the comments that carry initials; those
// attributes are removed after the walk, so nothing is taken away while the tree is being walked.
bool NeutraliseAuthors(pugi::xml_node root)
{
    root = passes::ElementRoot(root);
    const ooxml::PartNames names(root);
    bool changed = false;
    std::vector<pugi::xml_node> initialled;
    ooxml::WalkTree(root, [&](pugi::xml_node node) {
        if (node.type() != pugi::node_element)
            return false;
        // An author already equal to the neutral name is left alone and not counted, so a second
        // run over the same tree returns false.
        if (pugi::xml_attribute author = names.attrW(node, "author");
            author && std::string_view(author.value()) != kNeutralAuthor) {
            author.set_value(kNeutralAuthor);
            changed = true;
        }
        // Only w:comment elements lose their initials; an initials attribute on any other element
        // stays.
        if (names.attrW(node, "initials") && names.isW(node, "comment"))
            initialled.push_back(node);
        return true;
    });
    for (auto comment : initialled)
        comment.remove_attribute(names.attrW(comment, "initials"));
    return changed || !initialled.empty();
}

bool ClearCoreProperties(pugi::xml_node coreRoot)
{
    coreRoot = passes::ElementRoot(coreRoot);
    std::vector<pugi::xml_node> names = ChildrenIn(coreRoot, kDublinCore, "creator");
    for (const auto node : ChildrenIn(coreRoot, kCoreProperties, "lastModifiedBy"))
        names.push_back(node);
    bool changed = false;
    // Every child goes, text and elements alike, leaving the element itself in place but empty;
    // changed stays false when all of them were already empty.
    for (const auto node : names)
        while (const pugi::xml_node child = node.first_child()) {
            passes::RemoveTree(child);
            changed = true;
        }
    return changed;
}

bool RemoveCompanyAndManager(pugi::xml_node appRoot)
{
    appRoot = passes::ElementRoot(appRoot);
    // With no root element there is nothing to remove, so no change is reported.
    if (!appRoot)
        return false;
    // Transitional and Strict name the namespace differently; the root's own is the one to match.
    const std::string_view uri = ooxml::NamespaceInScope(appRoot, ooxml::Split(appRoot.name()).prefix).value_or("");
    std::vector<pugi::xml_node> doomed = ChildrenIn(appRoot, uri, "Company");
    for (const auto node : ChildrenIn(appRoot, uri, "Manager"))
        doomed.push_back(node);
    for (const auto node : doomed)
        passes::RemoveTree(node);
    return !doomed.empty();
}

bool KeepPersonalInformationOut(pugi::xml_node settingsRoot)
{
    return ooxml::SwitchSettingOn(passes::ElementRoot(settingsRoot), "removePersonalInformation");
}

} // namespace engine::privacy
