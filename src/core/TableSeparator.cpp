#include "core/TableSeparator.h"

#include "core/TableLines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

namespace velix::core {

namespace {

constexpr std::size_t DetectionLines = 100;

constexpr char Candidates[] = {'\t', ';', ',', '|'};
constexpr std::size_t CandidateCount = std::size(Candidates);

int candidateIndex(char c) {
    for (std::size_t i = 0; i < CandidateCount; ++i) {
        if (Candidates[i] == c)
            return static_cast<int>(i);
    }
    return -1;
}

// How each candidate splits the first lines of a table.
struct Trial {
    // Per line: the cells it gives.
    std::vector<std::size_t> cells;
    // Lines in which it is followed by a blank somewhere, as punctuation in
    // a text is ("cat; tomcat"), which a program's separator never is.
    std::size_t linesSplitInText = 0;
};

} // namespace

char detectSeparator(std::string_view body, bool ankiComments) {
    std::array<Trial, CandidateCount> trials;
    std::array<std::size_t, CandidateCount> seen{};
    std::array<bool, CandidateCount> blankAfter{};
    std::size_t noQuoteFrom = SIZE_MAX;
    std::size_t lines = 0;
    std::size_t pos = 0;
    while (pos < body.size() && lines < DetectionLines) {
        const std::size_t end = lineEnd(body, pos);
        if (end == pos || (ankiComments && body[pos] == '#')) {
            pos = pastLineBreak(body, end);
            continue;
        }
        seen.fill(0);
        blankAfter.fill(false);
        bool cellStart = true;
        while (pos < body.size() && body[pos] != '\r' && body[pos] != '\n') {
            const char c = body[pos];
            if (c == '"' && cellStart) {
                // Past the closing quote; a doubled quote stays inside.
                std::size_t close = pos + 1;
                while (true) {
                    close = close >= noQuoteFrom ? std::string_view::npos : body.find('"', close);
                    if (close == std::string_view::npos || close + 1 >= body.size() ||
                        body[close + 1] != '"')
                        break;
                    close += 2;
                }
                if (close == std::string_view::npos) {
                    noQuoteFrom = std::min(noQuoteFrom, pos + 1);
                    cellStart = false;
                    ++pos;
                    continue;
                }
                pos = close + 1;
                cellStart = false;
                continue;
            }
            const int candidate = candidateIndex(c);
            if (candidate >= 0) {
                const auto i = static_cast<std::size_t>(candidate);
                ++seen[i];
                if (pos + 1 < body.size() && body[pos + 1] == ' ')
                    blankAfter[i] = true;
            }
            cellStart = candidate >= 0;
            ++pos;
        }
        for (std::size_t i = 0; i < CandidateCount; ++i) {
            trials[i].cells.push_back(seen[i] + 1);
            trials[i].linesSplitInText += blankAfter[i] ? 1 : 0;
        }
        ++lines;
        pos = pastLineBreak(body, pos);
    }

    char best = '\t';
    bool found = false;
    long bestScore = 0;
    std::size_t bestSteady = 0;
    for (std::size_t i = 0; i < CandidateCount; ++i) {
        const std::vector<std::size_t>& cells = trials[i].cells;
        // The count of cells most lines have; of two, the larger.
        std::size_t steadyCells = 0;
        std::size_t steady = 0;
        for (const std::size_t count : cells) {
            const auto matching =
                static_cast<std::size_t>(std::count(cells.begin(), cells.end(), count));
            if (matching > steady || (matching == steady && count > steadyCells)) {
                steady = matching;
                steadyCells = count;
            }
        }
        if (steadyCells < 2)
            continue;
        const long score =
            static_cast<long>(steady) - static_cast<long>(trials[i].linesSplitInText);
        if (!found || score > bestScore || (score == bestScore && steady > bestSteady)) {
            found = true;
            best = Candidates[i];
            bestScore = score;
            bestSteady = steady;
        }
    }
    return best;
}

} // namespace velix::core
