/*
 * Reads and writes the text of a progress file. Parser walks the bytes through LineCursor one line
 * at a time: the header, the dictionary line, card lines, day lines and the closing end line,
 * filling a Progress and stopping at the first defect with its line number and reason.
 * formatProgress writes the same layout with the cards sorted by key, and the escape helpers,
 * shared by both directions, let any text sit in one tab-separated field. logAnswer keeps the day
 * log in ascending order and trimmed, which is the order the reader demands on the next load.
 */
#include "core/ProgressFormat.h"

#include "core/Messages.h"
#include "core/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace velix::core {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view DictionaryTag = "dictionary";
constexpr std::string_view CardTag = "card";
constexpr std::string_view DayTag = "day";
constexpr std::string_view EndTag = "end";
constexpr char Tab = '\t';
constexpr std::string_view HexDigits = "0123456789ABCDEF";

// Tab, LF and CR count as control bytes here too, so escaping picks them out before this check.
bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// Text that stands in the file as it is: well-formed UTF-8 without a control
// byte or a backslash (nearly every word and translation).
bool isPlainText(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (isControl(byte) || byte == '\\')
                return false;
            ++at;
            continue;
        }
        // A zero length marks a byte that does not start a well-formed UTF-8 sequence at this
        // position.
        const std::size_t length = utf8SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

void appendHexEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += HexDigits[byte >> 4];
    out += HexDigits[byte & 0xF];
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Rejects leading zeros ("07") and anything std::from_chars does not consume entirely, such as a
// sign, a space or a value above 4294967295, so a number has exactly one spelling.
std::optional<std::uint32_t> parseCount(std::string_view field) {
    if (field.empty() || (field.size() > 1 && field[0] == '0'))
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

void appendCount(std::string& out, std::uint64_t value) {
    // 24 bytes hold the 20 digits of the largest 64-bit value, so to_chars always succeeds here.
    std::array<char, 24> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), end);
}

// Splits a line at its tabs into exactly count fields; false for any other
// number of them.
template <std::size_t N>
bool splitFields(std::string_view line, std::array<std::string_view, N>& out) {
    // For N = 3 and "end\t5\t2", the first two tabs close fields 0 and 1 and the last field must
    // find no tab, so "end\t5" and "end\t5\t2\t" both fail.
    std::size_t from = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t tab = line.find(Tab, from);
        const bool last = i + 1 == N;
        // Every field but the last must end at a tab, and the last must run to the end of the
        // line; either mismatch means a wrong field count.
        if (last != (tab == std::string_view::npos))
            return false;
        out[i] = line.substr(from, last ? std::string_view::npos : tab - from);
        from = tab + 1;
    }
    return true;
}

// The file's lines one at a time: each must end with LF (a CR before it is
// taken off) and be at most ProgressMaxLineBytes long.
class LineCursor {
  public:
    explicit LineCursor(std::string_view bytes) : bytes_(bytes) {}

    enum class Next { Line, End, TooLong, Unterminated };
    // The number of the line asked for, also when there is none.
    Next next(std::string_view& line) {
        // Counted before the end check, so after the last line the number names the line that
        // would follow it, which is where "cut short" and "after end" are reported.
        ++number_;
        if (pos_ >= bytes_.size())
            return Next::End;
        const std::string_view rest = bytes_.substr(pos_);
        // The search window is the longest allowed line plus a CR and the LF, so a line is never
        // scanned further than that however large the file is.
        const std::size_t lf = rest.substr(0, ProgressMaxLineBytes + 2).find('\n');
        if (lf == std::string_view::npos)
            return rest.size() > ProgressMaxLineBytes + 1 ? Next::TooLong : Next::Unterminated;
        line = rest.substr(0, lf);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > ProgressMaxLineBytes)
            return Next::TooLong;
        pos_ += lf + 1;
        return Next::Line;
    }
    std::size_t number() const { return number_; }

  private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::size_t number_ = 0;
};

using Parsed = Result<Progress, ProgressParseError>;

class Parser {
  public:
    Parser(std::string_view bytes, std::string_view dictionary)
        : lines_(bytes), dictionary_(dictionary) {
        // Room for a card per line at once, rather than growing the table
        // through a dozen rehashes.
        const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        progress_.cards.reserve(std::min(lines, ProgressMaxCards + 1));
    }

