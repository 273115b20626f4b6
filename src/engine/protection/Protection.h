// Editing protection and revision tracking as settings.xml records them.
#pragma once

#include "engine/ooxml/Namespaces.h"

#include <pugixml.hpp>

#include <string>

namespace engine::protection {

// The object model's protection type (wdNoProtection when none is enforced) of a settings root,
// which may be null.
int ProtectionTypeOf(pugi::xml_node settingsRoot, const ooxml::Prefixes& names);

// True when enforced protection carries a password verifier.
bool HasPassword(pugi::xml_node settingsRoot, const ooxml::Prefixes& names);

// Switches enforcement off, keeping the restriction remembered as Word does; returns whether the tree changed.
bool LiftProtection(pugi::xml_node settingsRoot, const ooxml::Prefixes& names);

// True when new edits would be tracked.
bool TrackingOn(pugi::xml_node settingsRoot, const ooxml::Prefixes& names);

// Removes the tracking switch; returns whether the tree changed.
bool TurnTrackingOff(pugi::xml_node settingsRoot, const ooxml::Prefixes& names);

// Puts the tracking switch, on, at its place among the settings; returns whether the tree changed.
bool TurnTrackingOn(pugi::xml_node settingsRoot, const ooxml::Prefixes& names);

} // namespace engine::protection
