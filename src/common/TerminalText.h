// Text that is safe to print on a terminal: no line break splits a report line, no escape sequence in a
// file name reaches the terminal.
#pragma once

#include <string>
#include <string_view>

namespace common {

// name as `ls` quotes it in its shell-escape style ('a'$'\n''b.docx') when it holds a control character
// or bytes that are not UTF-8; any other name unchanged.
std::string QuotedForTerminal(std::string_view name);

// text with every control character and every byte that is not UTF-8 written as a backslash escape
// (\n, \t, \033, \377, ...); all else unchanged.
std::string EscapedForTerminal(std::string_view text);

} // namespace common
