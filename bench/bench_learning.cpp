// Learning over a dictionary of 100 000 entries: the word window's choice of
// the next slot with "Не показывать выученные", a round's choice, the deck's
// matching, and loading and saving the progress of every entry (in memory and
// through the file, the save being the atomic one with its flush to disk).
#include "core/AnswerCheck.h"
#include "core/DictFormat.h"
#include "core/EntryKey.h"
#include "core/LearnCycle.h"
#include "core/LearningDeck.h"
#include "core/ProgressFile.h"
#include "core/ProgressFormat.h"
#include "core/Round.h"
#include "support/TestFiles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace velix::core;
namespace fs = std::filesystem;

namespace {

constexpr Day Today = dayFromDate({2025, 3, 16});
constexpr std::string_view DictPath = "/home/user/words/main.lofw";

const fs::path& benchDir() {
    static const velix::testing::TempDir dir("velix-bench-learning");
    if (!dir.valid())
        std::abort();
    return dir.path();
}

// Entries shaped like a real vocabulary, as bench_dict's.
std::vector<EntryKey> sampleEntries(std::int64_t count) {
    std::vector<EntryKey> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        entries.push_back({"word" + std::to_string(i), "перевод слова " + std::to_string(i)});
    return entries;
}

// Every entry answered, spread over the boxes and over due days from 30 days
// overdue to 64 days ahead.
Progress sampleProgress(const std::vector<EntryKey>& entries) {
    Progress p;
    p.dictionary = std::string(DictPath);
    p.cards.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int box = 1 + static_cast<int>(i % TopBox);
        const Day due = Today - 30 + static_cast<Day>((i * 7919) % 95);
        p.cards[entries[i]] = correctedForClock(
            {box, due, due - intervalDays(box), static_cast<std::uint32_t>(i % 11), 1}, Today);
    }
    for (Day d = Today - AnswerLogKeepDays + 1; d <= Today; ++d)
        p.days.push_back({d, 40, 31});
    return p;
}

LearningDeck sampleDeck(std::int64_t count) {
    std::vector<EntryKey> entries = sampleEntries(count);
    Progress progress = sampleProgress(entries);
    return LearningDeck(std::move(entries), std::move(progress), Today);
}

// The worst case of the word window's choice: every slot but the first
// hidden, the choice starting right after it, so that the whole list is
// passed over before the search comes round to slot 2.
void NextShownSlotWorst(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    std::vector<std::uint8_t> hidden(static_cast<std::size_t>(count) + 2, 1);
    hidden[2] = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(nextShownSlot(3, count + 1, hidden));
}

// The flags of a real progress, and one showing after another.
void NextShownSlotCycle(benchmark::State& state) {
    const LearningDeck deck = sampleDeck(state.range(0));
    const std::vector<std::uint8_t> hidden = hiddenSlots(deck, Today);
    const auto top = static_cast<std::int32_t>(deck.size() + 1);
    std::int32_t index = 2;
    for (auto _ : state) {
        const std::int32_t slot = nextShownSlot(index, top, hidden);
        index = slot + 1;
        benchmark::DoNotOptimize(slot);
    }
}

void HiddenSlots(benchmark::State& state) {
    const LearningDeck deck = sampleDeck(state.range(0));
    for (auto _ : state) {
        auto flags = hiddenSlots(deck, Today);
        benchmark::DoNotOptimize(flags.data());
    }
}

// A round of 20 among entries that are nearly all answered, a third of them
// due: a pass over the deck and a partial sort.
void ChooseRoundDue(benchmark::State& state) {
    const LearningDeck deck = sampleDeck(state.range(0));
    for (auto _ : state) {
        Round round = chooseRound(deck, Today, 20, Direction::Mixed, 1);
        benchmark::DoNotOptimize(round.questions.data());
    }
}

// Every entry due the same day: the sort's tie-break by file order.
void ChooseRoundAllDue(benchmark::State& state) {
    std::vector<EntryKey> entries = sampleEntries(state.range(0));
    Progress p;
    for (const EntryKey& e : entries)
        p.cards[e] = {1, Today, Today - 1, 0, 1};
    const LearningDeck deck(std::move(entries), std::move(p), Today);
    for (auto _ : state) {
        Round round = chooseRound(deck, Today, 20, Direction::WordToTranslation, 1);
        benchmark::DoNotOptimize(round.questions.data());
    }
}

