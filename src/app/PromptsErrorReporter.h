// Shows each failure report in the "Application Error" box.
#pragma once

#include "app/FailureTrap.h"
#include "app/Prompts.h"
#include "app/SettingsStore.h"

namespace app {

class PromptsErrorReporter : public ErrorReporter
{
public:
    PromptsErrorReporter(Prompts& prompts, SettingsStore& settings) : m_prompts(prompts), m_settings(settings) {}

    void report(const FailureReport& report) override;

private:
    Prompts& m_prompts;
    SettingsStore& m_settings;
};

} // namespace app
