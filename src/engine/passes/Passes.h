// The ordered passes applied to one story part, and what they share.
#pragma once

#include "engine/ooxml/RevisionCatalogue.h"

#include <pugixml.hpp>

#include <unordered_set>
#include <vector>

namespace engine::passes {

// One story part under work: its root and the meaning of its prefixes.
struct Story
{
    pugi::xml_node root;
    ooxml::PartNames names;
    std::unordered_set<const void*> emptyBefore; // wrappers that held nothing before any pass ran
};

// First of all: notes the inline wrappers that are already empty, so clean-up leaves them alone.
void RememberEmptyWrappers(Story& story);

// Reject only: restores property snapshots, drops inserted cells and numbering, undoes cell merges.
void RestoreForReject(Story& story);
// Reject only: turns every insertion into a deletion and back, so the accept passes finish the job.
void ReverseRevisions(Story& story);

// Accept pipeline, in this order.
void DropSnapshots(Story& story);
void ApplyContentRevisions(Story& story);
void ApplyTableRevisions(Story& story);
void ApplyWrapperRevisions(Story& story);
void JoinParagraphs(Story& story);
void RepairFields(Story& story);
void CleanUp(Story& story);

// Removes the given disjoint subtrees. Bookmarks, comment ranges and permission ranges whose partner
// survives move to where the subtree was, so pairs stay complete.
void RemoveKeepingAnchors(const Story& story, const std::vector<pugi::xml_node>& roots);

// True when node or anything under it is a deletion flag or wrapper.
bool HoldsDeletion(const Story& story, pugi::xml_node node);

// True for an ins/del element that flags a paragraph mark (w:pPr/w:rPr).
bool IsParagraphMarkFlag(const Story& story, pugi::xml_node node);

} // namespace engine::passes
