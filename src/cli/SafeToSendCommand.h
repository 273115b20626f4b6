// corvanel-batch inspect: what each document holds that should not leave the house, read without a change.
#pragma once

#include "cli/CliOptions.h"
#include "engine/Engine.h"

#include <ostream>
#include <string>

namespace cli {

// True when the document holds a tracked change, a comment or a name; with strict, also when tracking is
// on or it holds hidden text, protection, document variables or custom properties.
bool HoldsSomethingToRemove(const engine::Contents& contents, bool strict);

// The report line of one document, without a line break: names are quoted as `ls` quotes them.
std::string ReportTextLine(const std::string& path, const engine::Contents& contents);
// The JSON object of one document (or of one that cannot be read), on one line.
std::string ReportJsonLine(const std::string& path, const engine::Contents& contents);
std::string ReportJsonErrorLine(const std::string& path, const std::string& error);

// Inspects the documents the options name, jobs at a time, reporting in their order on out; documents
// that cannot be read are reported on err too. Returns the exit status.
int RunSafeToSendCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

} // namespace cli
