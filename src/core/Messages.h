#pragma once
// Every fixed text the user sees, in one place. Texts are UTF-8 byte strings;
// a lone CR inside a message is a line break on screen. The version in them
// comes from core/Version.h, joined at compile time.
#include "core/Version.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velix::core::text {

// Russian plural form of a noun after the count n: one ("строка"), few
// ("строки") or many ("строк").
constexpr std::string_view pluralRu(std::size_t n, std::string_view one, std::string_view few,
                                    std::string_view many) {
    const std::size_t lastTwo = n % 100;
    const std::size_t last = n % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

inline constexpr std::string_view ApplicationTitle = "Velix";
inline constexpr std::string_view TrayHint = "Velix " VELIX_VERSION " - Изучение иностранных слов";

// Tray menu captions, top to bottom.
inline constexpr std::string_view TestMenu = "Проверка";
inline constexpr std::string_view StatisticMenu = "Статистика";
inline constexpr std::string_view DicMenu = "Мой словарь";
inline constexpr std::string_view OptionsMenu = "Настройки";
inline constexpr std::string_view HelpMenu = "Онлайн помощь";
inline constexpr std::string_view AboutMenu = "О программе ...";
inline constexpr std::string_view MenuExit = "Выход";

// No notification area when the program starts.
inline constexpr std::string_view TrayUnavailable =
    "Velix " VELIX_VERSION " - Область уведомлений не найдена.\r"
    "Программа продолжит работу, а её значок появится, как только область уведомлений станет "
    "доступна.";

// A second start with the same settings hands its command line to the
// running program and ends. With no file to open, the running program says
// where it is, in a balloon of its icon.
inline constexpr std::string_view AlreadyRunningTitle = "Velix уже запущен";
inline constexpr std::string_view AlreadyRunningText =
    "Значок программы находится в области уведомлений, меню открывается правой кнопкой мыши.";
// The running program holds its lock but takes no command line.
inline constexpr std::string_view InstanceNotAnswering =
    "Velix: программа с этими настройками уже запущена, но не отвечает.";

// "Онлайн помощь" in a build with no web site, when the help page installed
// with the program is not there.
inline constexpr std::string_view HelpPageMissing =
    "Velix " VELIX_VERSION " - Страница справки не найдена: рядом с программой нет файла "
    "share/velix/help/index.html.";

// Dictionary files.
inline constexpr std::string_view DictOpenError =
    "Velix " VELIX_VERSION " - Ошибка открытия словаря.";
// Why the word window's list stayed empty when the lines did not fit in memory.
inline constexpr std::string_view WordListTooLargeReason = "словарь не помещается в памяти";

inline std::string dictHeaderMessage(std::string_view fileName) {
    std::string text = "Файл ";
    text += fileName;
    text += " не является файлом словаря";
    text += '\r';
    text += "для программы Velix " VELIX_VERSION " или поврежден!";
    return text;
}

// Dictionary editor: window, grid titles, menu, file dialogs, status texts.
inline constexpr std::string_view EditorCaption = "Мои словари";
inline constexpr std::string_view EditorWordTitle = "Слово";
inline constexpr std::string_view EditorTranslationTitle = "Перевод";
inline constexpr std::string_view EditorFileMenu = "Файл";
inline constexpr std::string_view EditorNewItem = "Создать";
inline constexpr std::string_view EditorOpenItem = "Открыть";
inline constexpr std::string_view EditorSaveItem = "Сохранить";
inline constexpr std::string_view EditorSaveAsItem = "Сохранить как ...";
inline constexpr std::string_view EditorExitItem = "Выход";
inline constexpr std::string_view EditorEditMenu = "Правка";
inline constexpr std::string_view EditorInsertItem = "Вставить строку";
inline constexpr std::string_view EditorDeleteItem = "Удалить строку";
inline constexpr std::string_view EditorHelpMenu = "Помощь";
inline constexpr std::string_view EditorHelpItem = "Помощь";
inline constexpr std::string_view EditorAboutItem = "О программе...";
inline constexpr std::string_view EditorOpenDialogTitle = "Открыть словарь";
inline constexpr std::string_view EditorSaveDialogTitle = "Сохранить словарь";
inline constexpr std::string_view EditorFileFilter = "Файл словаря (*.lofw)";
// The formats of other programs that the editor imports and exports; the open
// dialog puts the filter of every readable file first.
inline constexpr std::string_view EditorAllSupportedFilter =
    "Все поддерживаемые (*.lofw *.csv *.tsv *.txt *.kvtml)";
inline constexpr std::string_view EditorTableFilter = "Таблицы (*.csv *.tsv *.txt)";
inline constexpr std::string_view EditorKvtmlFilter = "Словари KDE (*.kvtml)";
inline constexpr std::string_view EditorNewStatus = "Новый словарь создан";
// The tooltip of a cell longer than the editor takes (1000 characters).
inline constexpr std::string_view EditorLongCellHint =
    "Текст длиннее 1000 знаков: в редакторе он не изменяется и сохраняется как есть.";
// A file that could not be read; the file layer's reason follows on a line of
// its own.
inline constexpr std::string_view EditorOpenError =
    "Velix " VELIX_VERSION " - Ошибка открытия файла.";
inline constexpr std::string_view EditorSaveError =
    "Velix " VELIX_VERSION " - Ошибка сохранения файла.";
// A file beyond the editor's size limit (512 МБ) is refused before it is read.
inline constexpr std::string_view EditorTooLargeError =
    "Velix " VELIX_VERSION " - Файл слишком велик для редактора (больше 512 МБ).";
// What follows the quoted file name in the status bar.
inline constexpr std::string_view EditorOpenedStatus = "открыт.";
inline constexpr std::string_view EditorSavedStatus = "сохранен.";
inline constexpr std::string_view EditorNotADictStatus = "не открыт: это не файл словаря.";
inline constexpr std::string_view EditorTooLargeStatus = "не открыт: файл больше 512 МБ.";
inline constexpr std::string_view EditorNotSavedStatus = "не сохранен: ошибка сохранения файла.";

// The import preview: what an import of a table or a KVTML file will take,
// shown before the grid changes.
inline constexpr std::string_view ImportPreviewCaption = "Импорт";
inline constexpr std::string_view ImportSeparatorLabel = "&Разделитель:";
inline constexpr std::string_view ImportSeparatorTab = "Табуляция";
inline constexpr std::string_view ImportSeparatorSemicolon = "Точка с запятой ;";
inline constexpr std::string_view ImportSeparatorComma = "Запятая ,";
inline constexpr std::string_view ImportSeparatorPipe = "Вертикальная черта |";
inline constexpr std::string_view ImportSeparatorSpace = "Пробел";
inline constexpr std::string_view ImportSeparatorOther = "Другой:";
inline constexpr std::string_view ImportOtherSeparatorHint = "Другой разделитель: один символ";
inline constexpr std::string_view ImportEncodingLabel = "&Кодировка:";
inline constexpr std::string_view ImportHeaderRowBox = "&Первая строка — заголовок";
inline constexpr std::string_view ImportAnkiBox = "Файл &Anki: строки с «#» — комментарии";
inline constexpr std::string_view ImportWordColumnLabel = "&Слово:";
inline constexpr std::string_view ImportTranslationColumnLabel = "П&еревод:";
inline constexpr std::string_view ImportLinesLabel = "Первые строки файла:";
inline constexpr std::string_view ImportEntriesLabel = "Первые записи файла:";
inline constexpr std::string_view ImportTakeButton = "&Импортировать";
inline constexpr std::string_view ImportCancelButton = "Отмена";
inline constexpr std::string_view ImportSameColumns = "Слово и перевод взяты из одного столбца";

// "Столбец 3", a column of a table without names.
inline std::string importColumn(std::size_t number) {
    return "Столбец " + std::to_string(number);
}
// "Столбец 3: Front", a column of a table and its name in the file.
inline std::string importColumnNamed(std::size_t number, std::string_view name) {
    std::string text = importColumn(number);
    if (!name.empty()) {
        text += ": ";
        text += name;
    }
    return text;
}
// "пропущена: нет перевода", a line's tooltip in the preview.
inline std::string importLineSkipped(std::string_view reason) {
    std::string text = "пропущена: ";
    text += reason;
    return text;
}

// "Файл \"<name>\" <outcome>", the editor's status text after an open or a save.
inline std::string editorFileStatus(std::string_view fileName, std::string_view outcome) {
    std::string text = "Файл \"";
    text += fileName;
    text += "\" ";
    text += outcome;
    return text;
}

// Before a dictionary is saved whose words hold "#" (rowNumbers as the grid
// numbers its rows, from 1): the file would end each such word there.
inline std::string editorHashInWordQuestion(const std::vector<std::size_t>& rowNumbers) {
    constexpr std::size_t named = 10;
    const std::size_t count = rowNumbers.size();
    std::string text = count == 1 ? "Слово в строке " : "Слова в строках ";
    const std::size_t shown = count > named ? named : count;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            text += i + 1 == shown && count <= named ? " и " : ", ";
        text += std::to_string(rowNumbers[i]);
    }
    if (count > named) {
        text += " и ещё в ";
        text += std::to_string(count - named);
    }
    text += count == 1 ? " содержит «#»" : " содержат «#»";
    text += ", который в файле словаря отделяет перевод: при чтении всё, что стоит после «#», "
            "станет переводом.\rСохранить всё равно?";
    return text;
}
inline constexpr std::string_view EditorGoBackButton = "Вернуться";
inline constexpr std::string_view EditorSaveButton = "Сохранить";

