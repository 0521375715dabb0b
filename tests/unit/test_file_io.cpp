// The atomic replace every save goes through, and whole-file reading.
#include "core/FileIO.h"

#include "core/Messages.h"
#include "support/Outcome.h"
#include "support/TempDirTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace velix::core;
using velix::testing::failureKind;
using velix::testing::reasonOf;
using velix::testing::valueOr;

namespace {

// What a function run in a child process wrote to its pipe, and how the child
// ended.
struct ChildResult {
    // Stays -1 until waitpid fills it. exitedWith is false for a child ended by a signal, or for
    // one that never started.
    int status = -1;
    std::string output;
    bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// Runs body in a forked child; its return value is the exit code and what it
// writes to the given descriptor comes back as output.
ChildResult inChild(const std::function<int(int out)>& body) {
    // If pipe fails, the result keeps status -1 and empty output, so exitedWith fails for any
    // code.
    ChildResult result;
    int channel[2];
    if (::pipe(channel) != 0)
        return result;
    const pid_t child = ::fork();
    // The child closes the read end and ends with _exit, so no atexit handlers or static
    // destructors copied from the test process run in it.
    if (child == 0) {
        ::close(channel[0]);
        ::_exit(body(channel[1]));
    }
    ::close(channel[1]);
    char buffer[4096];
    ssize_t n = 0;
    // read hits end of file only once every write end is closed: the parent's was closed just
    // above and the child's closes when it exits. A read error also ends the loop.
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(n));
    ::close(channel[0]);
    ::waitpid(child, &result.status, 0);
    return result;
}

void send(int out, const std::string& text) {
    // The count written is discarded; a short or failed write only shortens the output that the
    // test compares.
    [[maybe_unused]] ssize_t ignored = ::write(out, text.data(), text.size());
}

// Run as root, the child becomes "nobody" so that folder permissions apply to
// it; an ordinary user stays who they are.
bool dropPrivileges() {
    // A process that is not root stays as it is.
    if (::geteuid() != 0)
        return true;
    const passwd* nobody = ::getpwnam("nobody");
    // Groups are dropped and the gid set before setuid, because once the uid is nobody the process
    // may no longer change its groups. A missing "nobody" account counts as failure.
    return nobody != nullptr && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
           ::setuid(nobody->pw_uid) == 0;
}

// The reason with the quoted file name taken out.
std::string withoutQuotedName(const std::string& reason) {
    // Cuts from the first quote through the last. Example: reason `нет "abc" x` gives `нет  x`.
    // With no quote, or only one, the reason comes back unchanged.
    const size_t open = reason.find('"');
    const size_t close = reason.rfind('"');
    if (open == std::string::npos || close == open)
        return reason;
    return reason.substr(0, open) + reason.substr(close + 1);
}

bool hasLatinLetter(const std::string& text) {
    // Only ASCII letters count; every byte of a Cyrillic UTF-8 character is 0x80 or above and
    // never matches.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

class FileIOTest : public velix::testing::TempDirTest {
  protected:
    FileIOTest() : TempDirTest("velix-fileio") {}

    std::string at(const char* name) const { return (dir / name).string(); }
    std::string read(const std::string& path) const {
        // Gives the content, or else the failure reason, so a failed read shows up in the
        // comparison that uses it.
        const auto bytes = readWholeFile(path);
        return bytes ? *bytes : reasonOf(bytes);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir))
            found.push_back(entry.path().filename().string());
        // Sorted, so the results can be compared with sorted lists whatever order the folder lists
        // in.
        std::sort(found.begin(), found.end());
        return found;
    }

    // Large enough that a save is still running when its temporary file has
    // begun to fill (and is therefore locked); tried again should a save
    // finish first on a fast machine.
    static const std::string& bigSave() {
        // 256 MiB of 'w', built once on first use and shared by every call.
        static const std::string bytes(256 << 20, 'w');
        return bytes;
    }
    struct CaughtSave {
        pid_t saver = -1;
        std::string tempName; // empty: none caught
    };
    // A child saving bigSave() to target, sent signal once its temporary file
    // holds bytes (the target's content is "old" before each try).
    CaughtSave catchSave(const std::string& target, int signal) {
        const std::string targetName = fs::path(target).filename().string();
        for (int attempt = 0; attempt < 5; ++attempt) {
            CaughtSave caught;
            caught.saver = ::fork();
            if (caught.saver == 0)
                ::_exit(writeFileAtomically(target, bigSave()) ? 0 : 1);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (caught.tempName.empty() && std::chrono::steady_clock::now() < until) {
                for (const std::string& name : names()) {
                    std::error_code error;
                    // The error_code form keeps a file renamed away during the scan from throwing.
                    // On error file_size returns the largest value, which is above 0, hence the
                    // check on error.
                    if (name != targetName && fs::file_size(dir / name, error) > 0 && !error)
                        caught.tempName = name;
                }
                int status = 0;
                // WNOHANG returns nonzero once the saver has ended, meaning its save finished
                // before a temporary file was seen, so this try is given up.
                if (caught.tempName.empty() && ::waitpid(caught.saver, &status, WNOHANG) != 0)
                    break;
            }
            if (!caught.tempName.empty()) {
                ::kill(caught.saver, signal);
                return caught;
            }
            ::kill(caught.saver, SIGKILL);
            ::waitpid(caught.saver, nullptr, 0);
            // The finished save wrote bigSave() into target, so target is set back to "old" before
            // the next try; if that fails, the tries stop.
            if (!writeFileAtomically(target, "old"))
                break;
        }
        return {};
    }
};

} // namespace

