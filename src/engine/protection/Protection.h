// Editing protection and revision tracking as settings.xml records them (prefixes as the part declares them).
#pragma once

#include "engine/Basics.h"

#include <pugixml.hpp>

#include <string>

namespace engine::protection {

// The protection a settings root enforces (None when it enforces none); the root may be null.
Protection ProtectionTypeOf(pugi::xml_node settingsRoot);

// True when enforced protection carries a password verifier.
bool HasPassword(pugi::xml_node settingsRoot);

// Switches enforcement off, keeping the restriction remembered as Word does; returns whether the tree changed.
bool LiftProtection(pugi::xml_node settingsRoot);

// True when new edits would be tracked.
bool TrackingOn(pugi::xml_node settingsRoot);

// Removes the tracking switch; returns whether the tree changed.
bool TurnTrackingOff(pugi::xml_node settingsRoot);

// Puts the tracking switch, on, at its place among the settings; returns whether the tree changed.
bool TurnTrackingOn(pugi::xml_node settingsRoot);

} // namespace engine::protection