// Before unsaved changes would go (the window closes, New, Open): fileName is
// the current file's name, empty when there is none.
inline std::string editorSaveChangesQuestion(std::string_view fileName) {
    if (fileName.empty())
        return "Сохранить изменения в новом словаре?";
    std::string text = "Сохранить изменения в \"";
    text += fileName;
    text += "\"?";
    return text;
}
inline constexpr std::string_view EditorDontSaveButton = "Не сохранять";
inline constexpr std::string_view EditorCancelButton = "Отмена";

// At opening, when unsaved rows were kept from the last time: how many, and
// the dictionary they belong to (empty: a new one).
inline std::string editorRecoveryQuestion(std::size_t rows, std::string_view dictionaryName) {
    std::string text = "После прошлой работы остались несохранённые изменения ";
    if (dictionaryName.empty()) {
        text += "нового словаря";
    } else {
        text += "словаря \"";
        text += dictionaryName;
        text += '"';
    }
    text += ": ";
    text += std::to_string(rows);
    text += pluralRu(rows, " строка", " строки", " строк");
    text += ".\rВосстановить несохранённые строки?";
    return text;
}
inline constexpr std::string_view EditorRestoreButton = "Восстановить";
// On the standard error stream when the recovery file cannot be written or
// removed; the file layer's reason follows.
inline constexpr std::string_view EditorRecoveryNotWritten =
    "Velix: файл несохранённых строк не обновлён: ";