TEST_F(FileIOTest, CreatesAndReplacesByteForByte) {
    // The explicit length 6 keeps the NUL and everything after it. The bytes also hold CR LF and
    // 0xFF, which a text-mode write or read would change.
    const std::string bytes("a\0b\r\n\xff", 6);
    ASSERT_EQ(reasonOf(writeFileAtomically(at("f"), bytes)), "");
    EXPECT_EQ(read(at("f")), bytes);
    ASSERT_EQ(reasonOf(writeFileAtomically(at("f"), "second")), "");
    EXPECT_EQ(read(at("f")), "second");
    // An empty save leaves an empty file, and reading an empty file is a success, not a failure.
    ASSERT_EQ(reasonOf(writeFileAtomically(at("f"), "")), "");
    EXPECT_EQ(reasonOf(readWholeFile(at("f"))), "");
    EXPECT_EQ(read(at("f")), "");
    // No temporary file is left beside the target.
    EXPECT_EQ(names(), std::vector<std::string>{"f"});
}

TEST_F(FileIOTest, AFailedSaveLeavesTheOldFileWhole) {
    ASSERT_EQ(reasonOf(writeFileAtomically(at("f"), "old")), "");
    ::chmod(at("f").c_str(), 0444); // refused even for root
    EXPECT_FALSE(writeFileAtomically(at("f"), "new").ok());
    EXPECT_EQ(read(at("f")), "old");

    fs::create_directory(dir / "d");
    // A folder at the target name is not replaced by a file.
    EXPECT_FALSE(writeFileAtomically(at("d"), "new").ok());
    EXPECT_TRUE(fs::is_directory(dir / "d"));

    // A missing parent folder and an empty path both fail, and none of the failed saves leaves a
    // file beside d and f.
    EXPECT_FALSE(writeFileAtomically((dir / "missing" / "f").string(), "x").ok());
    EXPECT_FALSE(writeFileAtomically("", "x").ok());
    EXPECT_EQ(names(), (std::vector<std::string>{"d", "f"}));
}

TEST_F(FileIOTest, AnExistingFileKeepsItsMode) {
    ASSERT_EQ(reasonOf(writeFileAtomically(at("f"), "old")), "");
    ::chmod(at("f").c_str(), 0640);
    ASSERT_EQ(reasonOf(writeFileAtomically(at("f"), "new")), "");
    struct stat st {};
    ASSERT_EQ(::stat(at("f").c_str(), &st), 0);
    // The mask 07777 also covers the setuid, setgid and sticky bits, so those must stay clear as
    // well.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileIOTest, SavingThroughALinkUpdatesTheLinkedFile) {
    fs::create_directory(dir / "real");
    ASSERT_EQ(reasonOf(writeFileAtomically(at("real/words.lofw"), "old")), "");
    fs::create_symlink(dir / "real" / "words.lofw", dir / "link.lofw");
    // The new content lands in the linked file, and the link is not replaced by a regular file.
    ASSERT_EQ(reasonOf(writeFileAtomically(at("link.lofw"), "new")), "");
    EXPECT_TRUE(fs::is_symlink(dir / "link.lofw"));
    EXPECT_EQ(read(at("real/words.lofw")), "new");
    EXPECT_EQ(read(at("link.lofw")), "new");
}

