#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "commands/file_ops.h"
#include "commands/os_error.h"
#include "commands/paths.h"
#include "commands/utf8.h"
#include "test_support.h"

namespace tolvane::commands {
namespace {

using nlohmann::json;
using testing::Harness;
using testing::slurp;
using testing::spit;
using testing::TempDir;
namespace fs = std::filesystem;

const std::string kNoEntry = "No such file or directory (os error 2)";

class FileCommands : public ::testing::Test {
 protected:
  void SetUp() override { register_file_commands(h.dispatcher); }
  Answer call(std::string_view name, const json& args) { return h.call(name, args); }
  json ok(std::string_view name, const json& args) {
    Answer a = call(name, args);
    EXPECT_EQ(a.kind, Answer::Kind::Json) << name << ": " << a.text;
    return a.kind == Answer::Kind::Json ? json::parse(a.text) : json();
  }
  std::string err(std::string_view name, const json& args) {
    Answer a = call(name, args);
    EXPECT_EQ(a.kind, Answer::Kind::Error) << name << " answered " << a.text;
    return a.text;
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  TempDir dir;
  Harness h;
};

TEST(Paths, FinalNameAndParent) {
  struct Case {
    const char* path;
    std::optional<std::string> name;
    std::optional<std::string> parent;
  } cases[] = {
      {"/Users/ann/notes.md", "notes.md", "/Users/ann"},
      {"a/b/", "b", "a"},
      {"a/b/.", "b", "a"},
      {"a//b//", "b", "a"},
      {"notes.md", "notes.md", ""},
      {"/notes.md", "notes.md", "/"},
      {"notes/plan.md/", "plan.md", "notes"},
      {"", std::nullopt, std::nullopt},
      {"/", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"notes/..", std::nullopt, "notes"},
      {"..", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(final_name(c.path), c.name);
    EXPECT_EQ(parent_path(c.path), c.parent);
  }
}

TEST(Utf8Lossy, ReplacesEachMaximalBadSequenceOnce) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xEF\xBB\xBFhead\r\n", "\xEF\xBB\xBFhead\r\n"},           // BOM and CR stay
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},  // valid 2- and 4-byte
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xE2\x82" "x", "\xEF\xBF\xBD" "x"},                         // truncated 3-byte: one mark
      {"\xF0\x9F\x98", "\xEF\xBF\xBD"},                             // truncated at the end
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                     // overlong lead is one each
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},     // surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xE2\x82\xAC\x80", "\xE2\x82\xAC\xEF\xBF\xBD"},             // stray continuation
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out) << json(c.out).dump();
}

