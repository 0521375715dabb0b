// The dictionary editor with large dictionaries, on the offscreen platform:
// opening a file into the grid (read, split, model reset, the view laid out
// and painted), saving the grid, keeping unsaved rows in the recovery file, moving far and typing
// in a big grid, and the memory a very large file takes.
//
//   bench_gui_dict_editor --benchmark_filter=Open/100000
//   bench_gui_dict_editor --benchmark_filter=KeepRecovery
//   bench_gui_dict_editor --benchmark_filter=Huge   (alone: its peak RSS is its own)
#include "core/DictFormat.h"
#include "core/FileIO.h"
#include "dict/DictGridModel.h"
#include "dict/DictGridView.h"
#include "dict/DictionaryEditor.h"
#include "platform/Dialogs.h"
#include "platform/Timer.h"
#include "support/FormTestAccess.h"
#include "support/QtText.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using velix::core::DictRow;
using velix::dict::DictionaryEditor;
using velix::dict::DictionaryEditorTestAccess;

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

double currentRssMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// Entries of everyday length: a word of 4 to 12 letters, a translation of 4
// to 20 Cyrillic letters.
std::vector<DictRow> typicalRows(int count) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> wordLength(4, 12);
    std::uniform_int_distribution<int> translationLength(4, 20);
    std::uniform_int_distribution<int> letter(0, 25);
    static const char* const cyrillic[] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и",
                                           "к", "л", "м", "н", "о", "п", "р", "с", "т",
                                           "у", "ф", "х", "ц", "ч", "ш", "ы", "я"};
    std::vector<DictRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        DictRow row;
        for (int k = wordLength(random); k > 0; --k)
            row[0] += static_cast<char>('a' + letter(random));
        for (int k = translationLength(random); k > 0; --k)
            row[1] += cyrillic[letter(random)];
        rows.push_back(std::move(row));
    }
    return rows;
}

QString writeDictionary(const QTemporaryDir& dir, int entries) {
    const QString file = dir.filePath(QStringLiteral("bench-%1.lofw").arg(entries));
    const std::string bytes = velix::core::buildDictFile(typicalRows(entries));
    if (const auto written = velix::core::writeFileAtomically(velix::testing::fsName(file), bytes);
        !written)
        std::fprintf(stderr, "cannot write the dictionary: %s\n", written.error().c_str());
    return file;
}

// An editor window as the user sees it, its fade stopped at full opacity.
std::unique_ptr<DictionaryEditor> shownEditor(DictionaryEditor::Files files = {}) {
    auto editor = std::make_unique<DictionaryEditor>(nullptr, nullptr, std::move(files));
    DictionaryEditorTestAccess{*editor}.fadeTimer()->setEnabled(false);
    editor->setWindowOpacity(1.0);
    editor->show();
    QApplication::processEvents();
    return editor;
}

void openIntoGrid(benchmark::State& state, const QString& file, DictionaryEditor& editor) {
    if (!DictionaryEditorTestAccess{editor}.openDictionaryFile(file))
        state.SkipWithError("open failed");
    QApplication::processEvents(); // the view lays out and paints the new rows
}

void BM_OpenIntoGrid(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString file = writeDictionary(dir, entries);
    auto editor = shownEditor();
    for (auto _ : state) {
        openIntoGrid(state, file, *editor);
        state.PauseTiming();
        DictionaryEditorTestAccess{*editor}
            .newDictionary(); // the next open starts from a small grid again
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["entries"] = entries;
    state.counters["file_MB"] = static_cast<double>(QFile(file).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenIntoGrid)->Name("Open")->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveFromGrid(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString source = writeDictionary(dir, entries);
    auto editor = shownEditor();
    openIntoGrid(state, source, *editor);
    const QString target = dir.filePath(QStringLiteral("saved.lofw"));
    for (auto _ : state) {
        if (!DictionaryEditorTestAccess{*editor}.saveDictionaryFile(target))
            state.SkipWithError("save failed");
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_SaveFromGrid)->Name("Save")->Arg(100000)->Unit(benchmark::kMillisecond);

// What the editor does a second after a change to a big grid: it tells
// whether the entries differ from those saved (their digest) and writes the
// unsaved rows to the recovery file (atomically, flushed to disk).
void BM_KeepRecovery(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString source = writeDictionary(dir, entries);
    auto editor = shownEditor({{}, dir.filePath(QStringLiteral("velix-unsaved.lofw")), {}});
    openIntoGrid(state, source, *editor);
    const DictionaryEditorTestAccess form{*editor};
    form.grid()->gridModel()->setCell(entries / 2, 0, "changed");
    for (auto _ : state)
        form.keepRecovery();
    state.counters["entries"] = entries;
    state.counters["file_MB"] =
        static_cast<double>(QFile(dir.filePath(QStringLiteral("velix-unsaved.lofw"))).size()) /
        (1024.0 * 1024.0);
}
BENCHMARK(BM_KeepRecovery)
    ->Name("KeepRecovery")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// A jump to a far row (a Ctrl+End, a search result) and the repaint.
void BM_JumpFar(benchmark::State& state) {
    QTemporaryDir dir;
    const QString source = writeDictionary(dir, 100000);
    auto editor = shownEditor();
    openIntoGrid(state, source, *editor);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> row(0, 99999);
    for (auto _ : state) {
        DictionaryEditorTestAccess{*editor}.grid()->setCurrentCell(row(random), 1);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_JumpFar)->Name("JumpFar/100000")->Unit(benchmark::kMicrosecond);

// One typed character in a cell of a big grid, through the cell editor into
// the rows, with the repaint.
void BM_TypeInCell(benchmark::State& state) {
    QTemporaryDir dir;
    const QString source = writeDictionary(dir, 100000);
    auto editor = shownEditor();
    openIntoGrid(state, source, *editor);
    DictionaryEditorTestAccess{*editor}.grid()->setCurrentCell(50000, 0);
    QWidget* cell = DictionaryEditorTestAccess{*editor}.grid()->cellEditor();
    if (cell == nullptr) {
        state.SkipWithError("no cell editor");
        return;
    }
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(cell, &press);
        QApplication::processEvents();
    }
    state.counters["cell_bytes"] = static_cast<double>(
        DictionaryEditorTestAccess{*editor}.grid()->gridModel()->cell(50000, 0).size());
}
BENCHMARK(BM_TypeInCell)->Name("TypeInCell/100000")->Unit(benchmark::kMicrosecond);

// A million entries open without running out of memory; the figures are the
// resident memory before and after, and the peak of the process.
void BM_OpenHuge(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = writeDictionary(dir, 1000000);
    auto editor = shownEditor();
    const double before = currentRssMb();
    for (auto _ : state)
        openIntoGrid(state, file, *editor);
    state.counters["rows"] = DictionaryEditorTestAccess{*editor}.grid()->gridModel()->rowCount();
    state.counters["file_MB"] = static_cast<double>(QFile(file).size()) / (1024.0 * 1024.0);
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = currentRssMb();
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_OpenHuge)->Name("OpenHuge/1000000")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // A failure is counted by the benchmark, not shown to a person.
    velix::platform::setMessageSink([](const velix::platform::ShownMessage& message) {
        std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