// Runs as root so that folders and links can be given to nobody. A link in a folder that is sticky
// and writable by all is followed only when its owner is the one saving or the folder's owner;
// each case changes one of these conditions.
TEST_F(FileIOTest, ALinkInAStickyFolderOpenToAllIsFollowedOnlyWhereTheKernelWould) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user takes root to make";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t me = ::geteuid();
    const uid_t other = nobody->pw_uid;
    // Where the kernel protects links, it must agree with every case.
    std::ifstream sysctl("/proc/sys/fs/protected_symlinks");
    // Stays 0 when the setting cannot be read, and then the kernel comparison below is skipped.
    int kernelProtects = 0;
    sysctl >> kernelProtects;

    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool asFolder; // the link stands for a folder on the way
        bool followed;
    };
    const Case cases[] = {
        {"another's link in a sticky folder open to all", 01777, me, other, false, false},
        {"another's link there standing for a folder", 01777, me, other, true, false},
        {"my own link there", 01777, me, me, false, true},
        {"a link of the folder's owner", 01777, other, other, false, true},
        {"another's link in a folder open to all, not sticky", 0777, me, other, false, true},
        {"another's link in a sticky folder not open to all", 01775, me, other, false, true},
    };
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / ("shared" + std::to_string(n));
        const fs::path victim = dir / ("victim" + std::to_string(n));
        ++n;
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        fs::create_directory(victim);
        const fs::path victimFile = victim / "words.csv";
        std::ofstream(victimFile) << "victim's words";
        // With asFolder, the link stands for the victim folder and the saved path passes through
        // it to words.csv.
        const fs::path link = folder / (c.asFolder ? "sub" : "words.csv");
        fs::create_symlink(c.asFolder ? victim : victimFile, link);
        // lchown changes the owner of the link itself, not of the file it points to.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
        const std::string saved = c.asFolder ? (link / "words.csv").string() : link.string();

        // Where the kernel protects links, opening the same path as root must be followed or
        // refused just as the case says.
        if (kernelProtects == 1) {
            const int fd = ::open(saved.c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_EQ(fd >= 0, c.followed) << "the kernel's verdict";
            if (fd >= 0)
                ::close(fd);
        }
        const auto result = writeFileAtomically(saved, "new words");
        EXPECT_TRUE(fs::is_symlink(link));
        if (c.followed) {
            EXPECT_EQ(reasonOf(result), "");
            EXPECT_EQ(read(victimFile.string()), "new words");
        } else {
            // A refused save names the link in the foreign-link reason, leaves the victim's words
            // unchanged, and adds no file to either folder.
            EXPECT_EQ(reasonOf(result), velix::core::text::fileErrorReason(
                                            velix::core::text::FileWriteAction, link.string(),
                                            velix::core::text::ForeignLinkReason));
            EXPECT_EQ(read(victimFile.string()), "victim's words");
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
            EXPECT_EQ(std::distance(fs::directory_iterator(victim), fs::directory_iterator()), 1);
        }
    }
}

TEST_F(FileIOTest, ReadingTellsWhatIsThere) {
    EXPECT_EQ(failureKind(readWholeFile(at("none"))), ReadFailure::NotFound);
    fs::create_directory(dir / "d");
    // A folder is NotAFile, not NotFound.
    EXPECT_EQ(failureKind(readWholeFile(at("d"))), ReadFailure::NotAFile);
    // A FIFO is refused at once instead of blocking until a writer comes.
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    // regularFileExists is false for a FIFO and for a folder alike.
    EXPECT_EQ(failureKind(readWholeFile(at("fifo"))), ReadFailure::NotAFile);
    EXPECT_FALSE(regularFileExists(at("fifo")));
    EXPECT_FALSE(regularFileExists(at("d")));
}

TEST_F(FileIOTest, ABoundedReadTakesTheStartAndALinkCanBeRefused) {
    ASSERT_EQ(reasonOf(writeFileAtomically(at("f"), "0123456789")), "");
    EXPECT_EQ(valueOr(readFileStart(at("f"), 4)), "0123");
    // A limit beyond the file's size gives the whole file.
    EXPECT_EQ(valueOr(readFileStart(at("f"), 100)), "0123456789");
    fs::create_symlink(dir / "f", dir / "link");
    EXPECT_EQ(valueOr(readFileStart(at("link"), 4)), "0123");
    // A link is followed by default; with Links::Refuse it fails as NotAFile even though its
    // target is a regular file.
    EXPECT_EQ(failureKind(readFileStart(at("link"), 4, Links::Refuse)), ReadFailure::NotAFile);
    // Created or cut to nothing, never written through a link.
    auto created = openRegularFile(at("new"), FileAccess::CreateOrTruncate, Links::Refuse);
    ASSERT_TRUE(created.ok()) << created.error().reason;
    ASSERT_TRUE(writeAll(created->get(), "abc").ok());
    EXPECT_EQ(created->close(), 0);
    EXPECT_EQ(read(at("new")), "abc");
    // Opening the link to truncate is refused, and f keeps its ten bytes.
    EXPECT_EQ(failureKind(openRegularFile(at("link"), FileAccess::CreateOrTruncate, Links::Refuse)),
              ReadFailure::NotAFile);
    EXPECT_EQ(read(at("f")), "0123456789");
}

