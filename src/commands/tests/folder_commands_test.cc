/*
 * Runs the list_dir and walk_dir commands on real files in a temporary folder and checks the JSON
 * or the error text that comes back. A fixture registers the commands on its harness, and its
 * helpers check which kind of answer came before they hand it to the test. Expected orders are
 * read from the system in a separate pass, because the order of a folder belongs to the file
 * system and cannot be written down in advance. The permission test calls the folder functions
 * directly instead, since they have to run in a forked child that has given up root.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "commands/folder_commands.h"
#include "lib/path_text.h"
#include "commands/folder_ops.h"
#include "commands/os_error.h"
#include "test_support.h"

namespace tolvane::commands {
namespace {

using nlohmann::json;
using testing::Harness;
using testing::spit;
using testing::TempDir;
namespace fs = std::filesystem;

// Names of a folder in the order the system returns them.
std::vector<std::string> raw_order(const std::string& path) {
  // A folder that cannot be opened gives an empty list, the same as an empty folder. The order is
  // comparable with a command's answer only while nothing is added or removed between the two
  // reads.
  std::vector<std::string> out;
  DIR* d = ::opendir(path.c_str());
  if (!d) return out;
  while (auto* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") out.push_back(n);
  }
  ::closedir(d);
  return out;
}

// Sets access and modification time alike, from milliseconds since the epoch. With `follow` false
// a symbolic link gets the times itself and its target keeps its own.
void set_times(const std::string& path, std::uint64_t ms, bool follow = true) {
  struct timespec t[2];
  t[0].tv_sec = t[1].tv_sec = static_cast<time_t>(ms / 1000);
  // The extra 456'789 ns lie below one millisecond, so the tests also see how the rest is dropped:
  // 1'700'000'000'123 becomes 1'700'000'000 s and 123'456'789 ns, which must be reported as ...123
  // again.
  t[0].tv_nsec = t[1].tv_nsec = static_cast<long>(ms % 1000) * 1'000'000 + 456'789;
  // A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), t, follow ? 0 : AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::vector<std::string> names_of(const json& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e["name"]);
  return out;
}

// For checks where the system's order does not matter. Duplicates stay in, so an entry listed
// twice still fails the comparison.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Runs `work` as an ordinary user when the tests run as root, where folder
// permissions would not apply; the answer comes back as text.
std::string as_unprivileged(const std::function<std::string()>& work) {
  // Permission bits already apply to an ordinary user, so no child is needed.
  if (::geteuid() != 0) return work();
  int p[2];
  if (::pipe(p) != 0) return "<no pipe>";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    // The group goes first: once the user id is changed, the process has no right left to change
    // its group. The child leaves through _exit, so it does not unwind the test's stack or run
    // exit handlers it inherited.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    std::string out = work();
    ssize_t n = ::write(p[1], out.data(), out.size());
    ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 3);
  }
  ::close(p[1]);
  // Reading to the end comes before waiting, so a child with more text than the pipe holds cannot
  // block for good. The end is seen because the parent has closed its own writing side.
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(p[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that could not change its user or write its whole answer yields this marker, which
  // matches no expected value.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child failed>";
  return out;
}

class FolderCommands : public ::testing::Test {
 protected:
  void SetUp() override { register_folder_commands(h.dispatcher); }
  // Returns null after recording a failure, because an ASSERT cannot be used in a function that
  // returns a value; the test then goes on with the null.
  json ok(std::string_view name, const json& args) {
    Answer a = h.call(name, args);
    EXPECT_EQ(a.kind, Answer::Kind::Json) << name << ": " << a.text;
    return a.kind == Answer::Kind::Json ? json::parse(a.text) : json();
  }
  // The text is returned whatever the kind, so a wrong answer shows up in the caller's comparison
  // as well.
  std::string err(std::string_view name, const json& args) {
    Answer a = h.call(name, args);
    EXPECT_EQ(a.kind, Answer::Kind::Error) << name << " answered " << a.text;
    return a.text;
  }
  json walk(const std::string& path, bool hidden, std::vector<std::string> extensions) {
    return ok("walk_dir", {{"path", path}, {"hidden", hidden}, {"extensions", extensions}});
  }
  // Creates the files (and their folders) below the temporary folder.
  void files(std::initializer_list<std::string> rel) {
    // Creating a folder that exists already is no error, so several names may share a parent.
    for (const auto& r : rel) {
      fs::create_directories(fs::path(dir / r).parent_path());
      spit(dir / r, "x");
    }
  }
  // Members are destroyed in reverse order, so the harness goes before the temporary folder.
  TempDir dir;
  Harness h;
};

TEST_F(FolderCommands, ListGivesEveryFieldInOrderAndTheSystemsOrder) {
  files({"b.md", "a.md", "c.txt", "sub/inner.md"});
  set_times(dir / "a.md", 1'700'000'000'123);
  // Change the status (not the birth) time after creation.
  ::usleep(20'000);
  ::chmod((dir / "a.md").c_str(), 0600);

  Answer a = h.call("list_dir", json{{"path", dir.path()}, {"hidden", false}});
  ASSERT_EQ(a.kind, Answer::Kind::Json) << a.text;
  // The plain json type sorts its keys; the ordered one keeps them as they stand in the text,
  // which the key check below relies on.
  auto list = nlohmann::ordered_json::parse(a.text);
  EXPECT_EQ(names_of(json::parse(a.text)), raw_order(dir.path()));  // unsorted: as the system gives them

  for (const auto& e : list) {
    std::vector<std::string> keys;
    for (const auto& [k, _] : e.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "path", "dir", "mtime", "ctime"}));
    EXPECT_EQ(e["path"], dir.path() + "/" + e["name"].get<std::string>());
    EXPECT_EQ(e["dir"], e["name"] == "sub");
  }
  auto entry = *std::find_if(list.begin(), list.end(), [](const auto& e) { return e["name"] == "a.md"; });
  EXPECT_EQ(entry["mtime"], 1'700'000'000'123u);
  struct statx sx;
  ASSERT_EQ(::statx(AT_FDCWD, (dir / "a.md").c_str(), 0, STATX_BTIME | STATX_CTIME, &sx), 0);
  // Not every file system records a birth time. The mask tells whether this one did, and without
  // it the command must answer 0.
  if (sx.stx_mask & STATX_BTIME) {
    std::uint64_t birth = sx.stx_btime.tv_sec * 1000ull + sx.stx_btime.tv_nsec / 1'000'000;
    std::uint64_t change = sx.stx_ctime.tv_sec * 1000ull + sx.stx_ctime.tv_nsec / 1'000'000;
    // Were both times equal, the next check could not tell which one the command reports. The
    // pause and the chmod above push the change time at least 20 ms past the birth time.
    ASSERT_NE(birth, change);
    EXPECT_EQ(entry["ctime"], birth);
  } else {
    EXPECT_EQ(entry["ctime"], 0);
  }

  // A folder path that already ends in "/" gets no second one.
  for (const auto& e : ok("list_dir", {{"path", dir.path() + "/"}, {"hidden", false}}))
    EXPECT_EQ(e["path"], dir.path() + "/" + e["name"].get<std::string>());
}

// A leading dot is what hides an entry here. node_modules stays in both lists, although the walk
// leaves it out.
TEST_F(FolderCommands, ListHiddenEntriesOnlyWhenAsked) {
  files({".DS_Store", ".git/config", "node_modules/x.js", "a.md"});
  EXPECT_EQ(sorted(names_of(ok("list_dir", {{"path", dir.path()}, {"hidden", false}}))),
            (std::vector<std::string>{"a.md", "node_modules"}));
  EXPECT_EQ(sorted(names_of(ok("list_dir", {{"path", dir.path()}, {"hidden", true}}))),
            (std::vector<std::string>{".DS_Store", ".git", "a.md", "node_modules"}));
}

TEST_F(FolderCommands, SymbolicLinksAreNeverFoldersAndCarryTheirOwnTimes) {
  files({"real/doc.md"});
  fs::create_directory_symlink(dir / "real", dir / "link");
  fs::create_symlink(dir / "missing", dir / "dangling");
  // The two times differ so that the link's answer shows whose time was read. The link needs
  // follow=false, or the second call would overwrite the time of `real`.
  set_times(dir / "real", 1'600'000'000'000);
  set_times(dir / "link", 1'500'000'000'000, /*follow=*/false);

  json list = ok("list_dir", {{"path", dir.path()}, {"hidden", false}});
  std::map<std::string, json> by_name;
  for (const auto& e : list) by_name[e["name"]] = e;
  // Checked before the lookups, since asking the map for an absent name would quietly add a null
  // entry.
  ASSERT_EQ(by_name.size(), 3u);
  EXPECT_TRUE(by_name["real"]["dir"]);
  EXPECT_FALSE(by_name["link"]["dir"]);
  EXPECT_EQ(by_name["link"]["mtime"], 1'500'000'000'000u);  // the link's, not the folder's
  EXPECT_FALSE(by_name["dangling"]["dir"]);

  // A link given as the folder itself is followed.
  json through = ok("list_dir", {{"path", dir / "link"}, {"hidden", false}});
  ASSERT_EQ(through.size(), 1u);
  // The path is built on the folder as it was given: link/doc.md, not real/doc.md.
  EXPECT_EQ(through[0]["path"], dir / "link/doc.md");
}

