// Switches of settings.xml: reading an on/off value and switching one on where the schema wants it.
#pragma once

#include "engine/ooxml/RevisionCatalogue.h"

#include <pugixml.hpp>

#include <string_view>

namespace engine::ooxml {

// An on/off value of WordprocessingML; an absent value means on.
bool IsOn(pugi::xml_attribute value);

// Makes the switch w:local present and on, a new one at its place in the schema's fixed order (after
// every setting the schema puts before it); false when it already was on. local is one of the settings
// up to w:trackRevisions.
bool SwitchSettingOn(pugi::xml_node settingsRoot, std::string_view local);

} // namespace engine::ooxml
