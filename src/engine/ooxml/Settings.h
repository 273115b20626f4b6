// Switches of settings.xml: reading an on/off value and adding a switch where the schema wants it.
#pragma once

#include "engine/ooxml/RevisionCatalogue.h"

#include <pugixml.hpp>

#include <string_view>

namespace engine::ooxml {

// An on/off value of WordprocessingML; an absent value means on.
bool IsOn(pugi::xml_attribute value);

// Adds the empty switch w:local to the settings at its place in the schema's fixed order: after every
// setting the schema puts before it. local must be one of the settings up to w:trackRevisions.
pugi::xml_node InsertSetting(pugi::xml_node settingsRoot, const PartNames& names, std::string_view local);

// Makes the switch w:local present and on; false when it already was.
bool SwitchSettingOn(pugi::xml_node settingsRoot, std::string_view local);

} // namespace engine::ooxml
