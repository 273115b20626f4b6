#include "app/PromptsErrorReporter.h"

#include "app/SettingsKeys.h"

namespace app {

void PromptsErrorReporter::report(const FailureReport& report)
{
    std::string email = keys::kDefaultSupportEmail;
    try {
        email = m_settings.ReadSetting(keys::kSupportEmail, keys::kDefaultSupportEmail);
    } catch (...) {
        // The report matters more than the address; keep the default.
    }
    m_prompts.message(FormatFailureMessage(report, email), "Application Error", MessageIcon::Exclamation);
}

} // namespace app
