// A main window built on fakes: scripted prompts, settings in memory, a word processor that can fail, no real exit.
#pragma once

#include "app/StartupTestDoubles.h"
#include "support/MemorySettings.h"
#include "support/RecordingDesktop.h"
#include "support/RecordingReporter.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "ui/Form1.h"

#include <memory>
#include <string>
#include <vector>

namespace uitest {

struct Form1Harness
{
    testsupport::ScriptedPrompts prompts;
    testsupport::MemorySettings settings;
    testsupport::RecordingDesktop desktop;
    startuptest::FakeAutomation automation;
    testsupport::RecordingReporter reporter;
    testsupport::TempDir programFolder;
    int samplesBuilt = 0;
    int endings = 0;
    std::string desktopFolder = "/home/ann/Desktop";

    // Built on first use, so a test can set up the fakes before.
    ui::Form1& form()
    {
        if (!m_form)
            m_form = std::make_unique<ui::Form1>(
                ui::Form1Services{prompts, settings, desktop, automation, reporter, programFolder.path().string(),
                                  [] {}, [this] { ++endings; }, [this] { ++samplesBuilt; }, [] { return 50; },
                                  [this] { return desktopFolder; }});
        return *m_form;
    }
    // Appends paths to the window's list.
    void add(const std::vector<std::string>& paths)
    {
        for (const auto& p : paths)
            form().list().append(p);
    }

private:
    std::unique_ptr<ui::Form1> m_form;
};

} // namespace uitest
