// A settings store that outlives the failures of the store it writes to: a value that cannot be
// stored is kept in memory, read back from there, and written with the next write that succeeds.
#pragma once

#include "app/SettingsStore.h"

#include <functional>
#include <map>
#include <string>

namespace app {

class KeptSettings : public SettingsStore
{
public:
    // report receives the store's own description of a failed write (which file, why); it is called
    // once for a run of failing writes, and again only after a write has succeeded in between.
    KeptSettings(SettingsStore& store, std::function<void(const std::string&)> report);

    std::string ReadSetting(const std::string& key, const std::string& defaultValue) override;
    // Never throws for a failing store.
    void StoreSetting(const std::string& key, const std::string& value) override;

    // True while some value lives in memory only.
    bool hasUnsavedValues() const { return !m_unsaved.empty(); }

private:
    SettingsStore& m_store;
    std::function<void(const std::string&)> m_report;
    std::map<std::string, std::string> m_unsaved;
    bool m_reported = false;
};

// The text the user is shown when settings cannot be stored; failure is the store's own description.
std::string UnsavedSettingsMessage(const std::string& failure);

} // namespace app
