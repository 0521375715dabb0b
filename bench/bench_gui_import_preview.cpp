// The import preview of a large table on the offscreen platform: the time
// from the file's bytes to the dialog shown and painted (the guesses, the
// read of the whole file, the first lines in the grid), and the redraw after
// a choice changes (the whole file read again under the new separator).
//
//   bench_gui_import_preview --benchmark_filter=Open/100000
//   bench_gui_import_preview --benchmark_filter=Redraw/100000
//   bench_gui_import_preview --benchmark_filter=Redraw/1000000  (the most rows a file gives)
#include "core/ImportGuess.h"
#include "core/TableFormat.h"
#include "dict/ImportPreviewDialog.h"
#include "support/FormTestAccess.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using velix::core::DictRow;
using velix::core::FileFormat;
using velix::dict::ImportPreviewDialog;
using velix::dict::ImportPreviewDialogTestAccess;

// A spreadsheet's export: a header row, a short word and a translation of a
// few words; every tenth holds a comma, quoted, and every line a "; ", as
// LibreOffice writes a comma file.
std::string sampleTable(std::int64_t rows) {
    std::string table = "word,translation\n";
    for (std::int64_t i = 0; i < rows; ++i) {
        table += "word" + std::to_string(i) + ",перевод слова " + std::to_string(i);
        table += i % 10 == 0 ? "; \"другое\"\n" : "; значение\n";
    }
    return table;
}

std::unique_ptr<ImportPreviewDialog> shownPreview(const std::string& bytes) {
    auto dialog = std::make_unique<ImportPreviewDialog>(
        bytes, FileFormat::Table, velix::core::guessImportOptions(bytes, FileFormat::Table),
        QStringLiteral("words.csv"));
    dialog->show();
    QApplication::processEvents(); // laid out and painted
    return dialog;
}

void BM_OpenPreview(benchmark::State& state) {
    const std::string bytes = sampleTable(state.range(0));
    for (auto _ : state) {
        auto dialog = shownPreview(bytes);
        state.PauseTiming();
        dialog.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenPreview)->Name("Open")->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Redraw(benchmark::State& state) {
    const std::string bytes = sampleTable(state.range(0));
    auto dialog = shownPreview(bytes);
    QComboBox* separator = ImportPreviewDialogTestAccess{*dialog}.separatorBox();
    // Comma and semicolon in turn, as a person trying both would.
    int item = separator->currentIndex();
    for (auto _ : state) {
        item = item == 1 ? 2 : 1;
        separator->setCurrentIndex(item);
        QApplication::processEvents(); // the grid repainted
    }
    state.counters["rows"] = static_cast<double>(dialog->preview()->import.rows.size());
}
BENCHMARK(BM_Redraw)->Name("Redraw")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
