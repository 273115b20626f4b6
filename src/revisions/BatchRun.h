// The batch run behind the Start button: checks, then every listed document in order with progress.
#pragma once

#include "app/FailureTrap.h"
#include "app/Prompts.h"
#include "engine/WordAutomation.h"
#include "revisions/BatchWindow.h"

namespace revisions {

// Location string of the batch run's failure reports.
inline constexpr const char* kPushButton7Location = "in Pellucor2021/08/31.Form1.PushButton7_Click ";

// The services the run and its per-document processing use.
struct BatchServices
{
    app::Prompts& prompts;
    app::ErrorReporter& reporter;
    engine::Automation& automation;
};

// Runs the whole batch before returning. batchRunning is the window's guard: a call made while a run
// is under way (from the run's own yield) returns at once.
void PushButton7_Click(BatchWindow& window, const BatchServices& services, bool& batchRunning);

} // namespace revisions