TEST_F(FileIOTest, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    // A folder of root (or made read-only) holding files made writable for
    // the user; the child that saves is an ordinary user.
    const fs::path folder = dir / "shared";
    fs::create_directory(folder);
    const std::string file = (folder / "velix.ini").string();
    const std::string linked = (folder / "link.ini").string();
    ASSERT_EQ(reasonOf(writeFileAtomically(file, "old content that is longer")), "");
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    fs::create_symlink("velix.ini", linked);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);

    // As nobody, both saves can only write the existing file in place, the second through the
    // link. A new file cannot be made, and its reason is sent back for comparison.
    const ChildResult saved = inChild([&](int out) {
        if (!dropPrivileges())
            return 2;
        if (const auto written = writeFileAtomically(file, "new"); !written) {
            send(out, written.error());
            return 1;
        }
        if (const auto written = writeFileAtomically(linked, "newer"); !written) {
            send(out, written.error());
            return 1;
        }
        // A file that is not there cannot be made in such a folder.
        auto refused = writeFileAtomically((folder / "new.ini").string(), "x");
        send(out, reasonOf(refused));
        return 0;
    });
    ASSERT_TRUE(saved.exitedWith(0)) << saved.output;
    // The file holds "newer", not the rest of the longer old content, and it keeps mode 0666.
    EXPECT_EQ(read(file), "newer");
    EXPECT_TRUE(fs::is_symlink(linked));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(saved.output,
              velix::core::text::fileErrorReason(velix::core::text::FileCreateTempAction,
                                                 (folder / "new.ini").string(), EACCES));
    ::chmod(folder.c_str(), 0755);
    // The folder was opened again above so it can be listed; only the two original entries remain,
    // with no temporary file.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"link.ini", "velix.ini"}));
}

TEST_F(FileIOTest, AKillOfTheProgramWhileItWritesInPlaceStillLeavesTheWholeNewFile) {
    const fs::path folder = dir / "shared";
    fs::create_directory(folder);
    const std::string file = (folder / "velix.ini").string();
    // Long enough to be caught half written; the old one is longer still.
    const std::string newBytes(64 << 20, 'n');
    // The old content is 4096 bytes longer than the new, so a save cut short leaves trailing 'o's
    // or a wrong size.
    ASSERT_EQ(reasonOf(writeFileAtomically(file, std::string((64 << 20) + 4096, 'o'))), "");
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);

    const pid_t program = ::fork();
    if (program == 0) {
        if (!dropPrivileges())
            ::_exit(2);
        ::_exit(writeFileAtomically(file, newBytes) ? 0 : 1);
    }
    // Killed as soon as the first new bytes are in the file.
    FileDescriptor watched(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(watched.valid());
    char first = 'o';
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls the first byte until it reads 'n', the sign that the in-place write has begun, or
    // until 30 seconds pass; the kill follows at once.
    while (first != 'n' && std::chrono::steady_clock::now() < until)
        ASSERT_EQ(::pread(watched.get(), &first, 1, 0), 1);
    ::kill(program, SIGKILL);
    int status = 0;
    ::waitpid(program, &status, 0);
    // An exit status instead of a signal means the save finished first, and the test fails with
    // that message.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before the kill";

    // The file comes out whole and new once its writer has finished.
    struct stat st {};
    // Waits, within the same deadline, while stat succeeds and the size differs from the new
    // content's. Then the whole file must equal newBytes, with no mix of old and new.
    while (std::chrono::steady_clock::now() < until && ::stat(file.c_str(), &st) == 0 &&
           static_cast<size_t>(st.st_size) != newBytes.size())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(read(file) == newBytes) << "part new, part old";
}

