/*
 * Turns stored setting texts and the product title into the values start-up needs. A text that
 * will not convert throws with a description that names it, so the caller's trap can report it.
 * All numbers go through one strict parser.
 */
#include "app/StartupValues.h"

#include "common/PathHelpers.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace app {

namespace {

// A decimal number with optional surrounding blanks and sign, as typed into the store.
double ParseNumber(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        throw std::invalid_argument("Type mismatch: the stored value \"" + text + "\" is not a number");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars accepts a leading minus but not a plus, so a plus is skipped by hand.
    if (*begin == '+')
        ++begin;
    double value = 0;
    // chars_format::fixed refuses exponents. Requiring ptr to reach end makes trailing text such
    // as "1x" or "1 2" fail, and isfinite refuses inf and nan.
    const auto result = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        throw std::invalid_argument("Type mismatch: the stored value \"" + text + "\" is not a number");
    return value;
}

} // namespace

std::string ShortTitle(std::string_view title)
{
    std::string_view t = title;
    // The first cut is made even when the title already fits.
    do {
        const auto space = t.rfind(' ');
        if (space == std::string_view::npos)
            break;
        // "A long title" becomes "A long": the first cut always happens, and the loop stops once 6
        // ≤ 40. Longer titles lose words until they fit or no space is left.
        t = t.substr(0, space);
    } while (t.size() > kShortTitleLimit);
    return std::string(t);
}

bool OptionSelectsAccept(const std::string& stored)
{
    return ParseNumber(stored) == 1.0;
}

int CheckBoxStateFromText(const std::string& stored)
{
    const double value = ParseNumber(stored);
    // "1.5" fails here, while "2.0" passes as 2.
    if (value != std::floor(value))
        throw std::invalid_argument("Type mismatch: the stored check box state \"" + stored +
                                    "\" is not a whole number");
    if (value < 0 || value > 2)
        throw std::out_of_range("Invalid property value: " + stored + " is no check box state (0, 1 or 2)");
    return static_cast<int>(value);
}

std::string DefaultOutputFolder(const std::string& desktopFolder)
{
    if (desktopFolder.empty())
        throw std::runtime_error("Invalid procedure call or argument: the desktop folder is unknown");
    return desktopFolder + common::Separator();
}

} // namespace app