// The same two paths, one missing and one a plain file, go to both commands: the listing answers
// the system's error, the walk an empty array.
TEST_F(FolderCommands, MissingFolderFailsToListAndWalksEmpty) {
  const std::string missing = dir / "nope";
  EXPECT_EQ(err("list_dir", {{"path", missing}, {"hidden", false}}), os_error_text(ENOENT));
  EXPECT_EQ(walk(missing, false, {}), json::array());
  spit(dir / "file.md", "x");
  EXPECT_EQ(err("list_dir", {{"path", dir / "file.md"}, {"hidden", false}}), os_error_text(ENOTDIR));
  EXPECT_EQ(walk(dir / "file.md", false, {}), json::array());
}

TEST_F(FolderCommands, UnreadableFoldersFailToListAndAreSkippedByTheWalk) {
  // The modes set next open the root and `open` to the unprivileged user, so that `locked` with
  // mode 0000 is the one folder it cannot read.
  files({"top.md", "locked/secret.md", "open/ok.md"});
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir / "open").c_str(), 0755);
  ::chmod((dir / "locked").c_str(), 0000);

  std::string listed = as_unprivileged([&] {
    std::vector<folders::DirEntry> entries;
    std::string error;
    // Only text comes back from the child, so success needs a marker that cannot be mistaken for
    // an error text.
    return folders::list_folder(dir / "locked", false, entries, error) ? std::string("<listed>") : error;
  });
  EXPECT_EQ(listed, os_error_text(EACCES));

  std::string walked = as_unprivileged([&] {
    std::string names;
    // Each name ends in ";", the last one too, so the loop below finds them all: "top.md;ok.md;"
    // is cut at 6 and 12. A failure marker holds no ";" and gives an empty list, which fails the
    // comparison.
    for (const auto& e : folders::walk_tree(dir.path(), false, {})) names += e.name + ";";
    return names;
  });
  std::vector<std::string> got;
  for (std::size_t at = 0, semi; (semi = walked.find(';', at)) != std::string::npos; at = semi + 1)
    got.push_back(walked.substr(at, semi - at));
  EXPECT_EQ(sorted(got), (std::vector<std::string>{"ok.md", "top.md"})) << walked;
}

