// Loading the K5 console's 140-item parameter set from a large configuration file: the
// set's 285 keys behind foreign sections that fill the file to 1 MB or 10 MB, as a file
// does that an engineer has kept notes and other boards' sets in.

#include "boardconsole/ParameterFiles.h"
#include "k5console/UZandrel.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

boardconsole::ParameterItems Definition()
{
    boardconsole::DefinitionFile definition =
        boardconsole::ReadDefinitionFile(K5_DEFINITION_FILE, zandrel::ParameterBindings);
    if (definition.Items.size() != zandrel::ParameterItemCount) {
        std::fprintf(stderr, "definition file %s: %s\n", K5_DEFINITION_FILE, definition.Refusal.c_str());
        std::exit(1);
    }
    return definition.Items;
}

// A configuration file of about `bytes`: foreign sections of twenty keys each, then the
// whole set with a value of its own in every register.
std::string MakeFile(const std::filesystem::path& folder, std::size_t bytes)
{
    boardconsole::ParameterItems items = Definition();
    int n = 0;
    for (auto& item : items)
        for (auto& v : item.Values)
            v = static_cast<std::int16_t>(++n * 7);
    const std::filesystem::path set = folder / "set.cnf";
    std::string error;
    if (!boardconsole::SaveConfigurationFile(set.string(), items, static_cast<int>(items.size()), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    std::stringstream setText;
    setText << std::ifstream(set).rdbuf();

    std::string text;
    text.reserve(bytes + 1024);
    for (int section = 0; text.size() + setText.str().size() < bytes; ++section) {
        text += "[Board " + std::to_string(section) + "]\n";
        for (int key = 0; key < 20; ++key)
            text += "Register" + std::to_string(key) + "=" + std::to_string(section * 20 + key) + "\n";
        text += "\n";
    }
    text += setText.str();
    const std::filesystem::path path = folder / (std::to_string(bytes >> 20) + "MB.cnf");
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

void BM_LoadConfigurationFile(benchmark::State& state)
{
    char pattern[] = "/tmp/bench_cnf-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    const std::string path = MakeFile(folder, static_cast<std::size_t>(state.range(0)) << 20);
    boardconsole::ParameterItems items = Definition();
    for (auto _ : state) {
        boardconsole::LoadConfigurationFile(path, items, static_cast<int>(items.size()));
        benchmark::DoNotOptimize(items.back().Values.data());
    }
    // The last item's value says the whole set was found behind the filler.
    if (items.back().Values[0] == 0)
        state.SkipWithError("the set was not read");
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_LoadConfigurationFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
