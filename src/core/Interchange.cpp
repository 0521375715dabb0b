#include "core/Interchange.h"
#include "core/AsciiText.h"
#include "core/KvtmlFormat.h"
#include "core/Messages.h"
#include "core/TableFormat.h"
#include "core/TextEncoding.h"
#include "core/WordList.h"

#include <algorithm>
#include <new>
#include <numeric>

namespace velix::core {

using text::pluralRu;

namespace {

std::string_view skipReasonText(Skip reason) {
    switch (reason) {
    case Skip::EmptyLine:
        return "пустая строка";
    case Skip::NoTranslation:
        return "нет перевода";
    case Skip::NoWord:
        return "нет слова";
    case Skip::EmptyEntry:
        return "пустая запись";
    }
    return {};
}

// "; пропущено 3: пустая строка (1), нет перевода (2)" when lines were skipped.
void appendSkipped(std::string& text, const Import& import) {
    const std::size_t skipped = import.skippedTotal();
    if (skipped == 0)
        return;
    text += "; пропущено ";
    text += std::to_string(skipped);
    text += ": ";
    bool first = true;
    const bool several = std::count_if(import.skipped.begin(), import.skipped.end(),
                                       [](std::size_t count) { return count > 0; }) > 1;
    for (std::size_t kind = 0; kind < SkipKinds; ++kind) {
        if (import.skipped[kind] == 0)
            continue;
        if (!first)
            text += ", ";
        first = false;
        text += skipReasonText(static_cast<Skip>(kind));
        if (several)
            text += " (" + std::to_string(import.skipped[kind]) + ")";
    }
}

} // namespace

FileFormat formatForFileName(std::string_view name) {
    for (const std::string_view table : {".csv", ".tsv", ".txt"}) {
        if (endsWithAsciiText(name, table))
            return FileFormat::Table;
    }
    if (endsWithAsciiText(name, ".kvtml"))
        return FileFormat::Kvtml;
    return FileFormat::Dict;
}

FileFormat formatForSaveAs(std::string_view name, std::string_view chosenFilter) {
    if (const FileFormat byName = formatForFileName(name);
        byName != FileFormat::Dict || endsWithAsciiText(name, ".lofw"))
        return byName;
    if (chosenFilter == text::EditorTableFilter)
        return FileFormat::Table;
    if (chosenFilter == text::EditorKvtmlFilter)
        return FileFormat::Kvtml;
    return FileFormat::Dict;
}

std::size_t Import::skippedTotal() const {
    return std::accumulate(skipped.begin(), skipped.end(), std::size_t{0});
}

Result<Import> readImport(std::string_view bytes, FileFormat format) {
    // The readers keep every cell and every row within their limits, but the
    // rows of a large file still take memory: a machine without it gets a
    // reason, not an exception's English name.
    try {
        return format == FileFormat::Kvtml ? readKvtml(bytes) : readTable(bytes);
    } catch (const std::bad_alloc&) {
        return Failure{std::string(text::ImportOutOfMemoryReason)};
    }
}

std::string excerptForMessage(std::string_view text) {
    const std::size_t kept = utf8PrefixBytes(text, MessageExcerptChars);
    std::string out = toValidUtf8(text.substr(0, kept));
    if (kept < text.size())
        out += "…";
    return out;
}

std::string importStatus(const Import& import, std::string_view fileName) {
    const std::size_t n = import.rows.size();
    std::string text(pluralRu(n, "Импортирована ", "Импортировано ", "Импортировано "));
    text += std::to_string(n);
    text += ' ';
    text += pluralRu(n, "строка", "строки", "строк");
    text += " из ";
    text += fileName;
    if (import.fromWindows1251)
        text += " (кодировка Windows-1251)";

    appendSkipped(text, import);
    if (const std::size_t extra = import.rowsWithExtraCells; extra > 0) {
        text += "; в ";
        text += std::to_string(extra);
        text += pluralRu(extra, " строке", " строках", " строках");
        text += " больше двух столбцов, взяты первые два";
    }
    if (import.cellsCut > 0) {
        text += "; ";
        text += text::importCellsCut(import.cellsCut, CellMaxChars);
    }
    if (import.entitiesSkipped > 0) {
        text += "; ";
        text += text::importEntitiesSkipped(import.entitiesSkipped);
    }
    // In the program's own file "#" ends the word: such a word, saved there,
    // would lose its end to the translation. Said now, while the grid still
    // shows it whole.
    const auto hashInWord = static_cast<std::size_t>(
        std::count_if(import.rows.begin(), import.rows.end(),
                      [](const DictRow& row) { return row[0].find('#') != std::string::npos; }));
    if (hashInWord > 0) {
        text += "; в ";
        text += std::to_string(hashInWord);
        text += pluralRu(hashInWord, " строке", " строках", " строках");
        text += " слово содержит «#», который в файле словаря отделяет перевод";
    }
    return text;
}

std::string nothingImportedReason(const Import& import) {
    std::string text = "в файле нет ни одной строки для словаря";
    appendSkipped(text, import);
    return text;
}

std::string importFailure(std::string_view fileName, std::string_view reason) {
    std::string text = "Не удалось импортировать ";
    text += fileName;
    text += ": ";
    text += reason;
    return text;
}

} // namespace velix::core