inline constexpr std::string_view EditorDontRestoreButton = "Не восстанавливать";
inline std::string editorRecoveredStatus(std::size_t rows, std::string_view dictionaryName) {
    std::string text = "Восстановлены несохранённые строки: ";
    text += std::to_string(rows);
    if (!dictionaryName.empty()) {
        text += " (словарь \"";
        text += dictionaryName;
        text += "\")";
    }
    return text;
}

// The editor's status text after rows went out to a file of another format
// (Interchange.h's importStatus puts the import's together from the texts
// below).
inline std::string editorExportStatus(std::size_t rows, std::string_view fileName) {
    std::string text(pluralRu(rows, "Экспортирована ", "Экспортировано ", "Экспортировано "));
    text += std::to_string(rows);
    text += pluralRu(rows, " строка в ", " строки в ", " строк в ");
    text += fileName;
    return text;
}
inline std::string editorExportFailure(std::string_view fileName, std::string_view reason) {
    std::string text = "Не удалось экспортировать ";
    text += fileName;
    text += ": ";
    text += reason;
    return text;
}
// "Не удалось импортировать words.csv: <reason>", after a read that failed.
inline std::string editorImportFailure(std::string_view fileName, std::string_view reason) {
    std::string text = "Не удалось импортировать ";
    text += fileName;
    text += ": ";
    text += reason;
    return text;
}

// Import: the pieces of the status line, and what the readers of other
// programs' files cut, left out or refused.

// "1 000 000": a count in a reason, its digits in groups of three.
inline std::string groupedDigits(std::size_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ' ');
    return digits;
}

// "3 ячейки обрезаны до 1000 символов"
inline std::string importCellsCut(std::size_t cells, std::size_t maxChars) {
    std::string text = std::to_string(cells);
    text += pluralRu(cells, " ячейка обрезана", " ячейки обрезаны", " ячеек обрезано");
    text += " до ";
    text += std::to_string(maxChars);
    text += pluralRu(maxChars, " символа", " символов", " символов");
    return text;
}

// "2 ссылки на внешние сущности пропущены"
inline std::string importEntitiesSkipped(std::size_t references) {
    std::string text = std::to_string(references);
    text +=
        pluralRu(references, " ссылка на внешнюю сущность пропущена",
                 " ссылки на внешние сущности пропущены", " ссылок на внешние сущности пропущено");
    return text;
}

// "Импортировано 120 строк из words.csv", the start of the import's status.
inline std::string importedRows(std::size_t rows, std::string_view fileName) {
    std::string text(pluralRu(rows, "Импортирована ", "Импортировано ", "Импортировано "));
    text += std::to_string(rows);
    text += ' ';
    text += pluralRu(rows, "строка", "строки", "строк");
    text += " из ";
    text += fileName;
    return text;
}

// "кодировка Windows-1251", the encoding a table was read in.
inline std::string importEncoding(std::string_view encoding) {
    std::string text = "кодировка ";
    text += encoding;
    return text;
}

// "пропущено 3", the lines that gave no row; the reasons may follow.
inline std::string importSkipped(std::size_t lines) {
    return "пропущено " + std::to_string(lines);
}

// Why a source line or entry did not become a row.
inline constexpr std::string_view ImportEmptyLineSkip = "пустая строка";
inline constexpr std::string_view ImportNoTranslationSkip = "нет перевода";
inline constexpr std::string_view ImportNoWordSkip = "нет слова";
inline constexpr std::string_view ImportEmptyEntrySkip = "пустая запись";
// Why a line of a file read by Anki's rules is no row.
inline constexpr std::string_view ImportCommentSkip = "комментарий";

// "в 2 строках кавычки не закрыты и прочитаны как текст"
inline std::string importQuotesNotClosed(std::size_t lines) {
    std::string text = "в ";
    text += std::to_string(lines);
    text += pluralRu(lines, " строке кавычка не закрыта и прочитана как текст",
                     " строках кавычки не закрыты и прочитаны как текст",
                     " строках кавычки не закрыты и прочитаны как текст");
    return text;
}

// "3 байта не читаются в кодировке UTF-8 и заменены на «�»"
inline std::string importBytesReplaced(std::size_t bytes, std::string_view encoding) {
    std::string text = std::to_string(bytes);
    text += pluralRu(bytes, " байт не читается", " байта не читаются", " байт не читаются");
    text += " в кодировке ";
    text += encoding;
    text += pluralRu(bytes, " и заменён на «\uFFFD»", " и заменены на «\uFFFD»",
                     " и заменены на «\uFFFD»");
    return text;
}

