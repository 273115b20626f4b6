// Editing protection and revision tracking as settings.xml records them.
#include "engine/protection/Protection.h"

#include "engine/Basics.h"
#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/ooxml/Settings.h"
#include "engine/ooxml/TreeWalk.h"

#include <string>
#include <string_view>

namespace engine::protection {

namespace {

using ooxml::IsOn;
using ooxml::Ns;
using ooxml::PartNames;

// Yields w:documentProtection only when its enforcement attribute exists and reads as on;
// otherwise a null node, which the callers below read without checking and treat as no protection.
pugi::xml_node enforcedProtection(pugi::xml_node settingsRoot, const PartNames& names)
{
    const pugi::xml_node protection = names.child(settingsRoot, Ns::W, "documentProtection");
    const pugi::xml_attribute enforcement = names.attrW(protection, "enforcement");
    if (!protection || !enforcement || !IsOn(enforcement))
        return {};
    return protection;
}

pugi::xml_node trackingSwitch(pugi::xml_node settingsRoot, const PartNames& names)
{
    return names.child(settingsRoot, Ns::W, "trackRevisions");
}

bool trackingOn(pugi::xml_node settingsRoot, const PartNames& names)
{
    const pugi::xml_node track = trackingSwitch(settingsRoot, names);
    // The element alone is not enough: its w:val must also read as on.
    return track && IsOn(names.attrW(track, "val"));
}

} // namespace

// An unrecognised or missing edit value falls through to None, as does any protection whose
// enforcement is off.
Protection ProtectionTypeOf(pugi::xml_node settingsRoot)
{
    const PartNames names(settingsRoot);
    const pugi::xml_node protection = enforcedProtection(settingsRoot, names);
    const std::string_view edit = names.attrW(protection, "edit").value();
    if (edit == "trackedChanges")
        return Protection::TrackedChangesOnly;
    if (edit == "comments")
        return Protection::CommentsOnly;
    if (edit == "forms")
        return Protection::FormFieldsOnly;
    if (edit == "readOnly")
        return Protection::ReadOnly;
    return Protection::None;
}

// Either the hash or the hashValue attribute counts as a verifier, but only when its value is
// non-empty.
bool HasPassword(pugi::xml_node settingsRoot)
{
    const PartNames names(settingsRoot);
    const pugi::xml_node protection = enforcedProtection(settingsRoot, names);
    return !std::string_view(names.attrW(protection, "hash").value()).empty() ||
           !std::string_view(names.attrW(protection, "hashValue").value()).empty();
}

// Only the enforcement flag is rewritten to "0"; the edit value and any hash stay, so afterwards
// enforcedProtection finds nothing and ProtectionTypeOf returns None while the element remains.
bool LiftProtection(pugi::xml_node settingsRoot)
{
    const PartNames names(settingsRoot);
    const pugi::xml_node protection = enforcedProtection(settingsRoot, names);
    if (!protection)
        return false;
    names.attrW(protection, "enforcement").set_value("0");
    return true;
}

bool TrackingOn(pugi::xml_node settingsRoot)
{
    return trackingOn(settingsRoot, PartNames(settingsRoot));
}

bool TurnTrackingOff(pugi::xml_node settingsRoot)
{
    // Whether the switch existed is read before the element is removed, because the handle is gone
    // afterwards; a switch whose val is off is still removed and still reported as a change.
    const pugi::xml_node track = trackingSwitch(settingsRoot, PartNames(settingsRoot));
    const bool present = static_cast<bool>(track);
    passes::RemoveTree(track);
    return present;
}

bool TurnTrackingOn(pugi::xml_node settingsRoot)
{
    return ooxml::SwitchSettingOn(settingsRoot, "trackRevisions");
}

} // namespace engine::protection