TEST_F(FileIOTest, TheFolderIsOnlyBypassedForAFileTheUserMayWrite) {
    const fs::path folder = dir / "shared";
    fs::create_directory(folder);
    const std::string file = (folder / "velix.ini").string();
    ASSERT_EQ(reasonOf(writeFileAtomically(file, "old")), "");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    // As root the file stays 0644 and owned by root, so the child, once nobody, may not write it.
    // Otherwise the file is made 0444 below. In both cases the user may not write the file, and
    // the folder is 0555.
    ASSERT_EQ(::chown(file.c_str(), ::geteuid() == 0 ? 0 : ::geteuid(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    }
    const ChildResult saved = inChild([&](int out) {
        if (!dropPrivileges())
            return 2;
        send(out, reasonOf(writeFileAtomically(file, "new")));
        return 0;
    });
    ASSERT_TRUE(saved.exitedWith(0));
    // The save fails with the write action and EACCES instead of writing in place, and the old
    // content stays.
    EXPECT_EQ(saved.output,
              velix::core::text::fileErrorReason(velix::core::text::FileWriteAction, file, EACCES));
    EXPECT_EQ(read(file), "old");
}

TEST_F(FileIOTest, AKilledSaveLeavesAFileNamedAsOursThatTheNextSaveRemoves) {
    const std::string target = at("d.lofw");
    ASSERT_EQ(reasonOf(writeFileAtomically(target, "old")), "");
    const CaughtSave killed = catchSave(target, SIGKILL);
    ASSERT_FALSE(killed.tempName.empty()) << "no save was caught running";
    ::waitpid(killed.saver, nullptr, 0);
    const std::string& leftover = killed.tempName;
    // The temporary name is the target's name, ".velix-save-", 12 characters, "-" and 8
    // characters, which is the length of the template it is compared with.
    EXPECT_EQ(leftover.rfind("d.lofw.velix-save-", 0), 0u) << leftover;
    EXPECT_EQ(leftover.size(), std::string("d.lofw.velix-save-0123456789ab-01234567").size())
        << leftover;
    // Its age: that of a kill some minutes ago.
    const timeval past[2] = {{::time(nullptr) - 600, 0}, {::time(nullptr) - 600, 0}};
    ASSERT_EQ(::utimes(at(leftover.c_str()).c_str(), past), 0);
    // Not ours, or of another file: left alone whatever their age. Among them
    // a user's backup under a name like ours, and our name with a wrong check.
    std::string forged = leftover;
    // Switching the last character between '0' and '1' makes a name of the same form that differs
    // from the real leftover in its last part.
    forged.back() = forged.back() == '0' ? '1' : '0';
    for (const std::string& name :
         {std::string("d.lofw.velix-save-backup"), std::string("d.lofw.velix-save-ab"),
          std::string("d.lofw.velix-save-abc-de"), std::string("e.lofw.velix-save-abcdef"),
          std::string("d.lofw.XYZ123"), std::string("d.lofw.velix-save-ab.d"), forged,
          "e" + leftover.substr(1)}) {
        std::ofstream(at(name.c_str())) << "keep";
        ASSERT_EQ(::utimes(at(name.c_str()).c_str(), past), 0);
    }
    fs::create_directory(dir / "d.lofw.velix-save-folder");

    // The next save removes only the real leftover. Every decoy and the folder with the same
    // prefix remain, as the kept list shows.
    ASSERT_EQ(reasonOf(writeFileAtomically(target, "new")), "");
    EXPECT_EQ(read(target), "new");
    std::vector<std::string> kept = {"d.lofw",
                                     "d.lofw.XYZ123",
                                     "d.lofw.velix-save-ab",
                                     "d.lofw.velix-save-ab.d",
                                     "d.lofw.velix-save-abc-de",
                                     "d.lofw.velix-save-backup",
                                     "d.lofw.velix-save-folder",
                                     "e.lofw.velix-save-abcdef",
                                     forged,
                                     "e" + leftover.substr(1)};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names(), kept);
}

TEST_F(FileIOTest, ANameAsLongAsAFolderHoldsIsSavedAndItsLeftoversFound) {
    // 125 Cyrillic letters: 250 bytes, with no room left for a suffix.
    std::string name;
    // 125 two-byte letters make a 250-byte name; 255 bytes is the usual limit on one name.
    for (int i = 0; i < 125; ++i)
        name += "д";
    const std::string target = at(name.c_str());
    ASSERT_EQ(reasonOf(writeFileAtomically(target, "old")), "");
    ASSERT_EQ(reasonOf(writeFileAtomically(target, "new")), "");
    EXPECT_EQ(read(target), "new");
    const CaughtSave killed = catchSave(target, SIGKILL);
    ASSERT_FALSE(killed.tempName.empty()) << "no save was caught running";
    ::waitpid(killed.saver, nullptr, 0);
    // The temporary name is cut to fit 255 bytes but still starts with the first 200 bytes of the
    // target's name, which is how the next save finds it and removes it.
    EXPECT_LE(killed.tempName.size(), 255u);
    EXPECT_EQ(killed.tempName.rfind(name.substr(0, 200), 0), 0u) << killed.tempName;
    ASSERT_EQ(reasonOf(writeFileAtomically(target, "newer")), "");
    EXPECT_EQ(names(), std::vector<std::string>{name});
}

TEST_F(FileIOTest, AStalledSaveKeepsItsTemporaryFileAndEndsWell) {
    // Another instance's save that stalls for minutes (stopped here) while
    // this one saves the same file: its file is not taken for a killed save's.
    const std::string target = at("velix.ini");
    ASSERT_EQ(reasonOf(writeFileAtomically(target, "old")), "");
    // SIGSTOP freezes the saver while its temporary file exists, and the file is then aged 600
    // seconds like a killed save's.
    const CaughtSave stalled = catchSave(target, SIGSTOP);
    ASSERT_FALSE(stalled.tempName.empty()) << "no save was caught running";
    const timeval past[2] = {{::time(nullptr) - 600, 0}, {::time(nullptr) - 600, 0}};
    ASSERT_EQ(::utimes(at(stalled.tempName.c_str()).c_str(), past), 0);

    // This save succeeds yet leaves the stopped save's file in place, despite its age.
    ASSERT_EQ(reasonOf(writeFileAtomically(target, "new")), "");
    EXPECT_EQ(read(target), "new");
    EXPECT_TRUE(fs::exists(dir / stalled.tempName));

    ::kill(stalled.saver, SIGCONT);
    int status = -1;
    ASSERT_EQ(::waitpid(stalled.saver, &status, 0), stalled.saver);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the stalled save failed";
    EXPECT_EQ(read(target).size(), bigSave().size());
    EXPECT_EQ(names(), std::vector<std::string>{"velix.ini"});
}

TEST_F(FileIOTest, TwoProgramsSavingOneFileAtOnceBothSucceed) {
    // Two instances on the same settings file end together at a logout.
    const std::string target = at("velix.ini");
    ASSERT_EQ(reasonOf(writeFileAtomically(target, "old")), "");
    // Each of the 40 rounds runs the two saves anew to widen the chance of an overlap.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t savers[2];
        for (int i = 0; i < 2; ++i) {
            savers[i] = ::fork();
            if (savers[i] == 0) {
                char go = 0;
                ::close(start[1]);
                // Both children block in read until the parent closes both ends of the pipe; read
                // then returns 0 in each, so they start together.
                const bool read = ::read(start[0], &go, 1) == 0; // both wake at the close
                const std::string content = std::string(4096, static_cast<char>('a' + i));
                ::_exit(read && writeFileAtomically(target, content) ? 0 : 1);
            }
        }
        ::close(start[0]);
        ::close(start[1]);
        for (const pid_t saver : savers) {
            int status = -1;
            ASSERT_EQ(::waitpid(saver, &status, 0), saver);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
        }
        const std::string now = read(target);
        // Both saves succeed, and the file holds one of the two contents whole, never a mix.
        EXPECT_TRUE(now == std::string(4096, 'a') || now == std::string(4096, 'b'));
    }
    EXPECT_EQ(names(), std::vector<std::string>{"velix.ini"});
}

