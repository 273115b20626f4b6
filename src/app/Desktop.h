// The desktop services the program hands work to: opening web addresses and folders.
#pragma once

#include <string>

namespace app {

class Desktop
{
public:
    virtual ~Desktop() = default;

    // Opens a web address or a local folder with the desktop's handler; false when none took it.
    virtual bool openUrl(const std::string& url) = 0;
};

} // namespace app