TEST(Millis, ConvertsAndClampsTimes) {
  EXPECT_EQ(millis_since_epoch({1, 999'999'999}), 1999u);
  EXPECT_EQ(millis_since_epoch({1'700'000'000, 123'456'789}), 1'700'000'000'123u);
  EXPECT_EQ(millis_since_epoch({-5, 0}), 0u);
  EXPECT_EQ(millis_since_epoch({5, 1'000'000'000}), std::nullopt);
  EXPECT_EQ(os_error_text(2), kNoEntry);
}

TEST_F(FileCommands, SaveThenReadRoundTrip) {
  const std::string p = dir / "notes.md";
  const std::string text = "\xEF\xBB\xBF# Title\r\nbody \xC3\xA9\n";
  json mtime = ok("write_file", {{"path", p}, {"text", text}});
  ASSERT_TRUE(mtime.is_number_unsigned());
  EXPECT_EQ(slurp(p), text);
  // Keys in their fixed order: text, then mtime.
  Answer read = call("read_file", {{"path", p}});
  EXPECT_EQ(read.text, nlohmann::ordered_json({{"text", text}, {"mtime", mtime}}).dump());
  EXPECT_EQ(ok("file_mtime", {{"path", p}}), mtime);
  EXPECT_EQ(entries(), std::vector<std::string>{"notes.md"});  // no temporary file left
}

TEST_F(FileCommands, ReadReplacesInvalidUtf8AndSendsTheBytesToo) {
  const std::string p = dir / "bad.md";
  spit(p, "a\xFF\xFE" "b");
  json read = ok("read_file", {{"path", p}});
  EXPECT_EQ(read["text"], "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
  EXPECT_EQ(read["bytes"], "Yf/+Yg==");
  // Valid UTF-8 (mark included) travels as text alone.
  spit(p, "\xEF\xBB\xBF" "caf\xC3\xA9");
  EXPECT_FALSE(ok("read_file", {{"path", p}}).contains("bytes"));
}

TEST_F(FileCommands, SaveWritesBase64BytesAsTheyAre) {
  const std::string p = dir / "latin.md";
  const std::string bytes("\xFF\xFE" "c\0a\0f\0\xE9\0", 10);
  json mtime = ok("write_file", {{"path", p}, {"text", "//5jAGEAZgDpAA=="}, {"encoding", "base64"}});
  EXPECT_TRUE(mtime.is_number_unsigned());
  EXPECT_EQ(slurp(p), bytes);
  json plain = ok("write_file", {{"path", p}, {"text", "plain"}, {"encoding", nullptr}});
  EXPECT_EQ(plain, ok("file_mtime", {{"path", p}}));
  EXPECT_EQ(slurp(p), "plain");
  // A refusal touches nothing.
  EXPECT_EQ(err("write_file", {{"path", p}, {"text", "x"}, {"encoding", "latin1"}}),
            "invalid args `encoding` for command `write_file`: unknown encoding \"latin1\"");
  EXPECT_EQ(err("write_file", {{"path", p}, {"text", "not base64"}, {"encoding", "base64"}}),
            "invalid args `text` for command `write_file`: not base64");
  EXPECT_EQ(slurp(p), "plain");
}

TEST_F(FileCommands, SaveRefusesPathsWithoutAFinalName) {
  for (std::string p : {"/", "notes/..", "", "."}) {
    EXPECT_EQ(err("write_file", {{"path", p}, {"text", "x"}}), "Invalid file path: " + p);
    EXPECT_EQ(err("write_bytes", {{"path", p}, {"bytes", {1}}}), "Invalid file path: " + p);
  }
  // A trailing slash still names plan.md; what fails is the system's rename.
  fs::create_directory(dir / "notes");
  std::string e = err("write_file", {{"path", dir / "notes/plan.md/"}, {"text", "x"}});
  EXPECT_EQ(e, os_error_text(ENOTDIR));
  EXPECT_TRUE(fs::is_empty(dir / "notes"));
}

TEST_F(FileCommands, SaveIntoMissingFolderLeavesNothing) {
  EXPECT_EQ(err("write_file", {{"path", dir / "missing/notes.md"}, {"text", "x"}}), kNoEntry);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(FileCommands, SaveThroughSymlinkKeepsTheLink) {
  fs::create_directory(dir / "real");
  const std::string real = dir / "real/doc.md";
  spit(real, "old");
  fs::create_symlink(real, dir / "link.md");
  ok("write_file", {{"path", dir / "link.md"}, {"text", "new"}});
  EXPECT_TRUE(fs::is_symlink(dir / "link.md"));
  EXPECT_EQ(slurp(real), "new");
  // The temporary file was made beside the real file and is gone.
  EXPECT_EQ(entries(), (std::vector<std::string>{"link.md", "real"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
}

TEST_F(FileCommands, SaveKeepsPermissionsAndNewFilesFollowUmask) {
  const std::string p = dir / "private.md";
  spit(p, "secret");
  ::chmod(p.c_str(), 0600);
  ok("write_file", {{"path", p}, {"text", "still secret"}});
  struct stat st;
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ok("write_bytes", {{"path", p}, {"bytes", {1, 2}}});
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // Saving someone else's file (as root) leaves it theirs.
  if (::geteuid() == 0 && ::chown(p.c_str(), 65534, 65534) == 0) {
    ok("write_file", {{"path", p}, {"text", "theirs"}});
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }

  mode_t mask = ::umask(022);
  ok("write_file", {{"path", dir / "fresh.md"}, {"text", "x"}});
  ::umask(mask);
  ASSERT_EQ(::stat((dir / "fresh.md").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A file system that refuses every permission change (some network and
// removable-media mounts): saves and copies still go through.
TEST_F(FileCommands, SavesAndCopiesGoThroughWhenPermissionChangesAreRefused) {
  struct Refuse {
    fileops::FchmodFn saved = fileops::fchmod_call;
    Refuse() {
      fileops::fchmod_call = [](int, mode_t) {
        errno = EPERM;
        return -1;
      };
    }
    ~Refuse() { fileops::fchmod_call = saved; }
  } refuse;
  const std::string p = dir / "mounted.md";
  spit(p, "old");
  ok("write_file", {{"path", p}, {"text", "new text"}});
  EXPECT_EQ(slurp(p), "new text");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  ok("copy_file", {{"from", p}, {"to", dir / "copy.md"}});
  EXPECT_EQ(slurp(dir / "copy.md"), "new text");
}

TEST_F(FileCommands, SaveNeverWritesThroughAPlantedTemporaryName) {
  const std::string p = dir / "doc.md";
  const std::string tmp = dir / (".doc.md." + std::to_string(::getpid()) + ".tmp");
  const std::string victim = dir / "victim";
  spit(victim, "keep me");
  // A stale leftover and then a link planted where the temporary file goes.
  spit(tmp, "stale");
  ok("write_file", {{"path", p}, {"text", "one"}});
  fs::create_symlink(victim, tmp);
  ok("write_file", {{"path", p}, {"text", "two"}});
  EXPECT_EQ(slurp(p), "two");
  EXPECT_EQ(slurp(victim), "keep me");
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
}

// Runs `fn` in a child process without write access to the test folder (as
// the unprivileged "nobody" when the tests run as root) and returns its text.
std::string as_unprivileged(const std::function<std::string()>& fn) {
  int fds[2];
  if (::pipe(fds) != 0) return "<pipe>";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    }
    std::string out = fn();
    (void)!::write(fds[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

TEST_F(FileCommands, ReadOnlyFolderRefusesSavesAndKeepsTheOldFile) {
  const std::string p = dir / "doc.md";
  spit(p, "old contents");
  ::chmod(p.c_str(), 0666);           // the file itself is writable...
  ::chmod(dir.path().c_str(), 0555);  // ...the folder is not
  std::string text = as_unprivileged([&] {
    Harness child;
    register_file_commands(child.dispatcher);
    std::string a = child.call("write_file", json{{"path", p}, {"text", "new"}}).text;
    std::string b = child.call("write_bytes", json{{"path", p}, {"bytes", {1, 2, 3}}}).text;
    return a + "|" + b;
  });
  ::chmod(dir.path().c_str(), 0700);
  const std::string denied = os_error_text(EACCES);
  EXPECT_EQ(text, denied + "|" + denied);
  EXPECT_EQ(slurp(p), "old contents");
  EXPECT_EQ(entries(), std::vector<std::string>{"doc.md"});
}

TEST_F(FileCommands, BytesRoundTripAsRawAnswer) {
  const std::string p = dir / "img.bin";
  std::vector<int> bytes = {0, 1, 127, 128, 255, 0};
  EXPECT_TRUE(ok("write_bytes", {{"path", p}, {"bytes", bytes}}).is_null());
  Answer a = call("read_bytes", {{"path", p}});
  ASSERT_EQ(a.kind, Answer::Kind::Bytes);
  EXPECT_EQ(a.bytes, (std::vector<std::uint8_t>{0, 1, 127, 128, 255, 0}));
  EXPECT_EQ(entries(), std::vector<std::string>{"img.bin"});
}

TEST_F(FileCommands, ReadsRefuseWhatIsNotARegularFile) {
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  struct Case {
    std::string path, error;
  } cases[] = {
      {fifo, "Not a regular file: " + fifo},  // would wait for a writer forever
      {"/dev/zero", "Not a regular file: /dev/zero"},  // would never end
      {dir / "folder", os_error_text(EISDIR)},
      {dir / "missing", kNoEntry},
  };
  for (const auto& c : cases) {
    for (const char* cmd : {"read_file", "read_bytes"}) {
      SCOPED_TRACE(std::string(cmd) + " " + c.path);
      EXPECT_EQ(err(cmd, {{"path", c.path}}), c.error);
    }
  }
}

TEST_F(FileCommands, ReadsRefuseOversizedFiles) {
  const std::string p = dir / "big";
  spit(p, std::string(2 << 20, 'x'));
  std::string out;
  EXPECT_EQ(fileops::read_all(p, out, 1 << 20).error, "Too large to read (over 1 MiB): " + p);
  EXPECT_TRUE(fileops::read_all(p, out, 2 << 20).ok());
  EXPECT_EQ(out.size(), 2u << 20);
}

TEST_F(FileCommands, TimesExistenceAndInfo) {
  const std::string p = dir / "a.md";
  spit(p, "12345");
  fs::create_symlink(dir / "gone", dir / "dangling");
  EXPECT_TRUE(ok("file_mtime", {{"path", dir / "missing"}}).is_null());
  EXPECT_EQ(ok("path_exists", {{"path", p}}), true);
  EXPECT_EQ(ok("path_exists", {{"path", dir / "dangling"}}), false);
  EXPECT_EQ(ok("path_exists", {{"path", dir / "missing"}}), false);

  struct timespec times[2] = {{0, UTIME_OMIT}, {1'600'000'000, 250'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  EXPECT_EQ(ok("file_mtime", {{"path", p}}), 1'600'000'000'250u);
  Answer info = call("file_info", {{"path", p}});
  ASSERT_EQ(info.kind, Answer::Kind::Json);
  EXPECT_EQ(info.text.find("{\"size\":5,\"created\":"), 0u) << info.text;
  EXPECT_EQ(json::parse(info.text)["modified"], 1'600'000'000'250u);
  EXPECT_EQ(err("file_info", {{"path", dir / "missing"}}), kNoEntry);

  // A file modified before 1970 reports 0.
  struct timespec old[2] = {{0, UTIME_OMIT}, {-86400, 0}};
  if (::utimensat(AT_FDCWD, p.c_str(), old, 0) == 0) EXPECT_EQ(ok("file_mtime", {{"path", p}}), 0u);
}

TEST_F(FileCommands, CopyCreatesFoldersAndRefusesToEatItsSource) {
  const std::string src = dir / "a.md";
  spit(src, "original");
  EXPECT_TRUE(ok("copy_file", {{"from", src}, {"to", dir / "new/sub/x.md"}}).is_null());
  EXPECT_EQ(slurp(dir / "new/sub/x.md"), "original");
  spit(dir / "b.md", "longer old contents");
  ok("copy_file", {{"from", src}, {"to", dir / "b.md"}});
  EXPECT_EQ(slurp(dir / "b.md"), "original");

  fs::create_hard_link(src, dir / "hard.md");
  fs::create_symlink(src, dir / "soft.md");
  for (std::string to : {src, dir / "hard.md", dir / "soft.md", dir.path() + "/./a.md"}) {
    SCOPED_TRACE(to);
    EXPECT_EQ(err("copy_file", {{"from", src}, {"to", to}}), "Cannot copy " + src + " onto itself");
    EXPECT_EQ(slurp(src), "original");
  }
  fs::create_directory(dir / "folder");
  EXPECT_EQ(err("copy_file", {{"from", dir / "folder"}, {"to", dir / "f2"}}), os_error_text(EISDIR));
  EXPECT_EQ(err("copy_file", {{"from", dir / "missing"}, {"to", dir / "m2"}}), kNoEntry);
}

TEST_F(FileCommands, MoveFileWithinAndAcrossVolumes) {
  const std::string src = dir / "a.md";
  spit(src, "moving");
  ok("move_file", {{"from", src}, {"to", dir / "deep/er/a.md"}});
  EXPECT_FALSE(fs::exists(src));
  EXPECT_EQ(slurp(dir / "deep/er/a.md"), "moving");

  const std::string here = dir / "deep/er/a.md";
  fs::create_hard_link(here, dir / "twin.md");
  for (std::string to : {here, dir / "twin.md"}) {
    EXPECT_EQ(err("move_file", {{"from", here}, {"to", to}}), "Cannot move " + here + " onto itself");
    EXPECT_EQ(slurp(here), "moving");
  }

  // Another volume: copy and delete for a file, the copy's refusal for a folder.
  struct stat a, b;
  if (::stat("/dev/shm", &b) != 0 || ::stat(dir.path().c_str(), &a) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second volume";
  const std::string far = "/dev/shm/tolvane-move-" + std::to_string(::getpid());
  ok("move_file", {{"from", here}, {"to", far}});
  EXPECT_EQ(slurp(far), "moving");
  EXPECT_FALSE(fs::exists(here));
  fs::remove(far);
  fs::create_directory(dir / "folder");
  EXPECT_EQ(err("move_file", {{"from", dir / "folder"}, {"to", far}}), os_error_text(EISDIR));
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  fs::remove_all(far);
}

TEST_F(FileCommands, RenamePathRules) {
  spit(dir / "a.md", "a");
  spit(dir / "x.md", "x");
  EXPECT_EQ(err("rename_path", {{"from", dir / "a.md"}, {"to", dir / "x.md"}}), "\u201Cx.md\u201D already exists there.");
  EXPECT_EQ(err("rename_path", {{"from", dir / "missing"}, {"to", dir / "x.md"}}), "\u201Cx.md\u201D already exists there.");
  EXPECT_EQ(err("rename_path", {{"from", dir / "missing"}, {"to", dir / "nothing"}}), kNoEntry);
  EXPECT_EQ(slurp(dir / "a.md"), "a");
  EXPECT_EQ(slurp(dir / "x.md"), "x");

  EXPECT_TRUE(ok("rename_path", {{"from", dir / "a.md"}, {"to", dir / "b.md"}}).is_null());
  EXPECT_EQ(slurp(dir / "b.md"), "a");
  // Renaming onto itself is a rename of one file to its own name, not a clash.
  EXPECT_TRUE(ok("rename_path", {{"from", dir / "b.md"}, {"to", dir / "b.md"}}).is_null());
  EXPECT_EQ(slurp(dir / "b.md"), "a");
  // The folder of `to` is not created.
  EXPECT_EQ(err("rename_path", {{"from", dir / "b.md"}, {"to", dir / "no/c.md"}}), kNoEntry);
  EXPECT_EQ(slurp(dir / "b.md"), "a");
  // A folder the rename cannot move answers with the path as sent.
  fs::create_directory(dir / "folder");
  const std::string inside = dir / "folder/sub";
  EXPECT_EQ(err("rename_path", {{"from", dir / "folder"}, {"to", inside}}), "Could not move " + (dir / "folder"));
}

TEST_F(FileCommands, MakeDir) {
  EXPECT_TRUE(ok("make_dir", {{"path", dir / "a/b/c"}}).is_null());
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(ok("make_dir", {{"path", dir / "a/b"}}).is_null());
  spit(dir / "file", "");
  EXPECT_EQ(err("make_dir", {{"path", dir / "file"}}), os_error_text(EEXIST));
  EXPECT_EQ(err("make_dir", {{"path", dir / "file/sub"}}), os_error_text(ENOTDIR));
}

TEST_F(FileCommands, TrashUsesTheFreedesktopLayout) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(data_home, nullptr);
  const std::string p = dir / "gone soon.md";
  spit(p, "bye");
  EXPECT_TRUE(ok("trash_path", {{"path", p}}).is_null());
  EXPECT_FALSE(fs::exists(p));
  const fs::path trash = fs::path(data_home) / "Trash";
  EXPECT_EQ(slurp(trash / "files" / "gone soon.md"), "bye");
  std::string info = slurp(trash / "info" / "gone soon.md.trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
  EXPECT_NE(info.find("Path=" + dir.path() + "/gone%20soon.md\n"), std::string::npos) << info;
  EXPECT_NE(info.find("DeletionDate="), std::string::npos);

  for (std::string missing : {dir / "missing", std::string()})
    EXPECT_EQ(err("trash_path", {{"path", missing}}), "Could not move " + missing + " to the Trash");
}

}  // namespace
}  // namespace tolvane::commands

int main(int argc, char** argv) {
  // The Trash goes to a throw-away data folder on the same volume as the test
  // folders; GLib reads the variable once, so it is set before anything runs.
  std::string data = (std::filesystem::temp_directory_path() / "tolvane-data-XXXXXX").string();
  if (::mkdtemp(data.data())) ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return rc;
}
