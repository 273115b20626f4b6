// Keeping the comment extension parts (threads, durable ids) in step with the comments that remain.
#include "engine/ooxml/CommentExtensions.h"

#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/TreeWalk.h"
#include "engine/ooxml/XmlWalk.h"

#include <string_view>
#include <vector>

namespace engine::ooxml {

namespace {

constexpr std::string_view kWord2010 = "http://schemas.microsoft.com/office/word/2010/wordml";
constexpr std::string_view kWord2012 = "http://schemas.microsoft.com/office/word/2012/wordml";
constexpr std::string_view kCommentIds = "http://schemas.microsoft.com/office/word/2016/wordml/cid";
constexpr std::string_view kCommentExtensible = "http://schemas.microsoft.com/office/word/2018/wordml/cex";

// Removes the children of root whose attribute (in namespace uri) is in values; returns the attribute
// values of the children removed and reports whether any was.
bool dropChildren(pugi::xml_node root, std::string_view uri, std::string_view local,
                  const std::set<std::string>& values, std::set<std::string>* removedLinks = nullptr,
                  std::string_view linkLocal = {})
{
    const auto prefix = PrefixOf(root, uri);
    if (!root || !prefix)
        return false;
    const std::string attribute = *prefix + std::string(local);
    const std::string link = *prefix + std::string(linkLocal);
    std::vector<pugi::xml_node> doomed;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && values.count(child.attribute(attribute.c_str()).value()) != 0)
            doomed.push_back(child);
    for (const auto& child : doomed) {
        if (removedLinks != nullptr)
            removedLinks->insert(child.attribute(link.c_str()).value());
        passes::RemoveTree(child);
    }
    return !doomed.empty();
}

} // namespace

std::set<std::string> CommentParagraphIds(pugi::xml_node commentsRoot)
{
    std::set<std::string> ids;
    const auto prefix = PrefixOf(commentsRoot, kWord2010);
    if (!commentsRoot || !prefix)
        return ids;
    const std::string attribute = *prefix + "paraId";
    ForEachElement(commentsRoot, [&](pugi::xml_node element) {
        if (const pugi::xml_attribute id = element.attribute(attribute.c_str()))
            ids.insert(id.value());
        return Walk::Enter;
    });
    return ids;
}

CommentExtensionChanges DropCommentExtensions(const CommentExtensionRoots& roots,
                                              const std::set<std::string>& vanishedParagraphIds)
{
    CommentExtensionChanges changes;
    if (vanishedParagraphIds.empty())
        return changes;
    changes.extended = dropChildren(roots.extended, kWord2012, "paraId", vanishedParagraphIds);
    std::set<std::string> durableIds;
    changes.ids = dropChildren(roots.ids, kCommentIds, "paraId", vanishedParagraphIds, &durableIds, "durableId");
    durableIds.erase("");
    changes.extensible = dropChildren(roots.extensible, kCommentExtensible, "durableId", durableIds);
    return changes;
}

} // namespace engine::ooxml
