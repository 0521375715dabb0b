/*
 * Tests the answer checker from the bottom up: letter folding and UTF-8 decoding, the comparable
 * form of a text, the split into alternatives and notes, the verdict of answerMatches, and the
 * difference that answerDifference shows. Most tests are tables of cases checked in a loop, and
 * each failed check streams its case text so the failing row is named. Two local helpers turn
 * results into strings the tables can hold: folded applies only foldLetter, one character at a
 * time, and shown writes diff segments in a short notation. The locale test changes the process
 * locale and sets it back before it returns.
 */
#include "core/AnswerCheck.h"
#include "core/TextFold.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace velix::core;

namespace {

// Folds letter by letter and does nothing else: unlike comparableAnswer, it keeps blanks, marks
// and stray bytes. Each step moves on by ch.length, which the malformed cases below show is 1 for
// a bad byte, so stray bytes pass through one at a time.
std::string folded(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char ch = decodeUtf8(text, at);
        appendUtf8(out, foldLetter(ch.codePoint));
        at += ch.length;
    }
    return out;
}

// The segments as "=same", "-missing", "+extra", joined by "|".
std::string shown(const std::vector<DiffSegment>& segments) {
    std::string out;
    for (const DiffSegment& s : segments) {
        if (!out.empty())
            out += '|';
        // Any segment that is neither Same nor Missing is written as '+', so Extra needs no test
        // of its own here.
        out += s.kind == DiffKind::Same ? '=' : s.kind == DiffKind::Missing ? '-' : '+';
        out += s.text;
    }
    return out;
}

} // namespace

TEST(TextFold, CapitalsOfLatinGreekAndCyrillicBecomeSmallAndYoIsYe) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"ABCXYZ abc 123 !?", "abcxyz abc 123 !?"},
        {"ÀÉÎÕÜÇÑØÞ ß ×", "àéîõüçñøþ ß ×"},
        {"ĀĂĄĆČĎĚĞĪĹĽŁŃŇŐŒŘŚŠŢŤŮŰŸŹŻŽ", "āăąćčďěğīĺľłńňőœřśšţťůűÿźżž"},
        {"İ ı ſ", "i ı s"},
        {"ΑΒΓΔΩ ΆΈΉΊΌΎΏ σς", "αβγδω άέήίόύώ σσ"},
        {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
        {"Ёлка ёж", "елка еж"},
        {"ЄІЇЎЂЉЊЋЏ", "єіїўђљњћџ"},
        {"ҐҒҚҢҮҰҲӘӨӀ", "ґғқңүұҳәөӏ"},
        {"日本語 😀", "日本語 😀"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folded(c.text), c.expected) << c.text;
}

TEST(TextFold, DoesNotFollowTheLocale) {
    // Under a Turkish locale std::tolower('I') is not 'i'; here it always is.
    const char* before = std::setlocale(LC_ALL, nullptr);
    // The string that setlocale returns may be overwritten by the next call, so it is copied
    // before the locale changes. When the Turkish locale is not installed, that call fails and
    // leaves the locale as it was, and the checks must still pass.
    const std::string saved = before != nullptr ? before : "C";
    std::setlocale(LC_ALL, "tr_TR.UTF-8");
    EXPECT_EQ(foldLetter('I'), U'i');
    EXPECT_TRUE(answerMatches("PIPE", "pipe"));
    // This runs even after a failed check, because EXPECT does not stop the test, so later tests
    // in the process see the old locale again.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(TextFold, MalformedUtf8IsOneCharacterPerByte) {
    struct Case {
        const char* bytes;
        std::size_t length;
        bool valid;
    } cases[] = {
        {"\xD0\xB0", 2, true},          {"\xC0\x80", 1, false},    {"\xED\xA0\x80", 1, false},
        {"\xF4\x90\x80\x80", 1, false}, {"\xE2\x82", 1, false},    {"\x80", 1, false},
        {"\xF0\x9F\x98\x80", 4, true},  {"\xE2\x80\xAF", 3, true},
    };
    // Each well-formed sequence reports its full byte length and valid. Each malformed one reports
    // length 1 and not valid, so a decoding loop steps over a bad sequence one byte at a time and
    // reads what follows afresh.
    for (const Case& c : cases) {
        const Utf8Char ch = decodeUtf8(c.bytes, 0);
        EXPECT_EQ(ch.length, c.length) << c.bytes;
        EXPECT_EQ(ch.valid, c.valid) << c.bytes;
    }
    // Several multi-byte space characters count as blank besides space and tab. A stray byte is
    // not blank, and the empty text is.
    EXPECT_TRUE(isBlankText(" \t\xC2\xA0\xE2\x80\xAF\xE3\x80\x80"));
    EXPECT_FALSE(isBlankText(" \x80 "));
    EXPECT_FALSE(isBlankText(" x "));
    EXPECT_TRUE(isBlankText(""));
}

