// The command line's batch: the run's checks, then every document, in parallel, committed in list order.
#pragma once

#include "cli/CliOptions.h"
#include "engine/WordAutomation.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// Exit statuses.
inline constexpr int kAllSaved = 0;
inline constexpr int kSomeNotSaved = 1;
inline constexpr int kBadUsage = 2;
inline constexpr int kInterrupted = 130;

// True when a document's output path is the input of a later document, so the order of the
// documents decides what the later one reads and they must run one after another.
bool OutputsFeedLaterInputs(const std::vector<std::string>& documents, const std::string& outputFolder);

// Asked between documents: true stops the run once the documents under way are done.
using StopRequest = std::function<bool()>;

// Runs the batch the options describe; reports and progress go to err. Returns the exit status.
int RunBatchCommand(const CliOptions& options, engine::Automation& automation, std::ostream& err, bool showProgress,
                    const StopRequest& stopRequested = nullptr);

} // namespace cli
