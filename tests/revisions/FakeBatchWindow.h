// Batch window for tests: a plain list and controls, recording everything the run sets.
#pragma once

#include "revisions/BatchWindow.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

class FakeBatchWindow : public revisions::BatchWindow
{
public:
    std::size_t listCount() override { return paths.size(); }
    std::string listText(std::size_t i) override
    {
        if (i < 1 || i > paths.size())
            throw std::out_of_range("Index out of bounds");
        return paths[i - 1];
    }
    std::string outputFolder() override { return folder; }
    bool acceptSelected() override { return accept; }
    int check1State() override { return check1; }
    void setProgressValue(int value) override { events.push_back("value " + std::to_string(value)); }
    void setProgressText(const std::string& text) override { events.push_back("text " + text); }
    void setMousePointer(int pointer) override { events.push_back("pointer " + std::to_string(pointer)); }
    void yield() override
    {
        events.push_back("yield");
        ++yields;
        if (onYield)
            onYield(yields);
    }

    // The progress values set, in order.
    std::vector<int> progressValues() const
    {
        std::vector<int> values;
        for (const auto& event : events)
            if (event.starts_with("value "))
                values.push_back(std::stoi(event.substr(6)));
        return values;
    }

    std::vector<std::string> paths;
    std::string folder;
    bool accept = true;
    int check1 = 0;
    // Every change the run made to the window, in order.
    std::vector<std::string> events;
    int yields = 0;
    // Runs at each yield with the yield's number (from 1), as window events would.
    std::function<void(int)> onYield;
};

} // namespace testsupport
