#include "core/AnswerCheck.h"

#include "core/TextFold.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace velix::core {

namespace {

constexpr char32_t BlankKey = ' ';
// A byte that is no UTF-8 character compares as itself, apart from every
// character and every other such byte.
constexpr char32_t StrayByteKey = 0x110000;
constexpr char32_t CombiningBreve = 0x306;
constexpr char32_t CombiningDiaeresis = 0x308;
constexpr char32_t SmallI = 0x438;      // "и"
constexpr char32_t SmallShortI = 0x439; // "й"
constexpr char32_t SmallIe = 0x435;     // "е", also what "ё" folds to

// One character as the comparison sees it, and the bytes of the original
// text it stands for (a run of blanks is one character; a stress mark or a
// combining breve belongs to the letter before it).
struct Unit {
    char32_t key;
    std::size_t begin;
    std::size_t end;
};

std::vector<Unit> unitsOf(std::string_view text) {
    std::vector<Unit> units;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char ch = decodeUtf8(text, at);
        const std::size_t next = at + ch.length;
        const char32_t key = ch.valid ? foldLetter(ch.codePoint)
                                      : StrayByteKey + static_cast<unsigned char>(text[at]);
        Unit* last = units.empty() ? nullptr : &units.back();
        if (ch.valid && isIgnorable(ch.codePoint)) {
            if (last != nullptr)
                last->end = next;
        } else if (ch.valid && ch.codePoint == CombiningBreve && last != nullptr &&
                   last->key == SmallI) {
            last->key = SmallShortI;
            last->end = next;
        } else if (ch.valid && ch.codePoint == CombiningDiaeresis && last != nullptr &&
                   last->key == SmallIe) {
            last->end = next;
        } else if (ch.valid && isBlank(ch.codePoint)) {
            if (last != nullptr && last->key == BlankKey)
                last->end = next;
            else
                units.push_back({BlankKey, at, next});
        } else {
            units.push_back({key, at, next});
        }
        at = next;
    }
    // Blanks at the ends count for nothing.
    if (!units.empty() && units.back().key == BlankKey)
        units.pop_back();
    if (!units.empty() && units.front().key == BlankKey)
        units.erase(units.begin());
    return units;
}

std::string comparableOf(const std::vector<Unit>& units, std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const Unit& unit : units) {
        if (unit.key >= StrayByteKey)
            out.push_back(text[unit.begin]);
        else
            appendUtf8(out, unit.key);
    }
    return out;
}

std::string_view trimmed(std::string_view text) {
    const std::vector<Unit> units = unitsOf(text);
    if (units.empty())
        return {};
    return text.substr(units.front().begin, units.back().end - units.front().begin);
}

// Brackets that do not pair up (a ")" before its "(", or a "(" left open)
// make the text count as having no notes: it is taken as it stands.
bool bracketsPairUp(std::string_view text) {
    int depth = 0;
    for (const char c : text) {
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth < 0)
            return false;
    }
    return depth == 0;
}

// The forms an expected text is accepted in: the whole text and each of its
// translations, each with and without its notes.
using Forms = std::unordered_set<std::string>;
Forms acceptedForms(std::string_view expected) {
    Forms forms;
    auto add = [&forms](std::string_view text) {
        for (std::string form : {comparableAnswer(text), comparableAnswer(withoutNotes(text))})
            if (!form.empty())
                forms.insert(std::move(form));
    };
    add(expected);
    for (const std::string_view part : answerAlternatives(expected))
        add(part);
    return forms;
}

bool accepted(const Forms& forms, std::string_view typed) {
    const std::string form = comparableAnswer(typed);
    return !form.empty() && forms.count(form) > 0;
}

// The difference of two unit sequences: segments and their cost (characters
// that are not the same, on both sides).
struct Difference {
    std::vector<DiffSegment> segments;
    std::size_t cost = 0;
};

class DifferenceBuilder {
  public:
    DifferenceBuilder(std::string_view typed, std::string_view expected)
        : typed_(typed), expected_(expected) {}

    void same(const Unit& b) {
        flushChanges();
        append(DiffKind::Same, expected_, b);
    }
    void extra(const Unit& a) {
        appendTo(extra_, typed_, a);
        ++result_.cost;
    }
    void missing(const Unit& b) {
        appendTo(missing_, expected_, b);
        ++result_.cost;
    }

    Difference finish() {
        flushChanges();
        return std::move(result_);
    }

  private:
    static void appendTo(std::string& out, std::string_view text, const Unit& unit) {
        out.append(text.substr(unit.begin, unit.end - unit.begin));
    }
    void append(DiffKind kind, std::string_view text, const Unit& unit) {
        if (result_.segments.empty() || result_.segments.back().kind != kind)
            result_.segments.push_back({kind, {}});
        appendTo(result_.segments.back().text, text, unit);
    }
    void flushChanges() {
        // Within a stretch where the two differ, what was typed too much
        // comes first, then what is missing.
        if (!extra_.empty())
            result_.segments.push_back({DiffKind::Extra, std::move(extra_)});
        if (!missing_.empty())
            result_.segments.push_back({DiffKind::Missing, std::move(missing_)});
        extra_.clear();
        missing_.clear();
    }

