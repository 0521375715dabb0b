// The file layer under the readers, over arbitrary bytes: the atomic write,
// the whole-file read (and its size limit), the piecewise read with holes of
// sparse files, the word list and editor loads from real files, the INI
// file's open and write-out, and the display conversion of every line the
// word list holds. The first input byte shapes the run (piece size, hole).
#include "core/DictFormat.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/TextEncoding.h"
#include "core/WordList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace velix::core;
namespace fs = std::filesystem;

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// One folder for the run, removed at exit; on a memory file system when
// there is one, where the writes' flushes cost nothing.
struct Folder {
    std::string path;
    Folder() {
        const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = (base / "velix-fuzz-files-XXXXXX").string();
        check(::mkdtemp(path.data()) != nullptr);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const std::string& folder() {
    static const Folder dir;
    return dir.path;
}

// Both succeeded, or both failed the same way.
template <class T> bool sameOutcome(const Result<T, DictError>& a, const Result<T, DictError>& b) {
    return a.ok() == b.ok() && (a.ok() || a.error().kind == b.error().kind);
}

std::string readPieces(FileReader& file) {
    std::string all;
    for (FilePiece piece = file.next(); !piece.atEnd(); piece = file.next()) {
        check(piece.bytes.empty() || piece.zeros == 0);
        all.append(piece.bytes);
        all.append(static_cast<std::size_t>(piece.zeros), '\0');
    }
    check(file.status().ok());
    return all;
}

bool sameList(const WordListState& a, const WordListState& b) {
    if (a.top != b.top)
        return false;
    for (std::int32_t i = 1; i <= a.top; ++i)
        if (a.slot(i) != b.slot(i))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t shape = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = folder() + "/d.lofw";

    // The atomic write and the whole-file read give the bytes back.
    check(writeFileAtomically(path, bytes).ok());
    const auto whole = readWholeFile(path);
    check(whole.ok() && *whole == bytes);
    if (!bytes.empty()) {
        const auto cut = readWholeFile(path, bytes.size() - 1);
        check(!cut.ok() && cut.error().kind == ReadFailure::TooLarge);
    }

    // A hole after the bytes (the file extended without writing): read as
    // zero bytes, piece by piece, by every reader.
    const std::size_t hole = (shape & 0x80) ? static_cast<std::size_t>(shape & 0x7F) * 4096 : 0;
    std::string stored(bytes);
    if (hole > 0) {
        fs::resize_file(path, bytes.size() + hole);
        stored.append(hole, '\0');
    }
    {
        FileReader file(path);
        check(readPieces(file) == stored);
    }

    static auto fromFile = std::make_unique<WordListState>();
    static auto fromBytes = std::make_unique<WordListState>();
    static auto fromPieces = std::make_unique<WordListState>();
    const WordListLoad load = loadWordList(path, *fromFile);
    check(sameOutcome(load, loadWordListFromBytes(stored, *fromBytes)));
    check(sameList(*fromFile, *fromBytes));

    // Any cut into pieces, runs of zero bytes given as such, reads the same.
    const std::size_t pieceSize = static_cast<std::size_t>(shape & 0x3F) + 1;
    std::size_t at = 0;
    check(sameOutcome(loadWordListFromPieces(
                          [&] {
                              FilePiece piece;
                              if (at >= stored.size())
                                  return piece;
                              const std::string_view next =
                                  std::string_view(stored).substr(at, pieceSize);
                              at += next.size();
                              if (next.find_first_not_of('\0') == std::string_view::npos)
                                  piece.zeros = next.size();
                              else
                                  piece.bytes = next;
                              return piece;
                          },
                          *fromPieces),
                      load));
    check(sameList(*fromPieces, *fromBytes));

    const auto edited = readDictForEditor(path);
    const auto parsed = parseDictForEditor(stored);
    check(sameOutcome(edited, parsed) && (!edited.ok() || *edited == *parsed));

    // The display conversion: every line the word window may show is short
    // whatever the entry, and never cut inside a character.
    std::string decoded(stored);
    for (char& c : decoded)
        c = static_cast<char>(static_cast<std::uint8_t>(c) - DictScrambleOffset);
    const bool textValid = velix::core::isValidUtf8(decoded);
    for (std::int32_t i = 2; i <= fromFile->top; ++i) {
        const std::string_view line = fromFile->slot(i);
        check(line.size() <= 4 * DisplayLineMaxChars + DisplayLineCutMark.size());
        // At most the kept characters and the two of the cut mark, counted
        // as the display counts them.
        check(utf8PrefixBytes(line, DisplayLineMaxChars + 2) == line.size());
        if (textValid)
            check(velix::core::isValidUtf8(line));
    }

    // The same file as settings: open, one key written, written out, and
    // the file then holds the text form. A file larger than any settings
    // file is refused before it is read, and never rewritten.
    IniFile ini;
    if (stored.size() > IniFile::MaxFileBytes) {
        check(ini.open(path) == IniFile::OpenResult::Unreadable);
        check(ini.writeInteger("Status", "WordCount", static_cast<std::int32_t>(size)));
        check(!ini.writeOut().ok());
        const auto kept = readWholeFile(path);
        check(kept.ok() && *kept == stored);
        return 0;
    }
    check(ini.open(path) == IniFile::OpenResult::Loaded);
    check(ini.text() == IniFile::parse(stored).text());
    check(ini.writeInteger("Status", "WordCount", static_cast<std::int32_t>(size)));
    check(ini.writeOut().ok());
    const auto written = readWholeFile(path);
    check(written.ok() && *written == ini.text());
    return 0;
}
