/*
 * Renders every field of an engine Contents as plain text so tests can compare whole inspections
 * as strings. It writes one line per story kind with seven change counts, then a revisions line
 * and a line of counts and flags. Last come one line per person with where they appear, and one
 * line each per variable and custom property.
 */
#include "support/ContentsText.h"

#include <sstream>

namespace testsupport {

std::string ContentsText(const engine::Contents& contents)
{
    std::ostringstream text;
    // Story kinds are walked by index from 0 up to kStoryKinds, so the lines follow the StoryKind
    // numbering.
    for (std::size_t kind = 0; kind < engine::kStoryKinds; ++kind) {
        const engine::ChangeKinds& changes = contents.changes[kind];
        text << engine::StoryKindName(static_cast<engine::StoryKind>(kind)) << ": " << changes.insertions << ' '
             << changes.deletions << ' ' << changes.moves << ' ' << changes.formatting << ' ' << changes.tableRows
             << ' ' << changes.tableCells << ' ' << changes.other << '\n';
    }
    const engine::RevisionCounts& revisions = contents.revisions;
    // protection is cast to int so an enumeration prints as its number rather than failing to
    // stream.
    text << "revisions: " << revisions.main << ' ' << revisions.headersAndFooters << ' ' << revisions.footnotes << ' '
         << revisions.endnotes << ' ' << revisions.comments << ' ' << revisions.stylesAndNumbering << '\n'
         << "comments " << contents.comments << ", frames " << contents.frames << ", sections " << contents.sections
         << ", tracking " << contents.trackingOn << ", protection " << static_cast<int>(contents.protection) << ' '
         << contents.protectionHasPassword << ", hidden " << contents.hiddenText << '\n';
    // People, variables and properties print in the order the Contents holds them; an empty list
    // prints no line.
    for (const auto& person : contents.people) {
        text << "person " << person.name << ':';
        for (const auto& where : person.where)
            text << ' ' << where;
        text << '\n';
    }
    for (const auto& variable : contents.variables)
        text << "variable " << variable << '\n';
    for (const auto& property : contents.customProperties)
        text << "property " << property << '\n';
    return text.str();
}

} // namespace testsupport
