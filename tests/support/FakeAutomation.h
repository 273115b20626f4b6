// Automation seam for tests: counts the applications asked for and can refuse to create them.
#pragma once

#include "engine/WordAutomation.h"

#include <memory>
#include <optional>
#include <string>

namespace testsupport {

class FakeAutomation : public engine::Automation
{
public:
    std::unique_ptr<engine::WordApplication> CreateApplication() override
    {
        ++created;
        if (!canCreate)
            throw engine::Error("The word processor could not be started");
        return std::make_unique<engine::WordApplication>();
    }
    std::optional<std::string> RunningApplicationName() override { return running; }

    bool canCreate = true;
    std::optional<std::string> running;
    int created = 0;
};

} // namespace testsupport