    Parsed run() {
        std::string_view line;
        if (!nextLine(line))
            return damage();
        // A NewerVersion or Damaged header is returned as is, before the dictionary line is read.
        if (auto header = checkHeader(line); !header)
            return Failure{header.error()};
        if (!nextLine(line))
            return damage();
        if (auto named = readDictionary(line); !named)
            return Failure{named.error()};

        std::size_t cards = 0;
        std::size_t days = 0;
        while (true) {
            if (!nextLine(line))
                return damage();
            const std::string_view tag = line.substr(0, line.find(Tab));
            std::string_view reason;
            // Cards are accepted only while no day line has been read; a card after a day falls to
            // the last branch and makes the file damaged.
            if (tag == CardTag && days == 0) {
                reason = readCard(line);
                ++cards;
            } else if (tag == DayTag) {
                reason = readDay(line);
                ++days;
            } else if (tag == EndTag) {
                reason = readEnd(line, cards, days);
                // An end line whose counts match closes the loop; a bad one falls through to the
                // damage below.
                if (reason.empty())
                    break;
            } else {
                reason = text::ProgressBadRecordReason;
            }
            if (!reason.empty())
                return damage(lines_.number(), reason);
            // Checked after each record, so the file is declared damaged at the first card beyond
            // ProgressMaxCards, before that card's successors are read.
            if (cards > ProgressMaxCards || days > ProgressMaxDays)
                return damage(lines_.number(), text::ProgressTooManyRecordsReason);
        }
        std::string_view after;
        // Any further line, even an empty one, makes the file damaged at that line.
        if (lines_.next(after) != LineCursor::Next::End)
            return damage(lines_.number(), text::ProgressAfterEndReason);
        return std::move(progress_);
    }

  private:
    // The next line; false with the reason kept when there is none or it is
    // not a whole line.
    bool nextLine(std::string_view& line) {
        // TooLong stays a long-line defect, while a missing line and a last line without its LF
        // both count as a file cut short.
        switch (lines_.next(line)) {
        case LineCursor::Next::Line:
            return true;
        case LineCursor::Next::TooLong:
            pending_ = text::ProgressLongLineReason;
            return false;
        case LineCursor::Next::End:
        case LineCursor::Next::Unterminated:
            pending_ = text::ProgressCutShortReason;
            return false;
        }
        return false;
    }

    Failure<ProgressParseError> damage(std::size_t line, std::string_view reason) const {
        return Failure{
            ProgressParseError{ProgressDefect::Damaged, text::progressLineDefect(line, reason)}};
    }
    // Uses the reason nextLine kept and the cursor's current number, which after End is one past
    // the last line.
    Failure<ProgressParseError> damage() const { return damage(lines_.number(), pending_); }

    Result<void, ProgressParseError> checkHeader(std::string_view line) const {
        if (line.starts_with(ByteOrderMark))
            line.remove_prefix(ByteOrderMark.size());
        // The name must be followed by exactly one space and then the number; "velix-progress 01"
        // and "velix-progress  1" fail through parseCount.
        if (!line.starts_with(ProgressFormatName) ||
            line.substr(ProgressFormatName.size(), 1) != " ")
            return damage(1, text::ProgressNotOursReason);
        const std::optional<std::uint32_t> version =
            parseCount(line.substr(ProgressFormatName.size() + 1));
        if (!version || *version == 0)
            return damage(1, text::ProgressNotOursReason);
        // Detail stays empty: the caller does not report the reasons of a newer file, it only
        // leaves the file alone.
        if (*version > ProgressFormatVersion)
            return Failure{ProgressParseError{ProgressDefect::NewerVersion, {}}};
        return {};
    }

    Result<void, ProgressParseError> readDictionary(std::string_view line) {
        std::array<std::string_view, 2> fields;
        std::optional<std::string> path;
        if (!splitFields(line, fields) || fields[0] != DictionaryTag ||
            !(path = unescapeProgressText(fields[1])))
            return damage(lines_.number(), text::ProgressNoDictionaryReason);
        if (*path != dictionary_)
            return Failure{ProgressParseError{ProgressDefect::OtherDictionary, std::move(*path)}};
        progress_.dictionary = std::move(*path);
        return {};
    }

    std::string_view readCard(std::string_view line) {
        std::array<std::string_view, 8> f;
        if (!splitFields(line, f))
            return text::ProgressBadRecordReason;
        const std::optional<std::uint32_t> box = parseCount(f[1]);
        // The first failing check decides the reason: fields, then box, dates, counts, texts, and
        // last a repeated key.
        if (!box || *box < 1 || *box > TopBox)
            return text::ProgressBadBoxReason;
        const std::optional<Day> due = parseDayText(f[2]);
        const std::optional<Day> last = parseDayText(f[3]);
        if (!due || !last)
            return text::ProgressBadDateReason;
        const std::optional<std::uint32_t> right = parseCount(f[4]);
        const std::optional<std::uint32_t> wrong = parseCount(f[5]);
        if (!right || !wrong)
            return text::ProgressBadNumberReason;
        std::optional<std::string> word = unescapeProgressText(f[6]);
        std::optional<std::string> translation = unescapeProgressText(f[7]);
        if (!word || !translation)
            return text::ProgressBadTextReason;
        const CardState card{static_cast<int>(*box), *due, *last, *right, *wrong};
        // try_emplace leaves the first card in place and reports false for a second line with the
        // same word and translation.
        if (!progress_.cards.try_emplace({std::move(*word), std::move(*translation)}, card).second)
            return text::ProgressRepeatedCardReason;
        return {};
    }