// Rows that had text beside the first two columns, which were taken.
inline std::string importExtraCells(std::size_t rows) {
    std::string text = "в ";
    text += std::to_string(rows);
    text += pluralRu(rows, " строке", " строках", " строках");
    text += " больше двух столбцов, взяты первые два";
    return text;
}

// Rows that had text beside the two columns chosen in the import preview.
inline std::string importExtraCellsChosen(std::size_t rows) {
    std::string text = "в ";
    text += std::to_string(rows);
    text += pluralRu(rows, " строке", " строках", " строках");
    text += " есть текст и в других столбцах, взяты два выбранных";
    return text;
}

// Rows whose word holds "#", which the program's own file would split.
inline std::string importHashInWord(std::size_t rows) {
    std::string text = "в ";
    text += std::to_string(rows);
    text += pluralRu(rows, " строке", " строках", " строках");
    text += " слово содержит «#», который в файле словаря отделяет перевод";
    return text;
}

// Why a read that gave no rows at all is not taken; the lines skipped follow.
inline constexpr std::string_view ImportNothingReason = "в файле нет ни одной строки для словаря";

// Why a table is not read.
inline constexpr std::string_view TableZeroBytesReason =
    "это не текстовый файл: в нём есть нулевые байты";
inline constexpr std::string_view TableSeparatorReason =
    "разделитель столбцов не может быть кавычкой или переводом строки";
// A header line with a bad value, quoted as far as a message quotes a file.
inline std::string tableBadHeader(std::string_view excerpt) {
    std::string text = "неверный заголовок «";
    text += excerpt;
    text += "»";
    return text;
}

// The import preview's account starts "Будет импортировано 120 строк".
inline std::string importPreviewRows(std::size_t rows) {
    std::string text(
        pluralRu(rows, "Будет импортирована ", "Будет импортировано ", "Будет импортировано "));
    text += std::to_string(rows);
    text += pluralRu(rows, " строка", " строки", " строк");
    return text;
}

// KVTML of a version the reader does not know.
inline constexpr std::string_view KvtmlVersionReason = "читается только KVTML версий 1 и 2";
// A document of another kind, or not XML.
inline constexpr std::string_view KvtmlNotKvtmlReason = "это не словарь KVTML";
inline constexpr std::string_view KvtmlParserNoMemoryReason = "не хватило памяти для чтения KVTML";
// "в строке 3, столбце 41": where the XML parser stands.
inline std::string kvtmlWhere(std::size_t line, std::size_t column) {
    std::string text = "в строке ";
    text += std::to_string(line);
    text += ", столбце ";
    text += std::to_string(column);
    return text;
}
inline std::string kvtmlBroken(std::string_view where) {
    std::string text = "файл KVTML повреждён: ошибка XML ";
    text += where;
    return text;
}
// The name of the one lesson of an export whose document has no title.
inline constexpr std::string_view KvtmlDefaultLesson = "Урок 1";

inline std::string importTooManyRows(std::size_t maxRows) {
    std::string text = "в файле больше ";
    text += groupedDigits(maxRows);
    text += " строк для словаря, а импортировать можно не больше ";
    text += groupedDigits(maxRows);
    return text;
}

// The file's own text (an entity's name) comes quoted as given.
inline std::string kvtmlEntityDeclared(std::string_view name) {
    std::string text = "в файле KVTML объявлена сущность «";
    text += name;
    text += "»: словари KVTML сущностей не объявляют, и такой файл не читается";
    return text;
}

// where: "в строке 3, столбце 41".
inline std::string kvtmlTooDeep(std::size_t maxDepth, std::string_view where) {
    std::string text = "файл KVTML вложен слишком глубоко: больше ";
    text += std::to_string(maxDepth);
    text += pluralRu(maxDepth, " уровня", " уровней", " уровней");
    text += " элементов ";
    text += where;
    return text;
}
inline std::string kvtmlParserMemory(std::size_t megabytes, std::string_view where) {
    std::string text = "файл KVTML слишком сложен: разбору XML не хватило ";
    text += std::to_string(megabytes);
    text += " МБ памяти ";
    text += where;
    text += " (в нём слишком много имён и атрибутов или слишком длинные элементы и комментарии)";
    return text;
}

// A reader, or any command, that ran out of memory.
inline constexpr std::string_view ImportOutOfMemoryReason =
    "не хватило памяти, чтобы прочитать файл";
inline constexpr std::string_view OutOfMemoryReason = "не хватило памяти";

// Settings file missing when the word window reads it.
inline constexpr std::string_view SettingsMissing =
    "Файл настроек не найден.\r"
    "Зайдите в настройки программы и нажмите \"Сохранить\" для создания нового файла настроек.\r"
    "Либо переустановите программу.";

// A settings file that is there but cannot be read, when the word window
// reads it; whyUnread is the file layer's reason.
inline std::string settingsUnreadable(std::string_view whyUnread) {
    std::string text = "Файл настроек недоступен: ";
    text += whyUnread;
    text += ".\rПрограмма работает с настройками по умолчанию и не изменит этот файл.";
    return text;
}

