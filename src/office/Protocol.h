// The line protocol between the engine and corvanel-office: one request per line, fields separated by TAB,
// and in every field "\" written "\\", TAB "\t" and newline "\n".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace office {

std::string escapeField(std::string_view field);
// Empty when the field holds a backslash that starts no known escape.
std::optional<std::string> unescapeField(std::string_view field);

// The fields of one request line (without its newline); empty when a field is badly escaped.
std::optional<std::vector<std::string>> parseLine(std::string_view line);

using Fields = std::vector<std::pair<std::string, std::string>>;

// "ok" and its key=value fields, or "error" and a message, as one line with its newline.
std::string okReply(const Fields& fields = {});
std::string errorReply(std::string_view message);

} // namespace office
