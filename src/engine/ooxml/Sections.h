// Sections of the main text and the header and footer references they carry.
#pragma once

#include "engine/ooxml/Namespaces.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace engine::ooxml {

// The section properties of the body in order: those of section-ending paragraphs, then the body's
// own. A body without any holds one section, given as a null node.
std::vector<pugi::xml_node> SectionProperties(pugi::xml_node documentRoot, const Prefixes& names);

// The r:id of the header (or footer) of kind 1 primary, 2 first page, 3 even pages in section index
// (from 0), inherited from earlier sections when the section has none of its own; "" when none has.
std::string ReferenceId(const std::vector<pugi::xml_node>& sections, std::size_t index, bool footer, int kind,
                        const Prefixes& names);

// Every r:id a header or footer reference of any section names.
std::vector<std::string> AllReferenceIds(const std::vector<pugi::xml_node>& sections, const Prefixes& names);

} // namespace engine::ooxml
