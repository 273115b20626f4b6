// The per-user store of the user's choices: texts under fixed key names.
#pragma once

#include <string>

namespace app {

class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    // The stored text of key, or defaultValue when the key was never written.
    virtual std::string ReadSetting(const std::string& key, const std::string& defaultValue) = 0;
    // Stores value under key at once, replacing any earlier value.
    virtual void StoreSetting(const std::string& key, const std::string& value) = 0;
};

} // namespace app
