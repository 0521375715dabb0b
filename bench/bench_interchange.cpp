// Import and export of word lists in other programs' formats: 100 000 rows as
// CSV and as KVTML, in memory (the editor reads and writes whole files); the
// guesses and the preview's read of the same file.
//
//   ImportCsv, ImportKvtml  the read as the editor first makes it: the options
//                           guessed from the bytes, then the rows read
//   GuessCsv                the guesses alone (once per file opened)
//   PreviewCsv              the preview's read under other options, as after
//                           a change in the preview: the whole file's rows
//                           and counts, and its first 100 lines split
#include "core/ImportGuess.h"
#include "core/ImportPreview.h"
#include "core/KvtmlFormat.h"
#include "core/TableFormat.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace velix::core;

namespace {

// Rows shaped like a real vocabulary: a short Latin word and a Cyrillic
// translation of a few words; every tenth translation holds a comma, so that
// the writer quotes it and the reader unquotes it.
std::vector<DictRow> sampleRows(std::int64_t count) {
    std::vector<DictRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        std::string translation = "перевод слова " + std::to_string(i);
        if (i % 10 == 0)
            translation += ", другое значение";
        rows.push_back({"word" + std::to_string(i), std::move(translation)});
    }
    return rows;
}

void ImportCsv(benchmark::State& state) {
    const std::string bytes = writeTable(sampleRows(state.range(0)), ',');
    for (auto _ : state) {
        auto read = readTable(bytes);
        if (!read)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read->rows.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void GuessCsv(benchmark::State& state) {
    const std::string bytes = writeTable(sampleRows(state.range(0)), ',');
    for (auto _ : state) {
        auto options = guessImportOptions(bytes, FileFormat::Table);
        benchmark::DoNotOptimize(options);
    }
}

void PreviewCsv(benchmark::State& state) {
    const std::string bytes = writeTable(sampleRows(state.range(0)), ',');
    ImportOptions options = guessImportOptions(bytes, FileFormat::Table);
    // A change of separator and back: each read is a redraw.
    const char separators[2] = {';', ','};
    std::size_t change = 0;
    for (auto _ : state) {
        options.separator = separators[change++ % 2];
        auto preview = previewImport(bytes, FileFormat::Table, options);
        if (!preview)
            state.SkipWithError("preview failed");
        benchmark::DoNotOptimize(preview->shown.lines.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void ExportCsv(benchmark::State& state) {
    const std::vector<DictRow> rows = sampleRows(state.range(0));
    for (auto _ : state) {
        std::string bytes = writeTable(rows, ',');
        benchmark::DoNotOptimize(bytes.data());
    }
}

void ImportKvtml(benchmark::State& state) {
    const std::string bytes = writeKvtml(sampleRows(state.range(0)));
    for (auto _ : state) {
        auto read = readKvtml(bytes);
        if (!read)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read->rows.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void ExportKvtml(benchmark::State& state) {
    const std::vector<DictRow> rows = sampleRows(state.range(0));
    for (auto _ : state) {
        std::string bytes = writeKvtml(rows);
        benchmark::DoNotOptimize(bytes.data());
    }
}

} // namespace

BENCHMARK(ImportCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(GuessCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportKvtml)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportKvtml)->Arg(100000)->Unit(benchmark::kMillisecond);
