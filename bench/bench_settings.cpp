// The settings file: a whole round trip on a real file (both readers, a
// dialog save, the word count at program end), each step alone, and the INI
// object in memory on a typical and on a large hand-edited file.
#include "platform/IniFile.h"
#include "settings/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using velix::platform::IniFile;
using namespace velix::settings;
namespace fs = std::filesystem;

namespace {

struct BenchDir {
    BenchDir() {
        std::string pattern = (fs::temp_directory_path() / "velix-bench-ini-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path = pattern;
    }
    ~BenchDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

const fs::path& benchDir() {
    static BenchDir dir;
    return dir.path;
}

// The file as it stands after a save and a program end.
const std::string TypicalFile = "[TextOut]\r\n"
                                "Font=Tahoma\r\n"
                                "BgColor=$00C08000\r\n"
                                "Color=clWhite\r\n"
                                "Size=18\r\n"
                                "Interval=5\r\n"
                                "Delay=15\r\n"
                                "Alpha=100\r\n"
                                "Style=0\r\n"
                                "Position=3\r\n"
                                "Beep=0\r\n"
                                "Blink=0\r\n"
                                "\r\n"
                                "[General]\r\n"
                                "Dic=/home/user/dictionaries/english.lofw\r\n"
                                "\r\n"
                                "[Status]\r\n"
                                "WordCount=2\r\n";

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
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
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
        storeDialogSettings(ini, dialog);
        ini.writeInteger("Status", "WordCount", word.wordCount + 1);
        std::string text = ini.text();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(content.size()));
}
BENCHMARK(IniInMemory)->Arg(0)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
