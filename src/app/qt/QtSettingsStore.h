// Settings kept in the user's QSettings store under "Keldrune" / "Corvanel".
#pragma once

#include "app/SettingsStore.h"

namespace app {

class QtSettingsStore : public SettingsStore
{
public:
    std::string ReadSetting(const std::string& key, const std::string& defaultValue) override;
    // Written through to disk at once, so a value survives a crash.
    void StoreSetting(const std::string& key, const std::string& value) override;
};

} // namespace app
