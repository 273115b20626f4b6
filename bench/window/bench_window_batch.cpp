// Runs the main window's batch over many small documents, offscreen, with the real engine, and prints
// how often the window got to process its events, the longest gap between two such moments, and the
// resident memory along the run.
//
// bench_window_batch [documents]   (default 1000)
#include "engine/WordAutomation.h"
#include "support/MemorySettings.h"
#include "support/RecordingDesktop.h"
#include "support/RecordingReporter.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Resident memory of this process in MB.
double ResidentMegabytes()
{
    // VmRSS is given in kB, and dividing by 1024 converts it to MB. Example: "VmRSS:   20480 kB"
    // reads as 20.0. The function returns 0 when the file or the line is missing; it reads a Linux
    // /proc file.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform must be set before QApplication is constructed so that no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A value that is not a number reads as 0 and leads to the usage message.
    const long documents = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    if (documents < 1) {
        std::fprintf(stderr, "usage: bench_window_batch [documents]\n");
        return 2;
    }
    QApplication application(argc, argv);

    testsupport::TempDir inputs;
    testsupport::TempDir output;
    const fs::path sample = fs::path(CORVANEL_SAMPLES) / "Letter.docx";

    testsupport::ScriptedPrompts prompts;
    testsupport::MemorySettings settings;
    testsupport::RecordingDesktop desktop;
    engine::NativeAutomation automation;
    testsupport::RecordingReporter reporter;

    using Clock = std::chrono::steady_clock;
    long yields = 0;
    auto lastYield = Clock::now();
    double longestGapMs = 0.0;
    std::map<long, double> residentAt; // yield number -> MB
    // This hook is handed to the form. Each call measures the time since the previous call
    // returned, so time spent inside processEvents is not counted as a gap. Memory is sampled at
    // yields 10 and 100, at every multiple of 250, and when the yield count equals the document
    // count.
    const auto yield = [&] {
        const auto now = Clock::now();
        longestGapMs = std::max(longestGapMs, std::chrono::duration<double, std::milli>(now - lastYield).count());
        ++yields;
        if (yields == 10 || yields == 100 || yields % 250 == 0 || yields == documents)
            residentAt[yields] = ResidentMegabytes();
        QCoreApplication::processEvents();
        lastYield = Clock::now();
    };

    ui::Form1 form(ui::Form1Services{prompts, settings, desktop, automation, reporter, inputs.path().string(), yield,
                                     [] {}, [] {}, [] { return 50; }, [&] { return output.path().string(); }});
    if (!form.Form_Load()) {
        std::fprintf(stderr, "the window did not start\n");
        return 1;
    }
    // Each copy receives its own name, so every document is a separate input.
    for (long i = 1; i <= documents; ++i) {
        const fs::path copy = inputs.path() / ("Letter-" + std::to_string(i) + ".docx");
        fs::copy_file(sample, copy);
        form.list().append(copy.string());
    }
    form.setOutputFolder(output.path().string());

    // Yields made while loading the window and filling the list would skew the counts, so the
    // counters start over here.
    yields = 0;
    residentAt.clear();
    longestGapMs = 0.0;
    const double before = ResidentMegabytes();
    const auto start = Clock::now();
    // The first gap is measured from the click.
    lastYield = start;
    // seconds covers only the work done before click() returns.
    form.PushButton7->click();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    long saved = 0;
    // Every entry in the output folder is counted as a saved document.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(output.path()))
        ++saved;
    std::printf("documents %ld, saved %ld, reports %zu, last message \"%s\"\n", documents, saved,
                reporter.reports.size(), prompts.messages().empty() ? "" : prompts.messages().back().c_str());
    std::printf("run %.2f s, %.2f ms per document, %ld yields, longest gap between yields %.1f ms\n", seconds,
                seconds * 1000.0 / static_cast<double>(documents), yields, longestGapMs);
    std::printf("resident memory: before the run %.1f MB", before);
    for (const auto& [at, megabytes] : residentAt)
        std::printf(", after %ld %.1f MB", at, megabytes);
    std::printf("\n");
    // Success requires one output entry per document and no reports recorded.
    return saved == documents && reporter.reports.empty() ? 0 : 1;
}
