// What an OOXML package holds that a document leaving the house should not: read, never changed.
#pragma once

#include "engine/Engine.h"
#include "engine/ooxml/RevisionCatalogue.h"

#include <pugixml.hpp>

namespace engine {

class DocumentState;

// What the headers and footers hold, gathered one part at a time while an opening for reading parses them.
class HeaderFooterScan
{
public:
    void read(pugi::xml_node root, const ooxml::PartNames& names);
    // Adds what was gathered to contents, as walking the headers and footers after the main text would.
    void addTo(Contents& contents) const;

private:
    Contents m_contents;
};

// Fills contents' tracked changes, comments, frames, people, hidden text, variables and custom properties,
// parsing every part the document does not keep once; the headers and footers are taken from headersAndFooters
// when the opening gathered them.
void ScanPackage(DocumentState& document, Contents& contents, const HeaderFooterScan* headersAndFooters = nullptr);

} // namespace engine
