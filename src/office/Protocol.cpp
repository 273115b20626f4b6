/*
 * Encodes and decodes a line protocol: fields are separated by tabs, a line ends in a newline, and
 * a backslash, tab or newline inside a field is written as a backslash followed by a backslash, t
 * or n. escapeField and unescapeField are inverses, parseLine splits an incoming line, and okReply
 * and errorReply build outgoing ones.
 */
#include "Protocol.h"

namespace office {

std::string escapeField(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (char c : field) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescapeField(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        // A backslash at the very end, or one followed by anything other than a backslash, t or n,
        // makes the whole field invalid rather than giving a partial string.
        if (++i == field.size())
            return std::nullopt;
        switch (field[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::vector<std::string>> parseLine(std::string_view line)
{
    // A trailing carriage return is dropped, so CRLF lines parse the same; every tab starts a new
    // field, so an empty line gives one empty field, and "a" followed by a tab gives "a" and an
    // empty field.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::vector<std::string> fields;
    while (true) {
        const auto tab = line.find('\t');
        auto field = unescapeField(line.substr(0, tab));
        if (!field)
            return std::nullopt;
        fields.push_back(std::move(*field));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

std::string okReply(const Fields& fields)
{
    std::string line = "ok";
    // Values are escaped, so a tab or newline inside one cannot split the reply line.
    for (const auto& [key, value] : fields)
        line += '\t' + key + '=' + escapeField(value);
    return line + '\n';
}

std::string errorReply(std::string_view message)
{
    return "error\t" + escapeField(message) + '\n';
}

} // namespace office