// Why a settings file above IniFile::MaxFileBytes is not read; it follows
// the file's name in the reason.
inline constexpr std::string_view SettingsTooLargeReason = "файл настроек больше 64 КБ";

// Why a settings save stopped; shown in the standard error box, like the
// reasons the file layer gives.
inline std::string settingsUnreadableReason(std::string_view whyUnread) {
    std::string text(whyUnread);
    text += ", поэтому файл не перезаписан";
    return text;
}
inline std::string settingsValueReason(std::string_view key) {
    std::string text = "значение ";
    text += key;
    text += " содержит перевод строки и не может быть сохранено в файле настроек";
    return text;
}

// The settings dialog's font list entry for a stored font that is not
// installed: its name and the font that the word window draws instead, short
// enough for the list's box; the entry's tooltip says it in words.
inline std::string missingFontEntry(std::string_view stored, std::string_view substitute) {
    std::string text(stored);
    text += " \xE2\x86\x92 "; // " → "
    text += substitute;
    return text;
}
inline std::string missingFontExplained(std::string_view stored, std::string_view substitute) {
    std::string text = "Шрифт ";
    text += stored;
    text += " не установлен, слова выводятся шрифтом ";
    text += substitute;
    text += ".";
    return text;
}

// The system's reason for a failed file operation, from its error number.
inline std::string systemErrorReason(int code) {
    switch (code) {
    case ENOENT:
        return "нет такого файла или папки";
    case EACCES:
        return "отказано в доступе";
    case ENOSPC:
        return "на диске не осталось места";
    case EROFS:
        return "файловая система доступна только для чтения";
    case EISDIR:
        return "это папка";
    case ENOTDIR:
        return "в пути файл на месте папки";
    case EEXIST:
        return "файл уже существует";
    case EFBIG:
        return "файл слишком велик";
    case EPERM:
        return "операция не разрешена";
    case EIO:
        return "ошибка ввода-вывода";
    case ENAMETOOLONG:
        return "слишком длинное имя файла";
    case EDQUOT:
        return "превышена дисковая квота";
    case ELOOP:
        return "в пути слишком много символических ссылок";
    case EBUSY:
        return "файл занят";
    case EMFILE:
    case ENFILE:
        return "открыто слишком много файлов";
    default:
        return "системная ошибка " + std::to_string(code);
    }
}

// What the file layer was doing when it failed; the quoted file name and the
// system's reason follow.
inline constexpr std::string_view FileWriteAction = "не удалось записать";
inline constexpr std::string_view FileCreateTempAction =
    "не удалось создать временный файл рядом с";
inline constexpr std::string_view FileModeAction = "не удалось задать права доступа для";
inline constexpr std::string_view FileFlushAction = "не удалось сбросить на диск";
inline constexpr std::string_view FileCloseAction = "не удалось закрыть";
inline constexpr std::string_view FileReplaceAction = "не удалось заменить";
inline constexpr std::string_view FileNameEmpty = "не задано имя файла";
inline constexpr std::string_view FileReadAction = "не удалось прочитать";
inline constexpr std::string_view FileSetAsideAction = "не удалось переименовать";
inline constexpr std::string_view FileRemoveAction = "не удалось удалить";
inline constexpr std::string_view DictBadHeaderReason = "это не файл словаря";
inline constexpr std::string_view NotARegularFileReason = "это не обычный файл";
// A link that another user put in a folder open to all (such as /tmp): a save
// does not follow it to whatever file it names.
inline constexpr std::string_view ForeignLinkReason =
    "это ссылка другого пользователя в общей папке";

// "<action> \"<path>\": <reason>"
inline std::string fileErrorReason(std::string_view action, std::string_view path,
                                   std::string_view reason) {
    std::string text(action);
    text += " \"";
    text += path;
    text += "\": ";
    text += reason;
    return text;
}
// The same with the system's reason for error number code.
inline std::string fileErrorReason(std::string_view action, std::string_view path, int code) {
    return fileErrorReason(action, path, systemErrorReason(code));
}

// Learning ("Проверка", "Статистика"): the progress file kept beside the
// settings for each dictionary, and the round of questions.
// Why a progress file counts as damaged; progressLineDefect puts the line
// number before it ("строка 7: неверная дата").
inline constexpr std::string_view ProgressNotOursReason = "это не файл прогресса Velix";
inline constexpr std::string_view ProgressNoDictionaryReason = "нет строки с именем словаря";
inline constexpr std::string_view ProgressBadRecordReason = "неизвестная или неполная запись";
inline constexpr std::string_view ProgressBadNumberReason = "неверное число";
inline constexpr std::string_view ProgressBadBoxReason = "неверный номер ящика";
inline constexpr std::string_view ProgressBadDateReason = "неверная дата";
inline constexpr std::string_view ProgressBadTextReason = "неверный текст";
inline constexpr std::string_view ProgressRepeatedCardReason = "это слово уже было выше";
inline constexpr std::string_view ProgressDayOrderReason = "дни идут не по порядку";
inline constexpr std::string_view ProgressRightAboveAnswersReason =
    "верных ответов больше, чем всех ответов";
inline constexpr std::string_view ProgressLongLineReason = "строка длиннее 64 КБ";
inline constexpr std::string_view ProgressTooManyRecordsReason = "слишком много записей";
inline constexpr std::string_view ProgressCutShortReason = "файл обрывается";
inline constexpr std::string_view ProgressCountsReason =
    "число записей не совпадает с последней строкой";
