// Desktop services that only record the addresses they were asked to open, for tests.
#pragma once

#include "app/Desktop.h"

#include <string>
#include <vector>

namespace testsupport {

class RecordingDesktop : public app::Desktop
{
public:
    bool openUrl(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

} // namespace testsupport
