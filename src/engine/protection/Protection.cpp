// Editing protection and revision tracking as settings.xml records them.
#include "engine/protection/Protection.h"

#include "engine/Basics.h"
#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/ooxml/TreeWalk.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace engine::protection {

namespace {

using ooxml::Ns;
using ooxml::PartNames;

// On/off values; an absent value means on.
bool isOn(pugi::xml_attribute value)
{
    if (!value)
        return true;
    const std::string_view text = value.value();
    return text == "true" || text == "on" || text == "1";
}

pugi::xml_node enforcedProtection(pugi::xml_node settingsRoot, const PartNames& names)
{
    const pugi::xml_node protection = names.child(settingsRoot, Ns::W, "documentProtection");
    const pugi::xml_attribute enforcement = names.attrW(protection, "enforcement");
    if (!protection || !enforcement || !isOn(enforcement))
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
    return track && isOn(names.attrW(track, "val"));
}

} // namespace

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

bool HasPassword(pugi::xml_node settingsRoot)
{
    const PartNames names(settingsRoot);
    const pugi::xml_node protection = enforcedProtection(settingsRoot, names);
    return !std::string_view(names.attrW(protection, "hash").value()).empty() ||
           !std::string_view(names.attrW(protection, "hashValue").value()).empty();
}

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
    const pugi::xml_node track = trackingSwitch(settingsRoot, PartNames(settingsRoot));
    const bool present = static_cast<bool>(track);
    passes::RemoveTree(track);
    return present;
}

bool TurnTrackingOn(pugi::xml_node settingsRoot)
{
    const PartNames names(settingsRoot);
    if (trackingOn(settingsRoot, names))
        return false;
    passes::RemoveTree(trackingSwitch(settingsRoot, names));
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
        const ooxml::ElementName name = names.element(child);
        if (name.ns == Ns::W && std::find(kEarlier.begin(), kEarlier.end(), name.local) != kEarlier.end())
            after = child;
    }
    const std::string element = names.qualify(Ns::W, "trackRevisions");
    pugi::xml_node track =
        after ? settingsRoot.insert_child_after(element.c_str(), after) : settingsRoot.prepend_child(element.c_str());
    // The part's prefix may be declared only below the root, out of scope here.
    const std::string_view prefix = ooxml::Split(track.name()).prefix;
    if (const auto uri = ooxml::NamespaceInScope(track, prefix);
        uri != ooxml::kWordNamespace && uri != ooxml::kWordStrictNamespace)
        track.append_attribute(prefix.empty() ? "xmlns" : ("xmlns:" + std::string(prefix)).c_str())
            .set_value(std::string(ooxml::kWordNamespace).c_str());
    return true;
}

} // namespace engine::protection