inline constexpr std::string_view ProgressAfterEndReason = "после последней строки есть ещё текст";
inline constexpr std::string_view ProgressTooLargeReason = "файл больше 32 МБ";
inline std::string progressLineDefect(std::size_t line, std::string_view reason) {
    std::string text = "строка ";
    text += std::to_string(line);
    text += ": ";
    text += reason;
    return text;
}

// What the learner is told once about the progress file of a dictionary.
// The dictionary itself is never touched by any of this.
inline constexpr std::string_view ProgressMissingNotice =
    "Прогресс этого словаря ещё не сохранялся: все слова пока новые.";
inline std::string progressSetAsideNotice(std::string_view fileName, std::string_view why,
                                          std::string_view asideName) {
    std::string text = "Файл прогресса \"";
    text += fileName;
    text += "\" ";
    text += why;
    text += ".\rОн сохранён как \"";
    text += asideName;
    text += "\", а прогресс этого словаря начат заново. Словарь не изменён.";
    return text;
}
// why for progressSetAsideNotice and progressNotSetAsideNotice.
inline std::string progressDamagedWhy(std::string_view detail) {
    std::string text = "повреждён (";
    text += detail;
    text += ")";
    return text;
}
inline std::string progressOtherDictionaryWhy(std::string_view otherPath) {
    std::string text = "относится к другому словарю (\"";
    text += otherPath;
    text += "\")";
    return text;
}
inline std::string progressNotSetAsideNotice(std::string_view fileName, std::string_view why,
                                             std::string_view reason) {
    std::string text = "Файл прогресса \"";
    text += fileName;
    text += "\" ";
    text += why;
    text += ", и отложить его не удалось: ";
    text += reason;
    text += ".\rОн не изменён, а ответы этого сеанса не будут сохранены. Словарь не изменён.";
    return text;
}
inline std::string progressNewerNotice(std::string_view fileName) {
    std::string text = "Файл прогресса \"";
    text += fileName;
    text += "\" записан более новой версией Velix.\r"
            "Он не будет изменён, а ответы этого сеанса не сохранятся.";
    return text;
}
inline std::string progressUnreadableNotice(std::string_view reason) {
    std::string text = "Прогресс словаря не загружен: ";
    text += reason;
    text += ".\rОтветы этого сеанса не будут сохранены. Словарь не изменён.";
    return text;
}
// Why a save of the progress was refused.
inline constexpr std::string_view ProgressNotSavedReason =
    "файл прогресса не был прочитан, поэтому он не перезаписывается";
inline std::string progressTooManyCardsReason(std::size_t maxCards) {
    std::string text = "в прогрессе больше ";
    text += groupedDigits(maxCards);
    text += " слов";
    return text;
}

// "Проверка": why a round cannot start, and its result line.
inline constexpr std::string_view TestEmptyDictionary =
    "В словаре нет ни одного слова с переводом.\r"
    "Добавьте слова в окне \"Мой словарь\" и выберите словарь в настройках.";
inline std::string testDictionaryUnreadable(std::string_view reason) {
    std::string text = "Словарь не удалось прочитать: ";
    text += reason;
    text += ".\rВыберите файл словаря в настройках.";
    return text;
}
// days: until the nearest due day (1: tomorrow).
inline std::string testNothingDue(std::size_t days) {
    std::string text = "На сегодня всё повторено. ";
    if (days <= 1) {
        text += "Следующие слова — завтра.";
    } else {
        text += "Следующие слова — через ";
        text += std::to_string(days);
        text += pluralRu(days, " день.", " дня.", " дней.");
    }
    return text;
}
// "Верно 14 из 20 (70 %)"
inline std::string roundResult(std::size_t right, std::size_t asked) {
    std::string text = "Верно ";
    text += std::to_string(right);
    text += " из ";
    text += std::to_string(asked);
    if (asked > 0) {
        text += " (";
        text += std::to_string((right * 100 + asked / 2) / asked);
        text += " %)";
    }
    return text;
}
// "Статистика" with no answer in the last 30 days.
inline constexpr std::string_view StatisticsNoAnswers =
    "За последние 30 дней ответов нет. Пройдите проверку — здесь появится график ответов.";

// The "Проверка" window.
inline constexpr std::string_view QuizTabAsk = "Вопросы";
inline constexpr std::string_view QuizTabOptions = "Параметры";
inline constexpr std::string_view QuizAnswerPlaceholder = "Введите ответ и нажмите Enter";
inline constexpr std::string_view QuizCheckButton = "Проверить";
inline constexpr std::string_view QuizShowButton = "Показать ответ";
inline constexpr std::string_view QuizKnowButton = "Знаю (1)";
inline constexpr std::string_view QuizDontKnowButton = "Не знаю (2)";
inline constexpr std::string_view QuizNextButton = "Дальше";
inline constexpr std::string_view QuizAgainButton = "Ещё раз";
inline constexpr std::string_view CloseButton = "Закрыть";
inline constexpr std::string_view QuizKeysHint =
    "Enter: проверить и дальше; Enter без ответа показывает ответ; 1 или ←: знаю, 2 или →: "
    "не знаю; Esc: закрыть.";
