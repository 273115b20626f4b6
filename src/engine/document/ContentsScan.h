// What an OOXML package holds that a document leaving the house should not: read, never changed.
#pragma once

#include "engine/Engine.h"
#include "engine/document/DocumentState.h"
#include "engine/ooxml/Sections.h"

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// What one story part holds, whichever story it is: the story decides where its changes count.
struct StoryFindings
{
    ChangeKinds outsideTextBoxes;
    ChangeKinds inTextBoxes;
    std::size_t hiddenText = 0;
    bool frameProperties = false;                  // outside text boxes
    bool footer = false;                           // the part's root is a footer
    std::optional<ooxml::SectionSummary> sections; // of the main text, when its text tells them
    std::vector<Person> people;                    // the authors of its changes, in the order first found
};

// The stories of an opening for reading alone, gathered part by part while it loads them: from each part's text
// before its tree is built where the text alone tells, otherwise from the tree.
class StoryScans : public PartReader
{
public:
    StoryScans() { m_footers.footer = true; }
    bool readText(const std::string& part, const StoryText& text) override;
    void readHeaderOrFooter(pugi::xml_node root, ooxml::Declarations declarations) override;
    const ooxml::SectionSummary* sectionsIn(const std::string& part) const override;
    // What a story other than the headers and footers holds, or nullptr when it was not read.
    const StoryFindings* find(const std::string& part) const;
    // What the headers and footers hold together (a mail merge has thousands), their authors in the order the
    // opening read them.
    const StoryFindings& headers() const { return m_headers; }
    const StoryFindings& footers() const { return m_footers; }
    const std::vector<Person>& headerAndFooterPeople() const { return m_headerAndFooterPeople; }

private:
    void addHeaderOrFooter(const StoryFindings& found);

    std::unordered_map<std::string, StoryFindings> m_found;
    StoryFindings m_headers;
    StoryFindings m_footers;
    std::vector<Person> m_headerAndFooterPeople;
};

// Fills contents' tracked changes, comments, frames, people, hidden text, variables and custom properties,
// parsing every part the document does not keep once; the stories are taken from scans where it read them.
void ScanPackage(DocumentState& document, Contents& contents, const StoryScans* scans = nullptr);

} // namespace engine
