// Keeping the comment extension parts (threads, durable ids) in step with the comments that remain.
#pragma once

#include <pugixml.hpp>

#include <set>
#include <string>

namespace engine::ooxml {

// The paragraph ids (w14:paraId) of the paragraphs in a comments part.
std::set<std::string> CommentParagraphIds(pugi::xml_node commentsRoot);

// Roots of the parts Word keeps beside comments.xml; any may be null.
struct CommentExtensionRoots
{
    pugi::xml_node extended;   // w15:commentsEx
    pugi::xml_node ids;        // w16cid:commentsIds
    pugi::xml_node extensible; // w16cex:commentsExtensible
};

// Removes the entries of comment paragraphs that no longer exist, and the extensible entries whose
// durable id went with them. Returns which parts changed, in the order extended, ids, extensible.
struct CommentExtensionChanges
{
    bool extended = false;
    bool ids = false;
    bool extensible = false;
};
CommentExtensionChanges DropCommentExtensions(const CommentExtensionRoots& roots,
                                              const std::set<std::string>& vanishedParagraphIds);

} // namespace engine::ooxml