    std::string_view readDay(std::string_view line) {
        std::array<std::string_view, 4> f;
        if (!splitFields(line, f))
            return text::ProgressBadRecordReason;
        const std::optional<Day> day = parseDayText(f[1]);
        if (!day)
            return text::ProgressBadDateReason;
        const std::optional<std::uint32_t> answers = parseCount(f[2]);
        const std::optional<std::uint32_t> right = parseCount(f[3]);
        if (!answers || !right)
            return text::ProgressBadNumberReason;
        if (*right > *answers)
            return text::ProgressRightAboveAnswersReason;
        // Days must rise strictly, which also rules out two lines for one day.
        if (!progress_.days.empty() && progress_.days.back().day >= *day)
            return text::ProgressDayOrderReason;
        progress_.days.push_back({*day, *answers, *right});
        return {};
    }

    static std::string_view readEnd(std::string_view line, std::size_t cards, std::size_t days) {
        std::array<std::string_view, 3> f;
        if (!splitFields(line, f))
            return text::ProgressBadRecordReason;
        const std::optional<std::uint32_t> cardCount = parseCount(f[1]);
        const std::optional<std::uint32_t> dayCount = parseCount(f[2]);
        if (!cardCount || !dayCount)
            return text::ProgressBadNumberReason;
        // Counts compare with the lines actually read, so a file that lost card or day lines but
        // kept its end line is still caught.
        if (*cardCount != cards || *dayCount != days)
            return text::ProgressCountsReason;
        return {};
    }

    LineCursor lines_;
    std::string_view dictionary_;
    // Starts as cut short so that damage() has a reason even if no line was ever read.
    std::string_view pending_ = text::ProgressCutShortReason;
    Progress progress_;
};

void appendDay(std::string& out, Day day) {
    out += dayText(day);
}

void appendEscaped(std::string& out, std::string_view text) {
    // Fast path: most texts are copied whole without a byte-by-byte pass.
    if (isPlainText(text)) {
        out += text;
        return;
    }
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (isControl(byte)) {
            appendHexEscape(out, byte);
        } else if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else {
            // Bytes of a well-formed sequence are copied together; a stray byte gives length 0,
            // raised to 1, so only that byte is written as "\xHH" and the next one is looked at on
            // its own. Example: 0xC3 followed by "a" becomes "\xC3a".
            length = std::max<std::size_t>(utf8SequenceLength(text, at), 1);
            if (length > 1)
                out += text.substr(at, length);
            else
                appendHexEscape(out, byte);
        }
        at += length;
    }
}

} // namespace

std::string escapeProgressText(std::string_view text) {
    std::string out;
    // Plain text needs exactly this much; escapes make the string grow beyond it.
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

std::optional<std::string> unescapeProgressText(std::string_view field) {
    // A field with no backslash, no control byte and well-formed UTF-8 needs no decoding and is
    // returned unchanged.
    if (isPlainText(field))
        return std::string(field);
    std::string out;
    out.reserve(field.size());
    for (std::size_t at = 0; at < field.size();) {
        const auto byte = static_cast<unsigned char>(field[at]);
        if (byte == '\\') {
            // A backslash as the last byte sees '\0', which matches no escape and makes the field
            // invalid.
            const char kind = at + 1 < field.size() ? field[at + 1] : '\0';
            if (kind == '\\' || kind == 't' || kind == 'n' || kind == 'r') {
                out += kind == '\\' ? '\\' : kind == 't' ? '\t' : kind == 'n' ? '\n' : '\r';
                at += 2;
                continue;
            }
            // "\x" needs two more bytes after it; field.size() - at counts the backslash too, so
            // fewer than 4 bytes left means a cut-off escape.
            if (kind != 'x' || field.size() - at < 4)
                return std::nullopt;
            const int high = hexValue(field[at + 2]);
            const int low = hexValue(field[at + 3]);
            // hexValue accepts only upper-case digits, so "\xff" is rejected.
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            at += 4;
            continue;
        }
        // A raw tab, LF or other control byte never appears in a written field, so it makes the
        // field invalid.
        if (isControl(byte))
            return std::nullopt;
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++at;
            continue;
        }
        const std::size_t length = utf8SequenceLength(field, at);
        if (length == 0)
            return std::nullopt;
        out.append(field.substr(at, length));
        at += length;
    }
    return out;
}