TEST_F(FolderCommands, WalkSkipsHeavyFoldersAtEveryDepthAndListsNoFolders) {
  files({"a.md", "node_modules/pkg/readme.md", ".git/HEAD", ".Trash/old.md", "deep/er/node_modules/x.md",
         "deep/er/.git/y.md", "deep/er/keep.md", ".hidden/h.md", "deep/.dot.md"});
  // Asking for hidden entries adds .dot.md and the contents of .hidden, but .git, .Trash and
  // node_modules stay closed in both rounds, at the root as well as below deep/er.
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden);
    json list = walk(dir.path(), hidden, {});
    for (const auto& e : list) EXPECT_FALSE(e["dir"]);
    std::vector<std::string> want{"a.md", "keep.md"};
    if (hidden) want = {".dot.md", "a.md", "h.md", "keep.md"};
    EXPECT_EQ(sorted(names_of(list)), want);
  }
  json list = walk(dir.path(), false, {});
  auto keep = *std::find_if(list.begin(), list.end(), [](const auto& e) { return e["name"] == "keep.md"; });
  EXPECT_EQ(keep["path"], dir / "deep/er/keep.md");
}

TEST_F(FolderCommands, WalkFiltersByExtensionWithoutTheDotIgnoringCase) {
  // The extension is what follows the last dot, and a lone leading dot does not start one:
  // archive.md.bak has "bak", ..md has "md", while .md and README have none.
  files({"README.MD", "notes.Md", "README", "archive.md.bak", ".md", "..md", "plain.markdown", "n.\xFF",
         "bad\xFF.md"});
  // A name that is not UTF-8 reaches the page in the form it sends back.
  const std::string bad = path_text::to_page("bad\xFF.md");
  struct Case {
    std::vector<std::string> extensions;
    std::vector<std::string> names;
  } cases[] = {
      {{"md"}, {"..md", "README.MD", bad, "notes.Md"}},
      {{"MD", "markdown"}, {"..md", "README.MD", bad, "notes.Md", "plain.markdown"}},
      {{".md"}, {}},
      {{"bak"}, {"archive.md.bak"}},
  };
  // Hidden entries are asked for, so that .md is missing because of the filter and not because of
  // its dot. The expected names stand in byte order, capitals before small letters, to match the
  // sorted answer.
  for (const auto& c : cases) {
    SCOPED_TRACE(json(c.extensions).dump());
    EXPECT_EQ(sorted(names_of(walk(dir.path(), true, c.extensions))), c.names);
  }
  // No filter keeps every file, names that are not UTF-8 included.
  EXPECT_EQ(walk(dir.path(), true, {}).size(), 9u);
}

