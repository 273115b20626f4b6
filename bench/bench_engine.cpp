// In-process timings of the engine's accept-all and reject-all beside the package-rewrite floor, and of its
// inspection beside the read floor, for each document named on the command line:
// bench_engine [benchmark options] FILE...
#include "Floor.h"
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One full engine round trip: open, clean in the chosen mode, then save. Any exception it throws
// reaches the handler in Register.
void Process(const std::string& input, const std::string& output, bool accept)
{
    auto document = engine::Document::open(input);
    document.clean({.mode = accept ? engine::Mode::Accept : engine::Mode::Reject});
    document.save(output);
}

// A single path per process, made distinct by the pid. Every benchmark overwrites this same file,
// and it is removed once all runs finish.
std::string OutputPath()
{
    return (std::filesystem::temp_directory_path() / ("corvanel-bench-" + std::to_string(::getpid()) + ".docx"))
        .string();
}

// Times step; an exception it throws ends the timing with its message.
void Register(const std::string& label, const std::function<void()>& step)
{
    // Times are reported in milliseconds of wall-clock time, because most of the work is file
    // reading and writing rather than CPU.
    benchmark::RegisterBenchmark(label.c_str(),
                                 [step](benchmark::State& state) {
                                     for (auto _ : state) {
                                         try {
                                             step();
                                         } catch (const std::exception& error) {
                                             state.SkipWithError(error.what());
                                             // Leaving the loop after SkipWithError stops further
                                             // iterations, so the failure is reported once.
                                             break;
                                         }
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    // Initialize strips the options it recognises from argv and lowers argc. Every argument left
    // over is then taken as a document path.
    benchmark::Initialize(&argc, argv);
    const std::string output = OutputPath();
    for (int i = 1; i < argc; ++i) {
        const std::string input = argv[i];
        const std::string name = std::filesystem::path(input).filename().string();
        // Five benchmarks are registered for each file, all writing the same output path.
        // Registration only records them; they run later in RunSpecifiedBenchmarks.
        Register("accept/" + name, [=] { Process(input, output, true); });
        Register("reject/" + name, [=] { Process(input, output, false); });
        Register("floor/" + name, [=] {
            if (!RewriteFloor(input.c_str(), output.c_str()))
                throw std::runtime_error("the floor rewrite failed");
        });
        // DoNotOptimize keeps the inspection result from being discarded as unused.
        Register("inspect/" + name, [=] { benchmark::DoNotOptimize(engine::Document::inspectFile(input)); });
        Register("readfloor/" + name, [=] {
            if (!ReadFloor(input.c_str()))
                throw std::runtime_error("the floor read failed");
        });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(output);
    return 0;
}