TEST(AnswerCheck, ComparableForm) {
    struct Case {
        const char* text;
        const char* comparable;
    } cases[] = {
        {"  Cat  ", "cat"},
        {"ice \t  cream", "ice cream"},
        {"\xC2\xA0ice\xE2\x80\x83"
         "cream\xE3\x80\x80",
         "ice cream"}, // no-break, em, ideographic
        {"ЁЖИК", "ежик"},
        {"собa\xCC\x81ка", "собaка"}, // a stress mark is dropped
        {"соба\xCC\x81ка", "собака"}, //
        {"и\xCC\x86огурт", "йогурт"}, // и + combining breve
        {"е\xCC\x88лка", "елка"},     // е + combining diaeresis
        {"in\xC2\xAD"
         "cre\xE2\x80\x8B"
         "dible",
         "incredible"}, // soft hyphen, zero width
        {"\xFF"
         "A\xFE",
         "\xFF"
         "a\xFE"}, // stray bytes stay as they are
        {"", ""},
        {" \t ", ""},
    };
    // The comparable form trims both ends, turns any run of blanks of any kind into one space, and
    // folds letters. It drops invisible characters and the stress mark, and copies invalid bytes
    // unchanged. A combining breve after и yields й, but a diaeresis after е still ends as е.
    for (const Case& c : cases)
        EXPECT_EQ(comparableAnswer(c.text), c.comparable) << c.text;
}

TEST(AnswerCheck, AlternativesAndNotes) {
    using Parts = std::vector<std::string_view>;
    // Splits at ',' and ';' and trims each alternative. Empty alternatives between repeated
    // separators are dropped, and a comma inside a bracket pair does not split.
    EXPECT_EQ(answerAlternatives("кот, кошка; котёнок"), (Parts{"кот", "кошка", "котёнок"}));
    EXPECT_EQ(answerAlternatives(" кот ,, ; "), (Parts{"кот"}));
    EXPECT_EQ(answerAlternatives("кот (домашний, дикий), кошка"),
              (Parts{"кот (домашний, дикий)", "кошка"}));
    // Brackets that do not pair up separate nothing and hide nothing.
    EXPECT_EQ(answerAlternatives("a (b, c"), (Parts{"a (b", "c"}));
    EXPECT_EQ(answerAlternatives(""), Parts{});
    // withoutNotes cuts out each bracketed part, nested brackets included, but keeps the blanks
    // around it, so "кот (домашний)" keeps its trailing space. A bracket without a partner stays
    // as plain text.
    EXPECT_EQ(withoutNotes("кот (домашний)"), "кот ");
    EXPECT_EQ(withoutNotes("(to) go"), " go");
    EXPECT_EQ(withoutNotes("a (b (c) d) e"), "a  e");
    EXPECT_EQ(withoutNotes("a (b"), "a (b");
    EXPECT_EQ(withoutNotes("a) b ("), "a) b (");
}

TEST(AnswerCheck, WhatCountsAsRight) {
    struct Case {
        const char* typed;
        const char* expected;
        bool right;
    } cases[] = {
        {"cat", "cat", true},
        {"CAT", "cat", true},
        {"  cat ", "Cat", true},
        {"Кошка", "кошка", true},
        {"ЕЛКА", "ёлка", true},
        {"елка", "Ёлка", true},
        {"ёлка", "елка", true},
        {"ice  cream", "ice cream", true},
        {"icecream", "ice cream", false},
        {"a part", "apart", false},
        {"кот", "кот, кошка", true},
        {"кошка", "кот, кошка", true},
        {"кошка", "кот; кошка", true},
        {"кот, кошка", "кот, кошка", true},
        {"кошка, кот", "кот, кошка", true},
        {"кошка;кот", "кот, кошка", true},
        {"кот, собака", "кот, кошка", false},
        {"кот кошка", "кот, кошка", false},
        {"кот", "кот (домашний)", true},
        {"кот (домашний)", "кот (домашний)", true},
        {"кот (дикий)", "кот (домашний)", false},
        {"домашний", "кот (домашний)", false},
        {"go", "(to) go", true},
        {"to go", "(to) go", false},
        {"кот", "кот (домашний, дикий), кошка", true},
        {"кот (домашний, дикий)", "кот (домашний, дикий), кошка", true},
        {"собака", "соба\xCC\x81ка", true},
        {"кот", "кит", false},
        {"", "кот", false},
        {"   ", "кот", false},
        {",", "кот", false},
        {"cat", "", false},
    };
    // As the table reads, a typed answer is right when every alternative it lists matches some
    // expected alternative in comparable form, with or without that alternative's note. One wrong
    // alternative spoils the whole list. Blanks inside a word or phrase still count. A text with
    // no alternative at all, such as a lone comma, is never right, and nothing is right against an
    // empty expected text.
    for (const Case& c : cases)
        EXPECT_EQ(answerMatches(c.typed, c.expected), c.right)
            << "\"" << c.typed << "\" for \"" << c.expected << "\"";
}

