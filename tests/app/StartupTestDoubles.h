// Stand-ins for the window pieces and the word processor that start-up reaches.
#pragma once

#include "app/StartupSequence.h"
#include "engine/WordAutomation.h"
#include "support/FakeAutomation.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace startuptest {

using testsupport::FakeAutomation;

// Records every call as one text, and throws from the call named in failOn.
class RecordingWindow : public app::StartupWindow
{
public:
    void useButtonFaceBackground() override { record("button face"); }
    void applySkinFile(const std::string& path) override { record("skin " + path); }
    void setCustomPointerImage(const std::string& path) override { record("pointer " + path); }
    void setCaption(const std::string& caption) override { record("caption " + caption); }
    void setProgramIcon() override { record("icon"); }
    void addListColumn(const std::string& header) override { record("column" + header); }
    void setListColumnWidth(int twips) override { record("width " + std::to_string(twips)); }
    void selectOption1() override { record("option1"); }
    void selectOption2() override { record("option2"); }
    void setCheck1State(int state) override { record("check1 " + std::to_string(state)); }
    void setText1(const std::string& text) override { record("text1 " + text); }

    std::vector<std::string> calls;
    std::string failOn; // first word of the call that throws

private:
    void record(const std::string& call)
    {
        if (!failOn.empty() && call.rfind(failOn, 0) == 0)
            throw std::runtime_error("cannot " + call);
        calls.push_back(call);
    }
};

} // namespace startuptest
