// Settings store held in memory, for tests; its writes can be made to fail as a read-only store's do.
#pragma once

#include "app/SettingsStore.h"

#include <map>
#include <stdexcept>
#include <string>

namespace testsupport {

class MemorySettings : public app::SettingsStore
{
public:
    std::string ReadSetting(const std::string& key, const std::string& defaultValue) override
    {
        const auto found = values.find(key);
        return found == values.end() ? defaultValue : found->second;
    }
    void StoreSetting(const std::string& key, const std::string& value) override
    {
        ++writesTried;
        if (!writeFailure.empty())
            throw std::runtime_error(writeFailure);
        values[key] = value;
    }

    std::map<std::string, std::string> values;
    // When not empty, every write fails with this description and stores nothing.
    std::string writeFailure;
    int writesTried = 0;
};

} // namespace testsupport