void ChooseRoundAllNew(benchmark::State& state) {
    const LearningDeck deck(sampleEntries(state.range(0)), Progress{}, Today);
    for (auto _ : state) {
        Round round = chooseRound(deck, Today, 20, Direction::WordToTranslation, 1);
        benchmark::DoNotOptimize(round.questions.data());
    }
}

// The deck's one matching pass of entries and progress records.
void BuildDeck(benchmark::State& state) {
    const std::vector<EntryKey> entries = sampleEntries(state.range(0));
    const Progress progress = sampleProgress(entries);
    for (auto _ : state) {
        // The copies stand for the reading, which hands its results over.
        state.PauseTiming();
        std::vector<EntryKey> readEntries = entries;
        Progress readProgress = progress;
        state.ResumeTiming();
        LearningDeck deck(std::move(readEntries), std::move(readProgress), Today);
        benchmark::DoNotOptimize(deck.keyCount());
        state.PauseTiming();
        deck = LearningDeck();
        state.ResumeTiming();
    }
}

void ParseProgress(benchmark::State& state) {
    const std::string text = formatProgress(sampleProgress(sampleEntries(state.range(0))));
    for (auto _ : state) {
        auto progress = parseProgress(text, DictPath);
        if (!progress) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(progress->cards.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void FormatProgress(benchmark::State& state) {
    const Progress progress = sampleProgress(sampleEntries(state.range(0)));
    for (auto _ : state) {
        std::string text = formatProgress(progress);
        benchmark::DoNotOptimize(text.data());
    }
}

std::string progressPath(std::int64_t count) {
    return (benchDir() / ("main-" + std::to_string(count) + ".progress")).string();
}

// Loading: the file read, checked and parsed (ProgressFile::open).
void LoadProgressFile(benchmark::State& state) {
    const std::string path = progressPath(state.range(0));
    if (!ProgressFile(path, std::string(DictPath))
             .save(sampleProgress(sampleEntries(state.range(0))))) {
        state.SkipWithError("save failed");
        return;
    }
    const LocalTime now{{2025, 3, 16}, 12, 0, 0};
    for (auto _ : state) {
        ProgressFile file = ProgressFile::open(path, std::string(DictPath), now);
        if (file.state() != ProgressFileState::Loaded) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(file.takeProgress().cards.size());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
}

// Saving: formatted and written through the atomic save, flushed to disk.
void SaveProgressFile(benchmark::State& state) {
    const std::string path = progressPath(state.range(0));
    const Progress progress = sampleProgress(sampleEntries(state.range(0)));
    const ProgressFile file(path, std::string(DictPath));
    for (auto _ : state) {
        if (!file.save(progress)) {
            state.SkipWithError("save failed");
            break;
        }
    }
}

// The dictionary's entries read as keys, as "Проверка" does when it opens.
void ReadEntryKeys(benchmark::State& state) {
    std::vector<velix::core::DictRow> rows;
    for (const EntryKey& e : sampleEntries(state.range(0)))
        rows.push_back({e.word, e.translation});
    const std::string path = (benchDir() / "keys.lofw").string();
    velix::testing::writeRaw(path, velix::core::buildDictFile(rows));
    for (auto _ : state) {
        auto keys = readEntryKeys(path);
        benchmark::DoNotOptimize(keys.ok() ? keys->data() : nullptr);
    }
}

void AnswerMatches(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            answerMatches("  Ёжик в тумане ", "ежик (в тумане), ёж; hedgehog (in the fog)"));
}

void AnswerDifference(benchmark::State& state) {
    for (auto _ : state) {
        auto segments = answerDifference("hedgehgo in teh fog", "ёж; hedgehog (in the fog)");
        benchmark::DoNotOptimize(segments.data());
    }
}

} // namespace

BENCHMARK(NextShownSlotWorst)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(NextShownSlotCycle)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(HiddenSlots)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChooseRoundDue)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChooseRoundAllDue)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChooseRoundAllNew)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildDeck)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseProgress)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(FormatProgress)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadProgressFile)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveProgressFile)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadEntryKeys)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(AnswerMatches)->Unit(benchmark::kMicrosecond);
BENCHMARK(AnswerDifference)->Unit(benchmark::kMicrosecond);
