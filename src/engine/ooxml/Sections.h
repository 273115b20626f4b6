// Sections of the main text and the header and footer references they carry.
#pragma once

#include "engine/ooxml/RevisionCatalogue.h"

#include <pugixml.hpp>

#include <array>
#include <string>
#include <vector>

namespace engine::ooxml {

// The section properties of the body in order: those of section-ending paragraphs, then the body's
// own. A body without any holds one section, given as a null node.
std::vector<pugi::xml_node> SectionProperties(pugi::xml_node documentRoot, const PartNames& names);

// The r:ids of one section's headers and footers by kind: [0] primary, [1] first page, [2] even pages;
// "" when there is none.
struct HeaderFooterIds
{
    std::array<std::string, 3> headers;
    std::array<std::string, 3> footers;
};

// For every section, the header and footer ids it uses: its own, or for each kind it has none of,
// those of the nearest earlier section that has one. Found in one pass, as sections are many.
std::vector<HeaderFooterIds> InheritedReferenceIds(const std::vector<pugi::xml_node>& sections, const PartNames& names);

// Every r:id a header or footer reference of any section names.
std::vector<std::string> AllReferenceIds(const std::vector<pugi::xml_node>& sections, const PartNames& names);

} // namespace engine::ooxml