    std::string_view typed_;
    std::string_view expected_;
    std::string extra_;
    std::string missing_;
    Difference result_;
};

Difference differenceOf(std::string_view typed, std::string_view expected) {
    const std::vector<Unit> a = unitsOf(typed);
    const std::vector<Unit> b = unitsOf(expected);
    DifferenceBuilder out(typed, expected);

    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix].key == b[prefix].key)
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix].key == b[b.size() - 1 - suffix].key)
        ++suffix;
    for (std::size_t i = 0; i < prefix; ++i)
        out.same(b[i]);

    const std::size_t n = a.size() - prefix - suffix;
    const std::size_t m = b.size() - prefix - suffix;
    if (n > DiffMaxChars || m > DiffMaxChars) {
        for (std::size_t i = 0; i < n; ++i)
            out.extra(a[prefix + i]);
        for (std::size_t j = 0; j < m; ++j)
            out.missing(b[prefix + j]);
    } else {
        // lcs[i][j]: the longest common subsequence of the middles' tails
        // from i and j.
        const std::size_t width = m + 1;
        std::vector<std::uint16_t> lcs((n + 1) * width, 0);
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                lcs[i * width + j] =
                    a[prefix + i].key == b[prefix + j].key
                        ? static_cast<std::uint16_t>(lcs[(i + 1) * width + j + 1] + 1)
                        : std::max(lcs[(i + 1) * width + j], lcs[i * width + j + 1]);
        std::size_t i = 0, j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && a[prefix + i].key == b[prefix + j].key) {
                out.same(b[prefix + j]);
                ++i;
                ++j;
            } else if (j == m || (i < n && lcs[(i + 1) * width + j] >= lcs[i * width + j + 1])) {
                out.extra(a[prefix + i]);
                ++i;
            } else {
                out.missing(b[prefix + j]);
                ++j;
            }
        }
    }
    for (std::size_t k = b.size() - suffix; k < b.size(); ++k)
        out.same(b[k]);
    return out.finish();
}

} // namespace

std::string comparableAnswer(std::string_view text) {
    return comparableOf(unitsOf(text), text);
}

std::vector<std::string_view> answerAlternatives(std::string_view expected) {
    std::vector<std::string_view> parts;
    const bool paired = bracketsPairUp(expected);
    int depth = 0;
    std::size_t from = 0;
    for (std::size_t at = 0; at <= expected.size(); ++at) {
        const char c = at < expected.size() ? expected[at] : ';';
        if (paired && c == '(')
            ++depth;
        else if (paired && c == ')')
            --depth;
        else if ((c == ',' || c == ';') && depth == 0) {
            if (const std::string_view part = trimmed(expected.substr(from, at - from));
                !part.empty())
                parts.push_back(part);
            from = at + 1;
        }
    }
    return parts;
}

std::string withoutNotes(std::string_view text) {
    if (!bracketsPairUp(text))
        return std::string(text);
    std::string out;
    int depth = 0;
    for (const char c : text) {
        if (c == '(')
            ++depth;
        else if (depth == 0)
            out.push_back(c);
        else if (c == ')')
            --depth;
    }
    return out;
}

bool answerMatches(std::string_view typed, std::string_view expected) {
    const Forms forms = acceptedForms(expected);
    if (accepted(forms, typed))
        return true;
    // An answer that lists several translations counts when each one does.
    const std::vector<std::string_view> parts = answerAlternatives(typed);
    return parts.size() >= 2 && std::all_of(parts.begin(), parts.end(),
                                            [&](std::string_view p) { return accepted(forms, p); });
}

std::vector<DiffSegment> answerDifference(std::string_view typed, std::string_view expected) {
    // The nearest of the whole text, its translations and those without
    // their notes; the earlier one on a tie.
    std::vector<std::string> candidates{std::string(expected)};
    const std::vector<std::string_view> parts = answerAlternatives(expected);
    for (std::size_t i = 0; i < parts.size() && i < DiffMaxAlternatives; ++i) {
        const std::string_view part = parts[i];
        candidates.emplace_back(part);
        candidates.emplace_back(trimmed(withoutNotes(part)));
    }
    Difference best = differenceOf(typed, candidates.front());
    for (std::size_t i = 1; i < candidates.size() && best.cost > 0; ++i) {
        if (candidates[i].empty())
            continue;
        Difference next = differenceOf(typed, candidates[i]);
        if (next.cost < best.cost)
            best = std::move(next);
    }
    return std::move(best.segments);
}

} // namespace velix::core
