// In-process timings of the engine's accept-all and reject-all, beside the package-rewrite floor, for
// each document named on the command line: bench_engine [benchmark options] FILE...
#include "Floor.h"
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Process(const std::string& input, const std::string& output, bool accept)
{
    auto document = engine::Document::open(input);
    document.clean({.mode = accept ? engine::Mode::Accept : engine::Mode::Reject});
    document.save(output);
}

std::string OutputPath()
{
    return (std::filesystem::temp_directory_path() / ("corvanel-bench-" + std::to_string(::getpid()) + ".docx"))
        .string();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::string output = OutputPath();
    for (int i = 1; i < argc; ++i) {
        const std::string input = argv[i];
        const std::string name = std::filesystem::path(input).filename().string();
        for (const char* mode : {"accept", "reject"}) {
            const bool accept = std::string(mode) == "accept";
            benchmark::RegisterBenchmark((std::string(mode) + "/" + name).c_str(),
                                         [=](benchmark::State& state) {
                                             for (auto _ : state) {
                                                 try {
                                                     Process(input, output, accept);
                                                 } catch (const engine::Error& error) {
                                                     state.SkipWithError(error.what());
                                                     break;
                                                 }
                                             }
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark(("floor/" + name).c_str(),
                                     [=](benchmark::State& state) {
                                         for (auto _ : state)
                                             if (!RewriteFloor(input.c_str(), output.c_str())) {
                                                 state.SkipWithError("the floor rewrite failed");
                                                 break;
                                             }
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(output);
    return 0;
}
