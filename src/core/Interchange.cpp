#include "core/Interchange.h"
#include "core/AsciiText.h"
#include "core/ImportGuess.h"
#include "core/KvtmlFormat.h"
#include "core/Messages.h"
#include "core/TableFormat.h"
#include "core/TextEncoding.h"
#include "core/WordList.h"

#include <algorithm>
#include <new>
#include <numeric>

namespace velix::core {

namespace {

// "; пропущено 3: пустая строка (1), нет перевода (2)" when lines were skipped.
void appendSkipped(std::string& text, const Import& import) {
    const std::size_t skipped = import.skippedTotal();
    if (skipped == 0)
        return;
    text += "; ";
    text += text::importSkipped(skipped);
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

std::string_view skipReasonText(Skip reason) {
    switch (reason) {
    case Skip::EmptyLine:
        return text::ImportEmptyLineSkip;
    case Skip::NoTranslation:
        return text::ImportNoTranslationSkip;
    case Skip::NoWord:
        return text::ImportNoWordSkip;
    case Skip::EmptyEntry:
        return text::ImportEmptyEntrySkip;
    case Skip::Comment:
        return text::ImportCommentSkip;
    }
    return {};
}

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

ColumnLanguages Import::columnLanguages() const {
    return {ColumnLanguage{columnNames[0], columnLocales[0]},
            ColumnLanguage{columnNames[1], columnLocales[1]}};
}

Result<Import> readImport(std::string_view bytes, FileFormat format, const ImportOptions& options,
                          PreviewLines* shown) {
    // The readers keep every cell and every row within their limits, but the
    // rows of a large file still take memory: a machine without it gets a
    // reason, not an exception's English name.
    try {
        return format == FileFormat::Kvtml ? readKvtml(bytes, options, shown)
                                           : readTable(bytes, options, shown);
    } catch (const std::bad_alloc&) {
        return Failure{std::string(text::ImportOutOfMemoryReason)};
    }
}

Result<Import> readImport(std::string_view bytes, FileFormat format) {
    ImportOptions options;
    try {
        options = guessImportOptions(bytes, format);
    } catch (const std::bad_alloc&) {
        return Failure{std::string(text::ImportOutOfMemoryReason)};
    }
    return readImport(bytes, format, options);
}

std::string writeExport(const std::vector<DictRow>& rows, FileFormat format,
                        std::string_view fileName, const ColumnLanguages& languages,
                        std::string_view title) {
    return format == FileFormat::Kvtml ? writeKvtml(rows, languages, title)
                                       : writeTable(rows, separatorForFileName(fileName));
}

std::string excerptForMessage(std::string_view text) {
    const std::size_t kept = utf8PrefixBytes(text, MessageExcerptChars);
    std::string out = toValidUtf8(text.substr(0, kept));
    if (kept < text.size())
        out += "…";
    return out;
}

namespace {

// Everything the status says after the rows and the file's name.
void appendAccount(std::string& text, const Import& import) {
    if (import.encoding != SourceEncoding::Utf8) {
        text += " (";
        text += text::importEncoding(encodingName(import.encoding));
        text += ')';
    }
    appendSkipped(text, import);
    if (const std::size_t extra = import.rowsWithExtraCells; extra > 0) {
        text += "; ";
        text += import.otherColumns ? text::importExtraCellsChosen(extra)
                                    : text::importExtraCells(extra);
    }
    if (import.quotesNotClosed > 0) {
        text += "; ";
        text += text::importQuotesNotClosed(import.quotesNotClosed);
    }
    if (import.bytesReplaced > 0) {
        text += "; ";
        text += text::importBytesReplaced(import.bytesReplaced, encodingName(import.encoding));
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
        text += "; ";
        text += text::importHashInWord(hashInWord);
    }
}

} // namespace

std::string importStatus(const Import& import, std::string_view fileName) {
    std::string text = text::importedRows(import.rows.size(), fileName);
    appendAccount(text, import);
    return text;
}

std::string importStatusShort(const Import& import, std::string_view fileName) {
    std::string text = text::importedRows(import.rows.size(), fileName);
    if (const std::size_t skipped = import.skippedTotal(); skipped > 0) {
        text += "; ";
        text += text::importSkipped(skipped);
    }
    return text;
}

std::string importPreviewAccount(const Import& import) {
    std::string text = text::importPreviewRows(import.rows.size());
    appendAccount(text, import);
    return text;
}

std::string nothingImportedReason(const Import& import) {
    std::string text(text::ImportNothingReason);
    appendSkipped(text, import);
    return text;
}

std::string importFailure(std::string_view fileName, std::string_view reason) {
    return text::editorImportFailure(fileName, reason);
}

} // namespace velix::core
