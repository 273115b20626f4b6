// Desktop services through Qt: web addresses and folders open in the user's own programs.
#pragma once

#include "app/Desktop.h"

namespace app {

class QtDesktop : public Desktop
{
public:
    bool openUrl(const std::string& url) override;
};

} // namespace app