TEST_F(FileIOTest, AReadOnlyFileSystemIsReportedAsSuch) {
    const fs::path mounted = dir / "ro";
    fs::create_directory(mounted);
    const std::string existing = (mounted / "velix.ini").string();
    const std::string missing = (mounted / "new.lofw").string();
    const ChildResult saved = inChild([&](int out) {
        // A private tmpfs of our own, made read-only once it holds a file.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=64k") != 0)
            return 77;
        std::ofstream(existing) << "old";
        if (::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return 77;
        send(out, reasonOf(writeFileAtomically(existing, "new"), "saved") + "\n");
        send(out, reasonOf(writeFileAtomically(missing, "new"), "saved") + "\n");
        // The existing file fails with the write action and the missing one with the
        // temporary-file action, both with EROFS, and the file still reads "old".
        send(out, read(existing));
        return 0;
    });
    if (saved.exitedWith(77))
        GTEST_SKIP() << "no private read-only mount can be made here (needs root)";
    ASSERT_TRUE(saved.exitedWith(0));
    using namespace velix::core::text;
    EXPECT_EQ(saved.output, fileErrorReason(FileWriteAction, existing, EROFS) + "\n" +
                                fileErrorReason(FileCreateTempAction, missing, EROFS) + "\n" +
                                "old");
}

TEST_F(FileIOTest, AFullDiskOrQuotaRefusesTheSaveAndKeepsTheOldFileWhole) {
    // Each case on a private tmpfs of its own, the save made by an ordinary
    // user: no free inode, an inode quota (where tmpfs keeps quotas), and a
    // full disk under a folder that takes no new file from the user, where
    // the file is written in place.
    struct Case {
        const char* name;
        const char* options;
        bool folderWritable;
        std::string_view action;
        int code;
        bool needsTmpfsQuota = false;
    };
    using namespace velix::core::text;
    // Per case: mount options, whether nobody may add files to the folder, and the action and
    // error code expected in the reason.
    const Case cases[] = {
        {"no free inode", "size=1m,nr_inodes=8,mode=0777", true, FileCreateTempAction, ENOSPC},
        {"inode quota", "size=1m,mode=0777,usrquota,usrquota_inode_hardlimit=4", true,
         FileCreateTempAction, EDQUOT, true},
        {"full disk, written in place", "size=256k,mode=0755", false, FileWriteAction, ENOSPC},
    };
    const fs::path mounted = dir / "m";
    fs::create_directory(mounted);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    const std::string target = (mounted / "dict.lofw").string();
    // The new content needs many more pages than the old.
    const std::string oldBytes(8192, 'o');
    const std::string newBytes(96 * 1024, 'n');
    // Takes every free inode with empty files, or every free block with one
    // file.
    auto fill = [&](bool blocks) {
        const std::string block(4096, 'f');
        for (int i = 0; i < 1000; ++i) {
            const std::string filler = (mounted / ("filler" + std::to_string(i))).string();
            FileDescriptor file(::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
            if (!file.valid())
                return;
            while (blocks && writeAll(file.get(), block).ok()) {
            }
            if (blocks)
                return;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult saved = inChild([&](int out) {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", mounted.c_str(), "tmpfs", 0, c.options) != 0)
                return 77;
            // With a writable folder the child becomes nobody first, so the old file and fillers
            // count against nobody's inodes. Otherwise root fills the disk, then makes target 0666
            // before becoming nobody, leaving the file writable and the root-owned 0755 folder
            // closed.
            if (c.folderWritable) {
                if (!dropPrivileges())
                    return 2;
                std::ofstream(target) << oldBytes;
                fill(false);
            } else {
                std::ofstream(target) << oldBytes;
                fill(true);
                if (::chmod(target.c_str(), 0666) != 0 || !dropPrivileges())
                    return 2;
            }
            send(out, reasonOf(writeFileAtomically(target, newBytes), "saved") + "\n");
            send(out, read(target) == oldBytes ? "old" : "changed");
            return 0;
        });
        // Only the quota case is skipped when that mount fails, with a note; any other mount
        // failure skips the whole test.
        if (saved.exitedWith(77) && c.needsTmpfsQuota) {
            std::cout << "(" << c.name << ": this kernel's tmpfs keeps no quota)\n";
            continue;
        }
        if (saved.exitedWith(77))
            GTEST_SKIP() << "no private tmpfs can be mounted here (needs root)";
        ASSERT_TRUE(saved.exitedWith(0)) << saved.output;
        // Each case reports its action and code, and the old 8192 bytes are still there.
        EXPECT_EQ(saved.output, fileErrorReason(c.action, target, c.code) + "\nold");
    }
}

TEST_F(FileIOTest, SavingThroughADanglingLinkCreatesTheNamedFileAndKeepsTheLink) {
    fs::create_directory(dir / "real");
    fs::create_symlink(dir / "real" / "abs.lofw", dir / "abs.lofw");
    fs::create_symlink("real/rel.lofw", dir / "rel.lofw");
    fs::create_symlink("rel.lofw", dir / "chain.lofw");
    for (const char* link : {"abs.lofw", "rel.lofw", "chain.lofw"}) {
        SCOPED_TRACE(link);
        // Each link points to a file that does not exist yet. A relative target is resolved from
        // the link's folder, and chain.lofw reaches real/rel.lofw through rel.lofw.
        ASSERT_EQ(reasonOf(writeFileAtomically(at(link), link)), "");
        EXPECT_TRUE(fs::is_symlink(dir / link));
        EXPECT_EQ(read(at(link)), link);
    }
    EXPECT_EQ(read(at("real/abs.lofw")), "abs.lofw");
    // real/rel.lofw is written by both rel.lofw and chain.lofw; the chain is saved last, so its
    // name is the content.
    EXPECT_EQ(read(at("real/rel.lofw")), "chain.lofw");

    // A link into a folder that is not there, and a loop: refused, links kept.
    fs::create_symlink("gone/x.lofw", dir / "nowhere.lofw");
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    // A link into a missing folder and a loop of two links both fail, and no file is added.
    for (const char* link : {"nowhere.lofw", "loop1"}) {
        SCOPED_TRACE(link);
        EXPECT_FALSE(writeFileAtomically(at(link), "x").ok());
        EXPECT_TRUE(fs::is_symlink(dir / link));
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"abs.lofw", "chain.lofw", "loop1", "loop2",
                                                 "nowhere.lofw", "real", "rel.lofw"}));
}

TEST_F(FileIOTest, EveryReasonIsRussianWithTheSystemsReasonTranslated) {
    fs::create_directory(dir / "d");
    ASSERT_EQ(reasonOf(writeFileAtomically(at("ro"), "old")), "");
    ::chmod(at("ro").c_str(), 0444);
    struct Case {
        std::string path;
        std::string reason;
    };
    using namespace velix::core::text;
    const Case cases[] = {
        {at("d"), fileErrorReason(FileWriteAction, at("d"), EISDIR)},
        {at("ro"), fileErrorReason(FileWriteAction, at("ro"), EACCES)},
        {at("missing/f"), fileErrorReason(FileCreateTempAction, at("missing/f"), ENOENT)},
        {"", std::string(FileNameEmpty)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto saved = writeFileAtomically(c.path, "x");
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), c.reason);
        // The file name may hold Latin letters, so it is cut out first; the rest of the reason
        // must have none.
        EXPECT_FALSE(hasLatinLetter(withoutQuotedName(saved.error()))) << saved.error();
    }
    // The system's reasons that a save meets most, each its own Russian text;
    // any other with its number.
    std::vector<std::string> seen;
    // Each common code has its own text with no Latin letters and no number. EXDEV, not among
    // them, falls back to the generic text with its number.
    for (int code : {ENOENT, EACCES, ENOSPC, EROFS, EISDIR, EFBIG, EPERM, EIO, ENAMETOOLONG, EDQUOT,
                     ELOOP, EBUSY, EMFILE}) {
        const std::string reason = systemErrorReason(code);
        EXPECT_FALSE(hasLatinLetter(reason)) << reason;
        EXPECT_EQ(reason.find(std::to_string(code)), std::string::npos) << reason;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), reason), 0) << reason;
        seen.push_back(reason);
    }
    EXPECT_EQ(systemErrorReason(EXDEV), "системная ошибка " + std::to_string(EXDEV));
}