inline constexpr std::string_view QuizRight = "Верно.";
inline constexpr std::string_view QuizWrong = "Неверно.";
inline constexpr std::string_view QuizSelfGrade = "Вы знали ответ?";
inline constexpr std::string_view QuizYourAnswer = "Ваш ответ: ";
inline constexpr std::string_view QuizExpected = "Правильно: ";
inline constexpr std::string_view QuizDifference = "Разница:  ";
inline constexpr std::string_view QuizDifferenceLegend =
    "[в скобках] — пропущено, {в фигурных} — лишнее";
// "Вопрос 3 из 20"
inline std::string quizQuestionNumber(std::size_t number, std::size_t count) {
    std::string text = "Вопрос ";
    text += std::to_string(number);
    text += " из ";
    text += std::to_string(count);
    return text;
}
// The result line's tail: how many of the round were due and how many new.
inline std::string roundMakeUp(std::size_t due, std::size_t fresh) {
    std::string text = "Повторено: ";
    text += std::to_string(due);
    text += ", новых: ";
    text += std::to_string(fresh);
    text += ".";
    return text;
}
inline constexpr std::string_view ProgressSaveFailed = "Прогресс не сохранён: ";
// Its "Параметры" part: the [Learn] settings.
inline constexpr std::string_view OptionRoundSize = "Вопросов в проверке:";
inline constexpr std::string_view OptionDirection = "Спрашивать:";
inline constexpr std::string_view DirectionWordToTranslation = "слово → перевод";
inline constexpr std::string_view DirectionTranslationToWord = "перевод → слово";
inline constexpr std::string_view DirectionMixed = "вперемешку";
inline constexpr std::string_view OptionHideLearned = "Не показывать выученные";
inline constexpr std::string_view OptionRecallDelay =
    "Сначала слово, перевод через (сек, 0 — сразу):";
inline constexpr std::string_view OptionVoice = "Язык озвучивания (en, de, fr…):";
inline constexpr std::string_view OptionQuietOnFullScreen =
    "Молчать, пока активно полноэкранное окно";
inline constexpr std::string_view OptionsApplyNote =
    "Настройки слов в окне действуют со следующего показа.";
inline constexpr std::string_view LearnSettingsNotSaved = "Параметры проверки не сохранены: ";

// The "Статистика" window.
inline std::string statisticsWords(std::size_t words) {
    std::string text = "Слов в словаре: ";
    text += groupedDigits(words);
    return text;
}
inline std::string statisticsBoxes(std::size_t fresh, std::size_t learning, std::size_t learned) {
    std::string text = "Новые: ";
    text += groupedDigits(fresh);
    text += "    Изучаются: ";
    text += groupedDigits(learning);
    text += "    Выучены: ";
    text += groupedDigits(learned);
    return text;
}
inline std::string statisticsDueToday(std::size_t due) {
    std::string text = "К повторению сегодня: ";
    text += groupedDigits(due);
    return text;
}
inline std::string statisticsOrphans(std::size_t orphans) {
    std::string text = "Прогресс удалённых или изменённых слов хранится ещё год: ";
    text += groupedDigits(orphans);
    return text;
}
// "За 30 дней: 120 ответов, верно 85 %"
inline std::string statisticsAnswers(std::uint64_t answers, int rightPercent) {
    std::string text = "За 30 дней: ";
    text += groupedDigits(answers);
    text += pluralRu(answers, " ответ", " ответа", " ответов");
    text += ", верно ";
    text += std::to_string(rightPercent);
    text += " %";
    return text;
}
inline constexpr std::string_view ChartRight = "верно";
inline constexpr std::string_view ChartWrong = "неверно";
inline constexpr std::string_view ChartToday = "сегодня";
inline constexpr std::string_view StatisticsNoWords =
    "В словаре нет ни одного слова с переводом. Добавьте слова в окне \"Мой словарь\".";

// About box.
inline constexpr std::string_view AboutCaption = "О программе...";
inline constexpr std::string_view AboutVersionCaption = "Velix " VELIX_VERSION;
inline constexpr std::string_view AboutInfoCaption = "(Запоминание иностранных слов)";
inline constexpr std::string_view AboutCopyright = "© 2026 Velix";
inline constexpr std::string_view AboutOkButton = "Ok";

// Update check: the notice of a newer build, and the reasons shown in the
// standard error box when the check stops.
inline constexpr std::string_view UpdateNoticeCaption = "Доступно обновление - Velix ";
inline constexpr std::string_view UpdateBalloonTitle = "Доступно обновление для Velix";
inline constexpr std::string_view UpdateBalloonTextStart = "Новая версия программы Velix ";
inline constexpr std::string_view UpdateBalloonTextMiddle = " доступна для скачивания на сайте ";
inline constexpr std::string_view UpdateTempCreateReason =
    "не удалось создать временный файл \"Velix.tmp\" в текущей папке";
inline constexpr std::string_view UpdateTempReadReason =
    "не удалось прочитать временный файл \"Velix.tmp\"";
inline constexpr std::string_view UpdateInvalidNumberReason =
    "неверный формат числа в файле версии с веб-сайта";

