// The one list of the XML parts of a document that hold text stories or revision snapshots.
#pragma once

#include "engine/ooxml/Relationships.h"

#include <string>
#include <vector>

namespace engine::ooxml {

// Part names (no leading slash) found through the main part's relationships; empty when absent.
// The glossary is deliberately not listed: its building blocks are not part of the document's text.
struct StoryList
{
    std::string main;
    std::vector<std::string> headersAndFooters; // every header and footer part, in relationship order
    std::string footnotes;
    std::string endnotes;
    std::string comments;
    std::string styles;
    std::string numbering;
    std::string settings;
    // Parts Word keeps beside the comments (threads, durable ids); empty when absent.
    std::string commentsExtended;
    std::string commentsIds;
    std::string commentsExtensible;
    // The people of the comments and tracked changes; not parsed when the document opens.
    std::string people;

    // Every listed part, main first; all of them are parsed when the document opens.
    std::vector<std::string> all() const;
    // The stories in which note and comment references can live.
    std::vector<std::string> referenceStories() const;
};

// Builds the list from the main part's relationships.
StoryList ListStories(const std::string& mainPart, const std::vector<Relationship>& mainRelationships);

} // namespace engine::ooxml
