// Texts and conversions the start-up sequence derives from the product title and the stored choices.
#pragma once

#include <string>
#include <string_view>

namespace app {

// The program's title: the window's caption and the settings section.
inline constexpr const char* kProductTitle = "Corvanel";
// Longest short title, in characters.
inline constexpr std::size_t kShortTitleLimit = 40;

// The title cut at word ends to kShortTitleLimit characters or fewer; at least one word goes
// whenever there is a space to cut at, and a title without a space keeps itself whole.
std::string ShortTitle(std::string_view title);

// True when a stored "Option" text selects "Accept All Changes" (its number is 1), false for any
// other number; throws std::invalid_argument naming the text when it is not a number.
bool OptionSelectsAccept(const std::string& stored);

// The check box state (0 unchecked, 1 checked, 2 greyed) of a stored "Check1" text; throws
// std::invalid_argument when the text is not a whole number and std::out_of_range when the
// number is no check box state.
int CheckBoxStateFromText(const std::string& stored);

// The desktop folder followed by the separator; throws std::runtime_error when the desktop
// folder is unknown (the empty text).
std::string DefaultOutputFolder(const std::string& desktopFolder);

} // namespace app
