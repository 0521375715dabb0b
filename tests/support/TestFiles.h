// Files and folders for tests and benchmarks: whole files as raw bytes, a
// scratch folder that removes itself, and the settings file that the settings
// tests compare against. No GoogleTest here, so that benchmarks can use it;
// the fixture built on TempDir is in TempDirTest.h.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

namespace velix::testing {

// The file's bytes as stored, with no line-end translation; empty when it
// cannot be read.
inline std::string readRaw(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's content with exactly these bytes.
inline void writeRaw(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A fresh folder "<prefix>-XXXXXX" under the system temporary folder, removed
// with everything in it when this object goes. Tests take permissions away
// inside it to provoke errors; the owner gets them back first, so that the
// removal does not stop half-way.
class TempDir {
  public:
    explicit TempDir(std::string_view prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~TempDir() {
        if (path_.empty())
            return;
        restoreOwnerAccess(path_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // False when no folder could be made; path() is empty then.
    bool valid() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    // Top down, so that each folder can be listed once its owner may again.
    // Links are left alone: what they point to is not ours to change.
    static void restoreOwnerAccess(const std::filesystem::path& folder) {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code ignored;
            if (it->symlink_status(ignored).type() == fs::file_type::directory)
                restoreOwnerAccess(it->path());
        }
    }

    std::filesystem::path path_;
};

// The permission bits of the file at path; -1 when it is not there.
inline int fileMode(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Sets the process's umask for the lifetime of the object.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : before_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(before_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t before_;
};

#ifdef VELIX_FIXTURE_DIR
// A copy of the tracked test file name in folder. Tests open only copies, so
// that a test that goes wrong and saves cannot change the checkout.
inline std::filesystem::path copyFixture(std::string_view name,
                                         const std::filesystem::path& folder) {
    const std::filesystem::path copy = folder / name;
    std::filesystem::copy_file(std::filesystem::path(VELIX_FIXTURE_DIR) / name, copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy;
}
#endif

// The settings file a save from an untouched dialog writes when there was
// none: every default, "Tahoma" as the font, and the default dictionary.
inline const std::string WorkedExampleSettings = "[TextOut]\r\n"
                                                 "Font=Tahoma\r\n"
                                                 "BgColor=$00C08000\r\n"
                                                 "Color=clWhite\r\n"
                                                 "Size=18\r\n"
                                                 "Interval=5\r\n"
                                                 "Delay=15\r\n"
                                                 "Alpha=100\r\n"
                                                 "Style=0\r\n"
                                                 "Position=3\r\n"
                                                 "Beep=0\r\n"
                                                 "Blink=0\r\n"
                                                 "\r\n"
                                                 "[General]\r\n"
                                                 "Dic=main.lofw\r\n";

} // namespace velix::testing