// Segments are worked out on comparable forms, but Same and Missing carry the expected spelling,
// so "CAT" shows as "=cat" and "елка" as "=ёлка". Where a typed character stands in for an
// expected one, Extra comes before Missing: "kat" against "cat" gives "+k|-c|=at".
TEST(AnswerCheck, TheDifferenceShowsWhatIsMissingAndWhatIsTooMuch) {
    struct Case {
        const char* typed;
        const char* expected;
        const char* segments;
    } cases[] = {
        {"cat", "cat", "=cat"},
        {"CAT", "cat", "=cat"}, // the expected spelling
        {"kat", "cat", "+k|-c|=at"},
        {"ct", "cat", "=c|-a|=t"},
        {"caat", "cat", "=ca|+a|=t"},
        {"", "cat", "-cat"},
        {"  ", "cat", "-cat"},
        {"dog", "cat", "+dog|-cat"},
        {"  cta ", " cat", "=c|+t|=a|-t"},
        {"елка", "ёлка", "=ёлка"},
        {"ice  cream", "ice cream", "=ice cream"},
        {"icecream", "ice cream", "=ice|- |=cream"},
        // The nearest translation is shown, not the whole list.
        {"koshka", "кот, koshka", "=koshka"},
        {"kot", "kat, koshka", "=k|+o|-a|=t"},
        // And the one without its note when that is nearer.
        {"kat", "kot (domestic)", "=k|+a|-o|=t"},
        {"собака", "соба\xCC\x81ка", "=соба\xCC\x81ка"},
    };
    // An empty or all-blank answer shows the whole expected text as missing. With several
    // alternatives, only the nearest one is compared.
    for (const Case& c : cases)
        EXPECT_EQ(shown(answerDifference(c.typed, c.expected)), c.segments)
            << "\"" << c.typed << "\" for \"" << c.expected << "\"";
}

TEST(AnswerCheck, TheDifferenceOfLongTextsIsBoundedAndStillWhole) {
    // Two texts that differ over more than DiffMaxChars characters in the
    // middle: given whole there, same at both ends.
    const std::string typed = "start " + std::string(3000, 'x') + " end";
    const std::string expected = "start " + std::string(2500, 'y') + " end";
    const std::vector<DiffSegment> segments = answerDifference(typed, expected);
    // Past the bound, the shared start and end are still found, and the middle comes as one Extra
    // run followed by one Missing run instead of character by character. So 3000 x's against 2500
    // y's gives exactly four segments.
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0], (DiffSegment{DiffKind::Same, "start "}));
    EXPECT_EQ(segments[1], (DiffSegment{DiffKind::Extra, std::string(3000, 'x')}));
    EXPECT_EQ(segments[2], (DiffSegment{DiffKind::Missing, std::string(2500, 'y')}));
    EXPECT_EQ(segments[3], (DiffSegment{DiffKind::Same, " end"}));

    // Within the bound, character by character; Same and Missing give the
    // expected text back, Same and Extra the typed one.
    const std::string a = std::string(900, 'a') + "b" + std::string(90, 'c');
    const std::string b = std::string(899, 'a') + "d" + std::string(91, 'c');
    std::string expectedBack, typedBack;
    // Both texts are 991 characters long and differ only around position 900. Rebuilding each side
    // from the segments checks that no character is lost or doubled.
    for (const DiffSegment& s : answerDifference(a, b)) {
        if (s.kind != DiffKind::Extra)
            expectedBack += s.text;
        if (s.kind != DiffKind::Missing)
            typedBack += s.text;
    }
    EXPECT_EQ(expectedBack, b);
    EXPECT_EQ(typedBack, a);
}
