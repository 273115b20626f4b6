// Keeping the comment extension parts (threads, durable ids) in step with the comments that remain.
#include "engine/ooxml/CommentExtensions.h"

#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/ooxml/TreeWalk.h"
#include "engine/ooxml/XmlWalk.h"

#include <string_view>
#include <vector>

namespace engine::ooxml {

namespace {

// The extension parts' attributes are matched by namespace URI, whatever prefix a part uses.
constexpr std::string_view kWord2012 = "http://schemas.microsoft.com/office/word/2012/wordml";
constexpr std::string_view kCommentIds = "http://schemas.microsoft.com/office/word/2016/wordml/cid";
constexpr std::string_view kCommentExtensible = "http://schemas.microsoft.com/office/word/2018/wordml/cex";

// Removes the children of root whose attribute (in namespace uri) is in values; returns the attribute
// values of the children removed and reports whether any was.
bool dropChildren(pugi::xml_node root, std::string_view uri, std::string_view local,
                  const std::set<std::string>& values, std::set<std::string>* removedLinks = nullptr,
                  std::string_view linkLocal = {})
{
    // Children are collected first and removed afterwards, so removing one does not cut short the
    // walk over its siblings.
    std::vector<pugi::xml_node> doomed;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
        if (const pugi::xml_attribute key = AttributeIn(child, uri, local); key && values.count(key.value()) != 0)
            doomed.push_back(child);
    for (const auto& child : doomed) {
        if (removedLinks != nullptr)
            removedLinks->insert(AttributeIn(child, uri, linkLocal).value());
        passes::RemoveTree(child);
    }
    return !doomed.empty();
}

} // namespace

// Visits every element of the part at any depth, not only direct children; returns an empty set
// for a null root.
std::set<std::string> CommentParagraphIds(pugi::xml_node commentsRoot)
{
    std::set<std::string> ids;
    if (!commentsRoot)
        return ids;
    const PartNames names(commentsRoot);
    ForEachElement(commentsRoot, [&](pugi::xml_node element) {
        if (const pugi::xml_attribute id = names.attr(element, Ns::W14, "paraId"))
            ids.insert(id.value());
        return Walk::Enter;
    });
    return ids;
}

CommentExtensionChanges DropCommentExtensions(const CommentExtensionRoots& roots,
                                              const std::set<std::string>& vanishedParagraphIds)
{
    CommentExtensionChanges changes;
    // When nothing vanished, nothing is dropped and every part reports unchanged.
    if (vanishedParagraphIds.empty())
        return changes;
    changes.extended = dropChildren(roots.extended, kWord2012, "paraId", vanishedParagraphIds);
    std::set<std::string> durableIds;
    // The ids part must go before the extensible part, because the removed ids entries supply the
    // durable ids that select extensible entries. A null ids root yields none and leaves the
    // extensible part untouched.
    changes.ids = dropChildren(roots.ids, kCommentIds, "paraId", vanishedParagraphIds, &durableIds, "durableId");
    // An ids entry without durableId gives an empty value, which must not select extensible
    // entries.
    durableIds.erase("");
    changes.extensible = dropChildren(roots.extensible, kCommentExtensible, "durableId", durableIds);
    return changes;
}

} // namespace engine::ooxml
