// Editing protection and revision tracking as settings.xml records them.
#include "engine/protection/Protection.h"

#include "engine/WordAutomation.h"
#include "engine/passes/TreeWalk.h"

namespace engine::protection {

namespace {

using ooxml::Prefixes;

// On/off values; an absent value means on.
bool isOn(pugi::xml_attribute value)
{
    if (!value)
        return true;
    const std::string_view text = value.value();
    return text == "true" || text == "on" || text == "1";
}

pugi::xml_node enforcedProtection(pugi::xml_node settingsRoot, const Prefixes& names)
{
    const pugi::xml_node protection = settingsRoot.child(names.w("documentProtection").c_str());
    const pugi::xml_attribute enforcement = protection.attribute(names.w("enforcement").c_str());
    if (!protection || !enforcement || !isOn(enforcement))
        return {};
    return protection;
}

} // namespace

int ProtectionTypeOf(pugi::xml_node settingsRoot, const Prefixes& names)
{
    const pugi::xml_node protection = enforcedProtection(settingsRoot, names);
    const std::string_view edit = protection.attribute(names.w("edit").c_str()).value();
    if (edit == "trackedChanges")
        return wdAllowOnlyRevisions;
    if (edit == "comments")
        return wdAllowOnlyComments;
    if (edit == "forms")
        return wdAllowOnlyFormFields;
    if (edit == "readOnly")
        return wdAllowOnlyReading;
    return wdNoProtection;
}

bool HasPassword(pugi::xml_node settingsRoot, const Prefixes& names)
{
    const pugi::xml_node protection = enforcedProtection(settingsRoot, names);
    return !std::string_view(protection.attribute(names.w("hash").c_str()).value()).empty() ||
           !std::string_view(protection.attribute(names.w("hashValue").c_str()).value()).empty();
}

bool LiftProtection(pugi::xml_node settingsRoot, const Prefixes& names)
{
    const pugi::xml_node protection = enforcedProtection(settingsRoot, names);
    if (!protection)
        return false;
    protection.attribute(names.w("enforcement").c_str()).set_value("0");
    return true;
}

bool TrackingOn(pugi::xml_node settingsRoot, const Prefixes& names)
{
    const pugi::xml_node track = settingsRoot.child(names.w("trackRevisions").c_str());
    return track && isOn(track.attribute(names.w("val").c_str()));
}

bool TurnTrackingOff(pugi::xml_node settingsRoot, const Prefixes& names)
{
    const pugi::xml_node track = settingsRoot.child(names.w("trackRevisions").c_str());
    const bool present = static_cast<bool>(track);
    passes::RemoveTree(track);
    return present;
}

} // namespace engine::protection