TEST_F(FolderCommands, WalkOrderIsFilesFirstThenSubfoldersLastMetFirst) {
  files({"a.md", "b.md", "x/x1.md", "x/deep/x2.md", "y/y1.md"});
  // Expected order from the system's own order of each folder.
  std::function<void(const std::string&, std::vector<std::string>&)> expect = [&](const std::string& folder,
                                                                                  std::vector<std::string>& out) {
    // Files go out at once and subfolders wait until the folder is done, then are entered from the
    // last met to the first. If the system gives x, a.md, y, b.md, the result is a.md, b.md,
    // y1.md, x1.md, x2.md.
    std::vector<std::string> subs;
    for (const auto& n : raw_order(folder)) {
      if (fs::is_directory(folder + "/" + n)) {
        subs.push_back(n);
      } else {
        out.push_back(n);
      }
    }
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) expect(folder + "/" + *it, out);
  };
  std::vector<std::string> want;
  expect(dir.path(), want);
  // All files here end in .md, so the filter drops nothing, and no two share a name, so comparing
  // names is enough to fix the order.
  EXPECT_EQ(names_of(walk(dir.path(), false, {"md"})), want);
}

TEST_F(FolderCommands, WalkListsLinksAsFilesAndNeverEntersThem) {
  files({"tree/doc.md", "tree/sub/inner.md", "elsewhere/far.md"});
  // A walk that entered this link would come back to `tree` again and again. The second link would
  // show far.md if it were followed.
  fs::create_directory_symlink(dir / "tree", dir / "tree/sub/loop");            // back up the tree
  fs::create_directory_symlink(dir / "elsewhere", dir / "tree/away.md");        // a link that passes the filter
  json all = walk(dir / "tree", false, {});
  EXPECT_EQ(sorted(names_of(all)), (std::vector<std::string>{"away.md", "doc.md", "inner.md", "loop"}));
  for (const auto& e : all) EXPECT_FALSE(e["dir"]);
  EXPECT_EQ(sorted(names_of(walk(dir / "tree", false, {"md"}))),
            (std::vector<std::string>{"away.md", "doc.md", "inner.md"}));
}

TEST_F(FolderCommands, WalkStopsAtFiveThousandEntries) {
  // Three folders of 2000 files make 6000, more than the limit, so the walk has to stop partway.
  for (int f = 0; f < 3; ++f) {
    fs::create_directory(dir / ("f" + std::to_string(f)));
    for (int i = 0; i < 2000; ++i) spit(dir / ("f" + std::to_string(f) + "/n" + std::to_string(i) + ".md"), "");
  }
  json list = walk(dir.path(), false, {"md"});
  EXPECT_EQ(list.size(), folders::kWalkLimit);
  // The same file names occur in each of the three folders, so repeats are looked for by path: as
  // many different paths as entries means none was listed twice.
  std::set<std::string> paths;
  for (const auto& e : list) paths.insert(e["path"]);
  EXPECT_EQ(paths.size(), folders::kWalkLimit);
}

TEST_F(FolderCommands, ArgumentsAreDecodedInOrderAndRefused) {
  EXPECT_EQ(err("list_dir", {{"path", dir.path()}, {"hidden", "false"}}),
            "invalid args `hidden` for command `list_dir`: invalid type: string \"false\", expected a boolean");
  // All three keys are missing here, yet the answer names `path`: decoding stops at the first
  // argument that fails.
  EXPECT_EQ(err("walk_dir", json::object()),
            "invalid args `path` for command `walk_dir`: command walk_dir missing required key path");
  EXPECT_EQ(err("walk_dir", {{"path", dir.path()}, {"hidden", true}}),
            "invalid args `extensions` for command `walk_dir`: command walk_dir missing required key extensions");
  // One wrong element refuses the whole list; "md" before it is not used on its own.
  EXPECT_EQ(err("walk_dir", {{"path", dir.path()}, {"hidden", true}, {"extensions", {"md", 1}}}),
            "invalid args `extensions` for command `walk_dir`: invalid type: integer `1`, expected a string");
  // Extra keys are ignored.
  EXPECT_EQ(ok("list_dir", {{"path", dir.path()}, {"hidden", true}, {"sort", "name"}}), json::array());
}

}  // namespace
}  // namespace tolvane::commands
