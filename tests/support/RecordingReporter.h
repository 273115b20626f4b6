// Failure reporter that keeps every report, for tests.
#pragma once

#include "app/FailureTrap.h"

#include <vector>

namespace testsupport {

class RecordingReporter : public app::ErrorReporter
{
public:
    void report(const app::FailureReport& report) override { reports.push_back(report); }

    // The location numbers reported, in order.
    std::vector<int> lines() const
    {
        std::vector<int> result;
        for (const auto& r : reports)
            result.push_back(r.line);
        return result;
    }

    std::vector<app::FailureReport> reports;
};

} // namespace testsupport
