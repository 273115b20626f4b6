// Editing protection and revision tracking as settings.xml records them.
#include "engine/protection/Protection.h"

#include "engine/Basics.h"
#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/TreeWalk.h"

#include <array>
#include <string_view>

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

pugi::xml_node enforcedProtection(pugi::xml_node settingsRoot)
{
    const Prefixes names(settingsRoot);
    const pugi::xml_node protection = settingsRoot.child(names.w("documentProtection").c_str());
    const pugi::xml_attribute enforcement = protection.attribute(names.w("enforcement").c_str());
    if (!protection || !enforcement || !isOn(enforcement))
        return {};
    return protection;
}

} // namespace

Protection ProtectionTypeOf(pugi::xml_node settingsRoot)
{
    const Prefixes names(settingsRoot);
    const pugi::xml_node protection = enforcedProtection(settingsRoot);
    const std::string_view edit = protection.attribute(names.w("edit").c_str()).value();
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

bool HasPassword(pugi::xml_node settingsRoot)
{
    const Prefixes names(settingsRoot);
    const pugi::xml_node protection = enforcedProtection(settingsRoot);
    return !std::string_view(protection.attribute(names.w("hash").c_str()).value()).empty() ||
           !std::string_view(protection.attribute(names.w("hashValue").c_str()).value()).empty();
}

bool LiftProtection(pugi::xml_node settingsRoot)
{
    const Prefixes names(settingsRoot);
    const pugi::xml_node protection = enforcedProtection(settingsRoot);
    if (!protection)
        return false;
    protection.attribute(names.w("enforcement").c_str()).set_value("0");
    return true;
}

bool TrackingOn(pugi::xml_node settingsRoot)
{
    const Prefixes names(settingsRoot);
    const pugi::xml_node track = settingsRoot.child(names.w("trackRevisions").c_str());
    return track && isOn(track.attribute(names.w("val").c_str()));
}

bool TurnTrackingOff(pugi::xml_node settingsRoot)
{
    const Prefixes names(settingsRoot);
    const pugi::xml_node track = settingsRoot.child(names.w("trackRevisions").c_str());
    const bool present = static_cast<bool>(track);
    passes::RemoveTree(track);
    return present;
}

bool TurnTrackingOn(pugi::xml_node settingsRoot)
{
    const Prefixes names(settingsRoot);
    if (TrackingOn(settingsRoot))
        return false;
    TurnTrackingOff(settingsRoot);
    // The settings that come before trackRevisions in the schema's fixed order.
    static constexpr std::array<std::string_view, 31> kEarlier = {"writeProtection",
                                                                  "view",
                                                                  "zoom",
                                                                  "removePersonalInformation",
                                                                  "removeDateAndTime",
                                                                  "doNotDisplayPageBoundaries",
                                                                  "displayBackgroundShape",
                                                                  "printPostScriptOverText",
                                                                  "printFractionalCharacterWidth",
                                                                  "printFormsData",
                                                                  "embedTrueTypeFonts",
                                                                  "embedSystemFonts",
                                                                  "saveSubsetFonts",
                                                                  "saveFormsData",
                                                                  "mirrorMargins",
                                                                  "alignBordersAndEdges",
                                                                  "bordersDoNotSurroundHeader",
                                                                  "bordersDoNotSurroundFooter",
                                                                  "gutterAtTop",
                                                                  "hideSpellingErrors",
                                                                  "hideGrammaticalErrors",
                                                                  "activeWritingStyle",
                                                                  "proofState",
                                                                  "formsDesign",
                                                                  "attachedTemplate",
                                                                  "linkStyles",
                                                                  "stylePaneFormatFilter",
                                                                  "stylePaneSortMethod",
                                                                  "documentType",
                                                                  "mailMerge",
                                                                  "revisionView"};
    pugi::xml_node after;
    for (pugi::xml_node child = settingsRoot.first_child(); child; child = child.next_sibling()) {
        const std::string_view name = child.name();
        for (const auto earlier : kEarlier)
            if (name == names.w(earlier))
                after = child;
    }
    const std::string element = names.w("trackRevisions");
    if (after)
        settingsRoot.insert_child_after(element.c_str(), after);
    else
        settingsRoot.prepend_child(element.c_str());
    return true;
}

} // namespace engine::protection