TEST_F(FileIOTest, ANewFileGetsTheUsualModeForTheUmask) {
    struct Case {
        mode_t umask;
        mode_t mode;
    };
    // umask returns the previous mask, which is restored after the cases.
    const mode_t before = ::umask(022);
    // A new file gets 0666 minus the umask: 022 gives 0644, 027 gives 0640, 002 gives 0664.
    for (const Case c : {Case{022, 0644}, Case{027, 0640}, Case{002, 0664}}) {
        ::umask(c.umask);
        const std::string file = at(("f" + std::to_string(c.umask)).c_str());
        ASSERT_EQ(reasonOf(writeFileAtomically(file, "x")), "");
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << c.umask;
    }
    ::umask(before);
}

TEST_F(FileIOTest, AStampTellsWhichFileANameStandsForAndWhetherItChanged) {
    // A missing file has no stamp at all.
    EXPECT_EQ(fileStamp(at("missing")), std::nullopt);
    ASSERT_EQ(reasonOf(writeFileAtomically(at("d.lofw"), "first")), "");
    fs::create_symlink("d.lofw", dir / "link.lofw");
    const auto first = fileStamp(at("d.lofw"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size, 5u);
    EXPECT_EQ(fileStamp(at("d.lofw")), first) << "nothing changed";
    // A stamp follows the link, so the link and its file give equal stamps.
    EXPECT_EQ(fileStamp(at("link.lofw")), first) << "a link stands for the file it names";

    // A save through the link replaces the file: another file, the link kept.
    ASSERT_EQ(reasonOf(writeFileAtomically(at("link.lofw"), "second")), "");
    const auto second = fileStamp(at("d.lofw"));
    ASSERT_TRUE(second.has_value());
    // An atomic save replaces the file, so the new stamp is not sameFile with the old one.
    EXPECT_FALSE(second->sameFile(*first));
    EXPECT_EQ(fileStamp(at("link.lofw")), second);

    // A write in place of the same length keeps the file but not its times.
    const struct timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    // Setting both times to a fixed point long past ensures that the in-place write below gives a
    // different modification time, even with a coarse clock.
    ASSERT_EQ(::utimensat(AT_FDCWD, at("d.lofw").c_str(), past, 0), 0);
    const auto before = fileStamp(at("d.lofw"));
    {
        std::ofstream inPlace(at("d.lofw"), std::ios::in | std::ios::out | std::ios::binary);
        // "SECOND" overwrites "second" byte for byte: same file and same size, but the stamp
        // differs through its times.
        inPlace << "SECOND";
    }
    const auto after = fileStamp(at("d.lofw"));
    ASSERT_TRUE(before && after);
    EXPECT_TRUE(after->sameFile(*before));
    EXPECT_EQ(after->size, before->size);
    EXPECT_NE(after, before);
}
