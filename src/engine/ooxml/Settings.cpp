// Switches of settings.xml: reading an on/off value and switching one on where the schema wants it.
#include "engine/ooxml/Settings.h"

#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/TreeWalk.h"

#include <algorithm>
#include <array>
#include <string>

namespace engine::ooxml {

namespace {

// The head of the schema's order of settings, as far as a switch is ever added.
constexpr std::array<std::string_view, 32> kOrder = {"writeProtection",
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
                                                     "revisionView",
                                                     "trackRevisions"};

// Places a new w:local element by the schema's order. Its new sibling is the last W-namespace
// child of the root whose local name comes before local in kOrder; when there is none, the new
// element goes first. Settings the schema puts after local are left where they are.
pugi::xml_node InsertSetting(pugi::xml_node settingsRoot, const PartNames& names, std::string_view local)
{
    // end marks local's place in kOrder, and only names before it count as earlier settings. For
    // "view" (index 1), only "writeProtection" counts; for "trackRevisions" (index 31), all 31
    // names before it count. A local not in kOrder gives end(), so every listed name counts.
    const auto end = std::find(kOrder.begin(), kOrder.end(), local);
    pugi::xml_node after;
    for (pugi::xml_node child = settingsRoot.first_child(); child; child = child.next_sibling()) {
        const ElementName name = names.element(child);
        // The loop keeps overwriting after, so the new element follows the last earlier setting in
        // document order, even if the part lists settings out of the schema's order.
        if (name.ns == Ns::W && std::find(kOrder.begin(), end, name.local) != end)
            after = child;
    }
    // qualify gives the prefix the part itself uses for W, so the new name matches its siblings.
    const std::string element = names.qualify(Ns::W, local);
    pugi::xml_node setting =
        after ? settingsRoot.insert_child_after(element.c_str(), after) : settingsRoot.prepend_child(element.c_str());
    // The part's prefix may be declared only below the root, out of scope here.
    const std::string_view prefix = Split(setting.name()).prefix;
    // The new element is declared as WordprocessingML only when the prefix in scope there names
    // neither the transitional nor the strict Word namespace. Then it binds that prefix (or the
    // default namespace, for an empty prefix) to the transitional one on the element itself.
    if (const auto uri = NamespaceInScope(setting, prefix); uri != kWordNamespace && uri != kWordStrictNamespace)
        setting.append_attribute(prefix.empty() ? "xmlns" : ("xmlns:" + std::string(prefix)).c_str())
            .set_value(std::string(kWordNamespace).c_str());
    return setting;
}

} // namespace

// An absent attribute counts as on. Among present values, only "true", "on" and "1" count as on,
// compared exactly. So "off", "0", "false", "On" and anything else count as off.
bool IsOn(pugi::xml_attribute value)
{
    if (!value)
        return true;
    const std::string_view text = value.value();
    return text == "true" || text == "on" || text == "1";
}

bool SwitchSettingOn(pugi::xml_node settingsRoot, std::string_view local)
{
    // Built from the whole tree, so the lookups below see prefixes wherever the part declares
    // them.
    const PartNames names(settingsRoot);
    const pugi::xml_node setting = names.child(settingsRoot, Ns::W, local);
    // A setting that is already present and on is left untouched, and nothing is inserted.
    if (setting && IsOn(names.attrW(setting, "val")))
        return false;
    // A setting that is present but off is dropped and added again rather than edited. The new
    // copy therefore gets its place from kOrder and carries no w:val, which IsOn reads as on.
    passes::RemoveTree(setting);
    InsertSetting(settingsRoot, names, local);
    return true;
}

} // namespace engine::ooxml
