// The one list of the XML parts of a document that hold text stories or revision snapshots.
#include "engine/ooxml/StoryList.h"

namespace engine::ooxml {

namespace {

// Roles the relationships do not name come back as empty strings, so they add no entry.
void appendIfSet(std::vector<std::string>& parts, const std::string& part)
{
    if (!part.empty())
        parts.push_back(part);
}

} // namespace

// The reference stories come first, in their own order, then the styles, numbering, settings and
// comment-extension parts that are set.
std::vector<std::string> StoryList::all() const
{
    std::vector<std::string> parts = referenceStories();
    appendIfSet(parts, styles);
    appendIfSet(parts, numbering);
    appendIfSet(parts, settings);
    appendIfSet(parts, commentsExtended);
    appendIfSet(parts, commentsIds);
    appendIfSet(parts, commentsExtensible);
    return parts;
}

std::vector<std::string> StoryList::referenceStories() const
{
    // The main part always leads the list, even when its name is empty.
    std::vector<std::string> parts{main};
    parts.insert(parts.end(), headersAndFooters.begin(), headersAndFooters.end());
    appendIfSet(parts, footnotes);
    appendIfSet(parts, endnotes);
    appendIfSet(parts, comments);
    return parts;
}

StoryList ListStories(const std::string& mainPart, const std::vector<Relationship>& mainRelationships)
{
    StoryList stories;
    stories.main = mainPart;
    auto single = [&](std::string_view type) {
        const Relationship* relationship = FindByType(mainRelationships, type);
        return relationship ? relationship->target : std::string();
    };
    // External targets are skipped; every internal header or footer relationship is taken, in the
    // order the relationships are listed.
    for (const auto& relationship : mainRelationships)
        if (!relationship.external && (IsType(relationship, kHeader) || IsType(relationship, kFooter)))
            stories.headersAndFooters.push_back(relationship.target);
    stories.footnotes = single(kFootnotes);
    stories.endnotes = single(kEndnotes);
    stories.comments = single(kComments);
    stories.styles = single(kStyles);
    stories.numbering = single(kNumbering);
    stories.settings = single(kSettings);
    // The type is matched whole, with no IsType test. The first internal relationship of that
    // exact type wins, and the result is empty when there is none.
    auto byFullType = [&](std::string_view type) {
        for (const auto& relationship : mainRelationships)
            if (!relationship.external && relationship.type == type)
                return relationship.target;
        return std::string();
    };
    stories.commentsExtended = byFullType(kCommentsExtended);
    stories.commentsIds = byFullType(kCommentsIds);
    stories.commentsExtensible = byFullType(kCommentsExtensible);
    stories.people = byFullType(kPeople);
    return stories;
}

} // namespace engine::ooxml