void logAnswer(std::vector<AnswerDay>& days, Day today, Grade grade) {
    // lower_bound finds today's entry or the place that keeps the vector sorted, so inserting
    // there never breaks the oldest-first order.
    auto at = std::lower_bound(days.begin(), days.end(), today,
                               [](const AnswerDay& d, Day day) { return d.day < day; });
    if (at == days.end() || at->day != today)
        at = days.insert(at, AnswerDay{today, 0, 0});
    // At the 32-bit ceiling the answer is not counted at all, right included, so right never
    // passes answers.
    if (at->answers < std::numeric_limits<std::uint32_t>::max()) {
        ++at->answers;
        if (grade == Grade::Right)
            ++at->right;
    }
    // Example: with today 1000 and AnswerLogKeepDays 90, days up to 910 are dropped and 911 to
    // 1000 kept, exactly 90 days.
    std::erase_if(days, [today](const AnswerDay& d) {
        return d.day <= today - AnswerLogKeepDays || d.day > today + LongestIntervalDays;
    });
}

Result<Progress, ProgressParseError> parseProgress(std::string_view bytes,
                                                   std::string_view dictionary) {
    // A new Parser for each call, so no state carries over from an earlier file.
    return Parser(bytes, dictionary).run();
}

std::string formatProgress(const Progress& progress) {
    using Card = std::unordered_map<EntryKey, CardState, EntryKeyHash>::value_type;
    // The cards in key order. The first eight bytes of the word, as a
    // number that sorts as they do, settle nearly every comparison without
    // a visit to the card, which lies somewhere in the table's memory.
    struct Sorted {
        std::uint64_t prefix;
        const Card* card;
    };
    std::vector<Sorted> cards;
    cards.reserve(progress.cards.size());
    // A starting guess for the reserve: fixed room per line plus the text lengths; escaped texts
    // can still make the string grow.
    std::size_t size = 64 + progress.dictionary.size() + 32 * progress.days.size();
    for (const Card& card : progress.cards) {
        std::uint64_t prefix = 0;
        const std::string& word = card.first.word;
        // The first eight bytes, big-endian and padded with zeros: "cat" gives 0x6361740000000000,
        // so comparing prefixes as numbers orders as comparing the bytes does.
        for (std::size_t i = 0; i < 8; ++i)
            prefix = (prefix << 8) | (i < word.size() ? static_cast<unsigned char>(word[i]) : 0u);
        cards.push_back({prefix, &card});
        size += 48 + word.size() + card.first.translation.size();
    }
    std::sort(cards.begin(), cards.end(), [](const Sorted& a, const Sorted& b) {
        // Bytes compared unsigned, as std::string does; a shorter word pads
        // its prefix with zeros, so equal prefixes still need the keys.
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        // Equal prefixes happen for words sharing their first eight bytes or differing only by
        // padding, as "ca" and "ca\0"; the full key then decides.
        return a.card->first < b.card->first;
    });

    std::string out;
    out.reserve(size);
    out += ProgressFormatName;
    out += ' ';
    appendCount(out, ProgressFormatVersion);
    out += '\n';
    out += DictionaryTag;
    out += Tab;
    appendEscaped(out, progress.dictionary);
    out += '\n';
    for (const Sorted& sorted : cards) {
        const Card* card = sorted.card;
        const CardState& state = card->second;
        out += CardTag;
        out += Tab;
        // Clamped so that the written box always passes readCard's 1..TopBox check.
        appendCount(out, static_cast<std::uint64_t>(std::clamp(state.box, 1, TopBox)));
        out += Tab;
        appendDay(out, state.due);
        out += Tab;
        appendDay(out, state.lastAnswer);
        out += Tab;
        appendCount(out, state.right);
        out += Tab;
        appendCount(out, state.wrong);
        out += Tab;
        appendEscaped(out, card->first.word);
        out += Tab;
        appendEscaped(out, card->first.translation);
        out += '\n';
    }
    // Written in stored order; the reader needs strictly rising days, which logAnswer keeps.
    for (const AnswerDay& day : progress.days) {
        out += DayTag;
        out += Tab;
        appendDay(out, day.day);
        out += Tab;
        appendCount(out, day.answers);
        out += Tab;
        // Clamped so that readDay's check of right not above answers holds for whatever is stored.
        appendCount(out, std::min(day.right, day.answers));
        out += '\n';
    }
    out += EndTag;
    out += Tab;
    // These counts are the numbers of card and day lines written above, which is what readEnd
    // compares.
    appendCount(out, cards.size());
    out += Tab;
    appendCount(out, progress.days.size());
    out += '\n';
    return out;
}

} // namespace velix::core
