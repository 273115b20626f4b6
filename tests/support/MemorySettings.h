// Settings store held in memory, for tests.
#pragma once

#include "app/SettingsStore.h"

#include <map>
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
    void StoreSetting(const std::string& key, const std::string& value) override { values[key] = value; }

    std::map<std::string, std::string> values;
};

} // namespace testsupport
