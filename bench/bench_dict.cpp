// Dictionary reading and writing, in memory and through real files, and the
// word window's load of its list (memory: bench/word_list_size.sh).
#include "core/DictFormat.h"
#include "core/WordList.h"
#include "support/TestFiles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace velix::core;
namespace fs = std::filesystem;

namespace {

// One folder for every file the benchmarks write, removed at exit.
const fs::path& benchDir() {
    static const velix::testing::TempDir dir("velix-bench");
    if (!dir.valid())
        std::abort();
    return dir.path();
}

// Entries shaped like a real vocabulary: a short Latin word and a Cyrillic
// translation of a few words (about 45 bytes per line).
std::vector<DictRow> sampleRows(std::int64_t count) {
    std::vector<DictRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        rows.push_back({"word" + std::to_string(i), "перевод слова " + std::to_string(i)});
    return rows;
}

std::string writeSample(std::int64_t count) {
    const std::string path = (benchDir() / ("read-" + std::to_string(count) + ".lofw")).string();
    velix::testing::writeRaw(path, buildDictFile(sampleRows(count)));
    return path;
}

void ParseDict(benchmark::State& state) {
    const std::string bytes = buildDictFile(sampleRows(state.range(0)));
    for (auto _ : state) {
        auto dict = parseDictForEditor(bytes);
        benchmark::DoNotOptimize(dict.ok() ? dict->data() : nullptr);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// The codec alone: every entry line decoded into one reused buffer, without
// storing rows.
void DecodeDictLines(benchmark::State& state) {
    const std::string bytes = buildDictFile(sampleRows(state.range(0)));
    std::string line;
    for (auto _ : state) {
        DictLineReader reader(bytes);
        reader.readHeaderLine();
        reader.skipLine();
        reader.skipLine();
        std::size_t total = 0;
        while (!reader.atEnd()) {
            reader.readEntryLine(line);
            total += line.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void ReadDictFile(benchmark::State& state) {
    const std::string path = writeSample(state.range(0));
    const auto size = static_cast<std::int64_t>(fs::file_size(path));
    for (auto _ : state) {
        auto dict = readDictForEditor(path);
        if (!dict) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(dict->data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BuildDict(benchmark::State& state) {
    const std::vector<DictRow> rows = sampleRows(state.range(0));
    std::int64_t size = 0;
    for (auto _ : state) {
        std::string bytes = buildDictFile(rows);
        size = static_cast<std::int64_t>(bytes.size());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// The full save: build, write a temporary file, flush it to disk, rename.
void WriteDictFile(benchmark::State& state) {
    const std::vector<DictRow> rows = sampleRows(state.range(0));
    const std::string path =
        (benchDir() / ("write-" + std::to_string(state.range(0)) + ".lofw")).string();
    for (auto _ : state) {
        if (!writeDict(path, rows))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

// What LoadWordFromDic costs when it reloads a dictionary of so many entries.
void LoadWordList(benchmark::State& state) {
    const std::string path = writeSample(state.range(0));
    const auto size = static_cast<std::int64_t>(fs::file_size(path));
    auto list = std::make_unique<WordListState>();
    for (auto _ : state) {
        if (!loadWordList(path, *list) || list->top != state.range(0) + 1)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(list->top);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// The same into a list that has never been filled, as at program start.
void LoadWordListFirstTime(benchmark::State& state) {
    const std::string path = writeSample(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<WordListState>();
        state.ResumeTiming();
        if (!loadWordList(path, *list))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(list->top);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(ParseDict)->Arg(5'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeDictLines)->Arg(5'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadDictFile)->Arg(5'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildDict)->Arg(5'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteDictFile)->Arg(5'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadWordList)->Arg(4'999)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadWordListFirstTime)
    ->Arg(4'999)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
