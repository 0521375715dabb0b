#include "core/ImportGuess.h"

#include "core/AsciiText.h"
#include "core/TableFormat.h"

#include <algorithm>
#include <string>

namespace velix::core {

namespace {

// Titles of a word list's columns, in lower case: what spreadsheets, Anki,
// Quizlet and hand-made lists call them, and the languages they hold.
constexpr std::string_view ColumnTitles[] = {
    "word",
    "words",
    "term",
    "terms",
    "front",
    "back",
    "translation",
    "translations",
    "definition",
    "definitions",
    "meaning",
    "meanings",
    "question",
    "answer",
    "expression",
    "phrase",
    "vocabulary",
    "original",
    "foreign",
    "native",
    "source",
    "target",
    "english",
    "russian",
    "german",
    "french",
    "spanish",
    "italian",
    "portuguese",
    "chinese",
    "japanese",
    "korean",
    "ukrainian",
    "polish",
    "czech",
    "turkish",
    "dutch",
    "swedish",
    "finnish",
    "greek",
    "latin",
    "hebrew",
    "arabic",
    "слово",
    "слова",
    "термин",
    "термины",
    "перевод",
    "переводы",
    "значение",
    "значения",
    "определение",
    "вопрос",
    "ответ",
    "выражение",
    "фраза",
    "оригинал",
    "лицевая сторона",
    "оборотная сторона",
    "иностранный",
    "родной",
    "английский",
    "русский",
    "немецкий",
    "французский",
    "испанский",
    "итальянский",
    "португальский",
    "китайский",
    "японский",
    "корейский",
    "украинский",
    "польский",
    "чешский",
    "турецкий",
    "нидерландский",
    "шведский",
    "финский",
    "греческий",
    "латынь",
    "иврит",
    "арабский",
};

// The text without ASCII blanks around it, ASCII and Russian letters in lower
// case (other bytes as they are).
std::string foldedTitle(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto byte = [&](std::size_t at) { return static_cast<unsigned char>(out[at]); };
        if (byte(i) < 0x80) {
            out[i] = asciiLower(out[i]);
            continue;
        }
        if (i + 1 >= out.size())
            break;
        const unsigned char lead = byte(i);
        const unsigned char next = byte(i + 1);
        if (lead == 0xD0 && next >= 0x90 && next <= 0x9F) { // А..П
            out[i + 1] = static_cast<char>(next + 0x20);
        } else if (lead == 0xD0 && next >= 0xA0 && next <= 0xAF) { // Р..Я
            out[i] = static_cast<char>(0xD1);
            out[i + 1] = static_cast<char>(next - 0x20);
        } else if (lead == 0xD0 && next == 0x81) { // Ё
            out[i] = static_cast<char>(0xD1);
            out[i + 1] = static_cast<char>(0x91);
        }
        ++i;
    }
    return out;
}

bool isColumnTitle(const std::string& folded) {
    return std::find(std::begin(ColumnTitles), std::end(ColumnTitles), folded) !=
           std::end(ColumnTitles);
}

} // namespace

ImportOptions guessImportOptions(std::string_view bytes, FileFormat format) {
    if (format == FileFormat::Table)
        return guessTableOptions(bytes);
    return ImportOptions{};
}

bool looksLikeHeaderRow(std::string_view word, std::string_view translation) {
    const std::string first = foldedTitle(word);
    const std::string second = foldedTitle(translation);
    return first != second && isColumnTitle(first) && isColumnTitle(second);
}

} // namespace velix::core
