/*
 * Reads corvanel-batch's arguments into CliOptions, an InfoRequest or a UsageError, and supplies
 * the usage text. A first pass answers --help and --version before anything else is checked. A
 * second pass takes the first non-option word as the command and later ones as paths, sets flags,
 * and reads the value options in either "--name value" or "--name=value" form. The final checks
 * differ for inspect and for accept or reject.
 */
#include "cli/CliOptions.h"

#include <charconv>

namespace cli {

namespace {

constexpr unsigned kMaxJobs = 256;
constexpr const char* kNoPaths = "name at least one document or folder";

std::optional<unsigned> parseJobs(const std::string& text)
{
    unsigned value = 0;
    // from_chars takes digits only, so "+4", "-1" and " 4" fail; the end check rejects "4x"; "0"
    // and "300" fail the range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxJobs)
        return std::nullopt;
    return value;
}

} // namespace

std::string UsageText()
{
    return "Usage: corvanel-batch accept|reject [OPTIONS] --output DIR PATH...\n"
           "       corvanel-batch inspect [--json] [--strict] [--ext EXT] [--jobs N] PATH...\n"
           "\n"
           "Accepts or rejects every tracked change of Word documents (.docx, .docm, .dotx, .dotm,\n"
           "and .doc, .dot, .rtf, .odt) and saves the clean copies under their own names and formats\n"
           "in DIR. The .doc, .dot, .rtf and .odt documents (told apart by content, not by name) are\n"
           "cleaned by LibreOffice run headless, one office for the whole run; they need the package\n"
           "libreoffice-writer.\n"
           "A PATH that is a folder contributes the documents of the folder and all its sub-folders.\n"
           "\n"
           "Options:\n"
           "  --output DIR           folder the processed documents are saved in (required, must exist)\n"
           "  --turn-off-tracking    switch change tracking off in every saved document\n"
           "  --remove-comments      remove every comment, its marks and the parts only comments use\n"
           "  --remove-personal-info remove authors' names (\"Author\" instead), the document properties'\n"
           "                         creator, last editor, company and manager, and the people part\n"
           "  --ext EXT              take the files of folders whose extension is EXT (\"*\" for every file);\n"
           "                         without it every .docx, .docm, .dotx, .dotm, .doc, .dot, .rtf and\n"
           "                         .odt file is taken\n"
           "  --jobs N               documents processed at the same time (default: number of cores)\n"
           "  --json                 inspect: one JSON object per document and line\n"
           "  --strict               inspect: tracking on, hidden text, protection, document variables\n"
           "                         and custom properties make the status 1 too\n"
           "  --help                 show this text and exit\n"
           "  --version              show the version and exit\n"
           "\n"
           "Exit status: 0 when every document was saved, 1 when one or more were not,\n"
           "2 when the command line cannot be used (bad arguments, no documents, no output folder),\n"
           "130 when interrupted (the documents already under way are finished first).\n"
           "inspect reads the documents and changes nothing; it exits with 0 when none holds a tracked\n"
           "change, a comment or a person's name, 1 when one does or cannot be read, 2 for a bad command line.\n";
}

std::variant<CliOptions, InfoRequest, UsageError> ParseCommandLine(const std::vector<std::string>& args,
                                                                   unsigned defaultJobs)
{
    // Help and version answer whatever else the line holds.
    for (const auto& arg : args) {
        // After "--" an argument spelled --help is a path, not a request.
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h")
            return InfoRequest::Help;
        if (arg == "--version")
            return InfoRequest::Version;
    }
    CliOptions options;
    // A default of 0 becomes 1.
    options.jobs = defaultJobs < 1 ? 1 : defaultJobs;
    std::optional<revisions::Mode> mode;
    bool inspect = false;
    bool outputGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone "-" is not an option, so it becomes the command word or a path, as does
        // everything after "--".
        const bool isOption = !optionsEnded && arg.size() > 1 && arg.front() == '-';
        if (!isOption) {
            // Options may come before the command word, so "--jobs 2 accept x" is accepted; a
            // second "accept" is taken as a path.
            if (!mode && !inspect && (arg == "accept" || arg == "reject"))
                mode = arg == "accept" ? revisions::Mode::Accept : revisions::Mode::Reject;
            else if (!mode && !inspect && arg == "inspect")
                inspect = true;
            else if (!mode && !inspect)
                return UsageError{"the first argument must be accept, reject or inspect, not '" + arg + "'"};
            else
                options.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--turn-off-tracking") {
            options.turnOffTracking = true;
            continue;
        }
        if (arg == "--remove-comments") {
            options.removals.comments = true;
            continue;
        }
        if (arg == "--remove-personal-info") {
            options.removals.personalInformation = true;
            continue;
        }
        if (arg == "--json" || arg == "--strict") {
            (arg == "--json" ? options.json : options.strict) = true;
            continue;
        }
        // Options with a value: "--name value" or "--name=value".
        std::optional<std::string> value;
        // The split is at the first '=', so "--ext=a=b" gives the extension "a=b".
        if (const auto equals = arg.find('='); equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        }
        if (arg != "--output" && arg != "--ext" && arg != "--jobs")
            return UsageError{"unknown option '" + arg + "'"};
        // The next argument is taken even if it starts with '-', so "--output --json" names a
        // folder "--json".
        if (!value) {
            if (i + 1 >= args.size())
                return UsageError{"option '" + arg + "' needs a value"};
            value = args[++i];
        }
        if (arg == "--output") {
            // This rejects "--output=" and an empty next argument.
            if (value->empty())
                return UsageError{"--output needs a folder"};
            options.outputFolder = *value;
            outputGiven = true;
        } else if (arg == "--ext") {
            if (value->empty())
                return UsageError{"--ext needs an extension"};
            options.extension = *value;
        } else {
            const auto jobs = parseJobs(*value);
            if (!jobs)
                return UsageError{"--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs) + ", not '" +
                                  *value + "'"};
            options.jobs = *jobs;
        }
    }
    // The removal options pass here, because only --output and --turn-off-tracking are refused.
    if (inspect) {
        if (outputGiven || options.turnOffTracking)
            return UsageError{std::string("inspect changes nothing and takes no ") +
                              (outputGiven ? "--output" : "--turn-off-tracking")};
        if (options.paths.empty())
            return UsageError{kNoPaths};
        options.command = Command::Inspect;
        return options;
    }
    // Reached only when no non-option word was given, since a wrong first word fails earlier.
    if (!mode)
        return UsageError{"tell whether to accept or reject the changes, or to inspect the documents"};
    if (options.json || options.strict)
        return UsageError{std::string(options.json ? "--json" : "--strict") + " goes with inspect only"};
    if (!outputGiven)
        return UsageError{"--output DIR is required"};
    if (options.paths.empty())
        return UsageError{kNoPaths};
    options.mode = *mode;
    return options;
}

} // namespace cli
