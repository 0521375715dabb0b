// The settings file: a whole round trip on a real file (both readers, a
// dialog save, the word count at program end), each step alone, and the INI
// object in memory on a typical and on a large hand-edited file.
#include "core/IniFile.h"
#include "core/SettingsFile.h"
#include "support/TestFiles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using velix::core::IniFile;
using namespace velix::core;
namespace fs = std::filesystem;

namespace {

// One folder for every file the benchmarks write, removed at exit.
const fs::path& benchDir() {
    static const velix::testing::TempDir dir("velix-bench-ini");
    if (!dir.valid())
        std::abort();
    return dir.path();
}

// The file as it stands after a save and a program end: the untouched
// dialog's file with a dictionary chosen by its full path, and a word count.
std::string typicalFile() {
    std::string text = velix::testing::WorkedExampleSettings;
    const std::string defaultDic = "Dic=main.lofw\r\n";
    text.replace(text.find(defaultDic), defaultDic.size(),
                 "Dic=/home/user/dictionaries/english.lofw\r\n");
    return text + "\r\n[Status]\r\nWordCount=2\r\n";
}
const std::string TypicalFile = typicalFile();

// A hand-edited file with many unknown sections before the ones we use.
std::string largeFile(int sections) {
    std::string text = "; kept by hand\n";
    for (int s = 0; s < sections; ++s) {
        text += "[Unused" + std::to_string(s) + "]\n";
        for (int k = 0; k < 10; ++k)
            text += "key" + std::to_string(k) + " = value " + std::to_string(k) + "\n";
    }
    return text + TypicalFile;
}

std::string freshFile(const std::string& name, const std::string& content) {
    const std::string path = (benchDir() / name).string();
    velix::testing::writeRaw(path, content);
    return path;
}

// Everything one settings dialog visit and one program end do to the file.
void SettingsRoundTrip(benchmark::State& state) {
    const std::string path = freshFile("round-trip.ini", TypicalFile);
    std::int32_t wordCount = 2;
    for (auto _ : state) {
        const WordWindowSettings word = readWordWindowSettings(path);
        DialogSettings dialog = readDialogSettings(path);
        dialog.size = dialog.size == 18 ? 20 : 18; // a real change each time
        if (writeDialogSettings(path, dialog))
            state.SkipWithError("dialog save failed");
        if (storeWordCount(path, word.wordCount + (++wordCount % 2)))
            state.SkipWithError("word count store failed");
        benchmark::DoNotOptimize(word.font.data());
    }
}
BENCHMARK(SettingsRoundTrip)->Unit(benchmark::kMicrosecond);

void ReadWordWindowSettings(benchmark::State& state) {
    const std::string path = freshFile("read-word.ini", TypicalFile);
    for (auto _ : state) {
        WordWindowSettings word = readWordWindowSettings(path);
        benchmark::DoNotOptimize(word.dic.data());
    }
}
BENCHMARK(ReadWordWindowSettings)->Unit(benchmark::kMicrosecond);

void ReadDialogSettings(benchmark::State& state) {
    const std::string path = freshFile("read-dialog.ini", TypicalFile);
    for (auto _ : state) {
        DialogSettings dialog = readDialogSettings(path);
        benchmark::DoNotOptimize(dialog.dic.data());
    }
}
BENCHMARK(ReadDialogSettings)->Unit(benchmark::kMicrosecond);

// Dominated by the flush to disk that the atomic replace makes.
void WriteDialogSettings(benchmark::State& state) {
    const std::string path = freshFile("write-dialog.ini", TypicalFile);
    DialogSettings dialog = readDialogSettings(path);
    for (auto _ : state) {
        dialog.delay = dialog.delay == 15 ? 16 : 15;
        if (writeDialogSettings(path, dialog))
            state.SkipWithError("dialog save failed");
    }
}
BENCHMARK(WriteDialogSettings)->Unit(benchmark::kMicrosecond);

void StoreWordCount(benchmark::State& state) {
    const std::string path = freshFile("store-count.ini", TypicalFile);
    std::int32_t wordCount = 2;
    for (auto _ : state) {
        if (storeWordCount(path, ++wordCount))
            state.SkipWithError("word count store failed");
    }
}
BENCHMARK(StoreWordCount)->Unit(benchmark::kMicrosecond);

// The INI object alone, without the file system: parse, every read of both
// readers, a dialog save and the word count, and the text form.
void IniInMemory(benchmark::State& state) {
    const std::string content =
        state.range(0) == 0 ? TypicalFile : largeFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        IniFile ini = IniFile::parse(content);
        const WordWindowSettings word = wordWindowSettingsFrom(ini);
        const DialogSettings dialog = dialogSettingsFrom(ini);
        if (!storeDialogSettings(ini, dialog))
            state.SkipWithError("store refused");
        ini.writeInteger("Status", "WordCount", word.wordCount + 1);
        std::string text = ini.text();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(content.size()));
}
BENCHMARK(IniInMemory)->Arg(0)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
