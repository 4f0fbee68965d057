// A save killed at any moment leaves the old or the new document, never a
// mix, a truncated file or nothing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "commands/file_ops.h"
#include "test_support.h"

namespace tolvane::commands {
namespace {

using testing::slurp;
using testing::TempDir;

// Marks the start of each 4096-byte block with a digit that counts 0 to 9 and wraps: offset 0
// holds '0', 4096 holds '1' and 40960 holds '0' again. Neighbouring blocks that were swapped would
// therefore not compare equal.
std::string pattern(char c, std::size_t n) {
  std::string s(n, c);
  for (std::size_t i = 0; i < n; i += 4096) s[i] = static_cast<char>('0' + (i / 4096) % 10);
  return s;
}

TEST(SaveCrash, KilledSavesLeaveOldOrNewBytes) {
  TempDir dir;
  const std::string target = dir / "doc.md";
  // The versions differ in letter and in length, 1048576 against 716800 bytes, so a cut-off or
  // mixed file equals neither.
  const std::string a = pattern('a', 1 << 20);
  const std::string b = pattern('b', 700 * 1024);
  ASSERT_TRUE(fileops::atomic_write(target, a, nullptr).ok());

  std::mt19937 rng(std::random_device{}());
  // A random wait of up to 30 ms after the first save lets the kill land at different points of a
  // save.
  std::uniform_int_distribution<int> pause_us(0, 30000);
  int saw_a = 0, saw_b = 0;
  for (int round = 0; round < 40; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      // Saves b on even and a on odd turns until killed. A failed save leaves through _exit, which
      // skips the exit handlers and buffered output inherited from the test process.
      for (unsigned i = 0;; ++i) {
        if (!fileops::atomic_write(target, (i % 2) ? a : b, nullptr).ok()) ::_exit(2);
        if (i == 0) (void)!::write(ready[1], "x", 1);  // at least one save went through
      }
    }
    ::close(ready[1]);
    char c;
    // The parent has closed its own write end, so a child that dies before its first save gives
    // end of file, and read returns 0 instead of blocking.
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the saving process failed before its first save";
    ::close(ready[0]);
    ::usleep(static_cast<useconds_t>(pause_us(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A later save that fails ends the child with exit code 2, which is not a signal, so the
    // failure is caught here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped on its own: " << status;

    const std::string now = slurp(target);
    if (now == a) {
      ++saw_a;
    } else if (now == b) {
      ++saw_b;
    } else {
      FAIL() << "round " << round << ": the file holds " << now.size() << " bytes of neither version";
    }
  }
  // The split depends on timing, so it is printed and not checked.
  std::cout << "old/new after kill: " << saw_a << " a, " << saw_b << " b\n";
}

TEST(SaveCrash, LeftoversOfEndedProcessesAreRemovedOnSave) {
  TempDir dir;
  const std::string target = dir / "doc.md";
  // Process ids that are sure to have ended: children already reaped.
  auto ended = [] {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return std::to_string(pid);
  };
  // Stays alive and paused through the save, so its process id belongs to a running process when
  // leftovers are judged.
  pid_t alive = ::fork();
  if (alive == 0) {
    ::pause();
    ::_exit(0);
  }
  // A leftover goes only if its name is exactly .doc.md.<pid>.tmp and that process has ended. The
  // last three show near misses that stay: letters after the digits, a leading zero, and no
  // leading dot.
  struct Case {
    std::string name;
    bool stays;
  } cases[] = {
      {".doc.md." + ended() + ".tmp", false},
      {".doc.md." + ended() + ".tmp", false},
      {".doc.md." + std::to_string(alive) + ".tmp", true},  // a save still running elsewhere
      {".doc.md.1.tmp", true},                              // a process that exists
      {".other.md." + ended() + ".tmp", true},              // another document's
      {".doc.md.12ab.tmp", true},
      {".doc.md.0" + ended() + ".tmp", true},
      {"doc.md." + ended() + ".tmp", true},
  };
  // All the leftovers exist before the single save, so that one save has to sort out which to
  // remove.
  for (const auto& c : cases) testing::spit(dir / c.name, "partial");
  ASSERT_TRUE(fileops::atomic_write(target, "saved", nullptr).ok());
  for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(dir / c.name), c.stays) << c.name;
  EXPECT_EQ(slurp(target), "saved");
  ::kill(alive, SIGKILL);
  ::waitpid(alive, nullptr, 0);
}

}  // namespace
}  // namespace tolvane::commands
