// The reversible scrambling of the stored sample list.
#pragma once

#include <functional>
#include <string>

namespace doclist {

// Adds the key's codes, cycling through the key, to the UTF-8 bytes of text (wrapping above 255
// to 1..), one result character per byte, U+0001 to U+00FF, returned UTF-8 encoded. Lets pending
// events run (yield, when given) before every character. Throws std::invalid_argument for an empty key.
std::string ScrambleText(const std::string& text, const std::string& key, const std::function<void()>& yield = {});

// Undoes ScrambleText with the same key, giving back the original UTF-8 text.
std::string UnscrambleText(const std::string& text, const std::string& key, const std::function<void()>& yield = {});

} // namespace doclist