// A size under a kibibyte in the file dialogs: "1 байт", "74 байта", "11 байт".
inline constexpr std::string_view ByteUnitOne = "байт";
inline constexpr std::string_view ByteUnitFew = "байта";
inline constexpr std::string_view ByteUnitMany = "байт";
// The file list's type names that Qt's Russian catalogue lacks.
inline constexpr std::string_view FileTypeFolder = "Папка";
inline constexpr std::string_view FileTypeDrive = "Диск";
inline constexpr std::string_view FileTypeShortcut = "Ярлык";
inline constexpr std::string_view FileTypeUnknown = "Неизвестно";
// The type of a .lofw file, as the MIME type installed with the program names
// it (data/velix.mime.xml).
inline constexpr std::string_view FileTypeDictionary = "Словарь Velix";

// No display at all at start, printed as one line.
inline constexpr std::string_view NoDisplay =
    "Velix: нет графического дисплея (не заданы ни DISPLAY, ни WAYLAND_DISPLAY).";

// No X server at start, printed as one line.
inline constexpr std::string_view XNoDisplay =
    "Velix: нет X-дисплея: переменная DISPLAY не задана.";
inline std::string xUnreachable(std::string_view display) {
    std::string text = "Velix: нет связи с X-дисплеем \"";
    text += display;
    text += "\": X-сервер недоступен.";
    return text;
}

// No Wayland compositor behind WAYLAND_DISPLAY at start, printed as one line.
inline constexpr std::string_view WaylandGoneReason = "композитор недоступен";
inline constexpr std::string_view WaylandNoRuntimeDirReason =
    "переменная XDG_RUNTIME_DIR не задана";
inline std::string waylandUnreachable(std::string_view display, std::string_view reason) {
    std::string text = "Velix: нет связи с Wayland-дисплеем \"";
    text += display;
    text += "\": ";
    text += reason;
    text += '.';
    return text;
}

// The command line: its use, the help it prints, and what --autostart says.
inline constexpr std::string_view CommandLineUsage =
    "Использование: velix [ФАЙЛ | --help | --version | --autostart on|off]";
inline constexpr std::string_view CommandLineHelp =
    "Velix " VELIX_VERSION " - Изучение иностранных слов.\n"
    "Без параметров программа запускается и показывает свой значок в области уведомлений.\n"
    "С именем файла (словарь .lofw, таблица .csv, .tsv, .txt или словарь KDE .kvtml)\n"
    "открывает этот файл в редакторе словарей. Если Velix с теми же настройками уже\n"
    "запущен, файл открывается в нём, а второй экземпляр не запускается.\n\n"
    "  --help             показать эту справку и выйти\n"
    "  --version          показать версию и выйти\n"
    "  --autostart on     запускать Velix при входе в систему\n"
    "  --autostart off    не запускать Velix при входе в систему\n";
// path: the autostart entry's file.
inline std::string autostartOn(std::string_view path) {
    std::string text = "Автозапуск включён: создан ";
    text += path;
    return text;
}
inline std::string autostartNotOn(std::string_view reason) {
    std::string text = "Velix: автозапуск не включён: ";
    text += reason;
    return text;
}
inline std::string autostartAlreadyOff(std::string_view path) {
    std::string text = "Автозапуск уже выключен: ";
    text += path;
    text += " нет";
    return text;
}
inline std::string autostartOff(std::string_view path) {
    std::string text = "Автозапуск выключен: удалён ";
    text += path;
    return text;
}
inline std::string autostartNotOff(std::string_view path, std::string_view reason) {
    std::string text = "Velix: автозапуск не выключен: не удалось удалить ";
    text += path;
    text += ": ";
    text += reason;
    return text;
}

// Installed mode's preparation of its folders at start; each reason is a
// line of the one message shown.
inline std::string folderNotMade(std::string_view dir, std::string_view reason) {
    std::string text = "не удалось создать папку ";
    text += dir;
    text += ": ";
    text += reason;
    return text;
}
// The reason when a file, not a folder, stands under the folder's name.
inline constexpr std::string_view FileInPlaceOfFolder = "на её месте файл";
inline std::string settingsFileNotMade(std::string_view reason) {
    std::string text = "не удалось создать файл настроек: ";
    text += reason;
    return text;
}
inline std::string folderNotEntered(std::string_view dir, std::string_view reason) {
    std::string text = "не удалось перейти в папку ";
    text += dir;
    text += ": ";
    text += reason;
    return text;
}
inline std::string starterDictionaryMissing(std::string_view path) {
    std::string text = "не найден начальный словарь ";
    text += path;
    return text;
}
inline std::string starterDictionaryNotCopied(std::string_view dir, std::string_view reason) {
    std::string text = "не удалось скопировать начальный словарь в ";
    text += dir;
    text += ": ";
    text += reason;
    return text;
}

// The end-of-program store of the place reached, printed as one line when it
// fails.
inline std::string placeNotStored(std::string_view reason) {
    std::string text = "Velix: место в словаре не сохранено: ";
    text += reason;
    return text;
}

// A failure that no handler foresaw.
inline constexpr std::string_view UnknownErrorReason = "неизвестная ошибка";

} // namespace velix::core::text
