// Taking people's names out of a document's XML before it leaves the house.
#pragma once

#include <pugixml.hpp>

namespace engine::privacy {

// The name every author is given.
inline constexpr const char* kNeutralAuthor = "Author";

// Gives every w:author under root the neutral name and drops the initials of comments; true when
// anything changed.
bool NeutraliseAuthors(pugi::xml_node root);

// Empties the creator and last-modified-by of docProps/core.xml; true when either held anything.
bool ClearCoreProperties(pugi::xml_node coreRoot);

// Removes the company and manager of docProps/app.xml; true when either was there.
bool RemoveCompanyAndManager(pugi::xml_node appRoot);

// Switches on the setting that makes the word processor keep personal information out of later saves;
// true when it was not on.
bool KeepPersonalInformationOut(pugi::xml_node settingsRoot);

} // namespace engine::privacy
