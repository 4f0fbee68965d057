/*
 * Tests which files may be served, how asset URLs are taken apart and how byte ranges are read.
 * The Scope fixture builds a real folder tree for each of its tests, since links, pipes and
 * folders have to exist on disk to be told apart. The URL and range tests work on text alone,
 * mostly from tables of cases.
 */
#include "lib/local_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tolvane::local_files {
namespace {

namespace fs = std::filesystem;

class Scope : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tolvane-scope-XXXXXX";
    // mkdtemp writes the generated name over the X's, so the template must be a writable array and
    // not a string literal.
    base = mkdtemp(tmpl);
    home = base / "home";
    outside = base / "outside";
    fs::create_directories(home / "doc");
    fs::create_directories(outside);
    std::ofstream(home / "doc" / "a.png") << "png";
    std::ofstream(home / ".hidden.png") << "png";
    std::ofstream(outside / "secret.txt") << "secret";
    // This link and the folder link below lie under home by name but lead outside it, so comparing
    // path text alone would let them through.
    fs::create_symlink(outside / "secret.txt", home / "doc" / "link.png");
    fs::create_directory_symlink(outside, home / "door");
    mkfifo((home / "fifo").c_str(), 0600);
    // `outside` is a sibling of home and belongs to no root.
    roots = {home.string()};
  }
  void TearDown() override { fs::remove_all(base); }
  // check() returns a variant; its string alternative means the file is allowed and holds the
  // resolved path.
  bool allowed(const std::string& p) { return std::holds_alternative<std::string>(check(p, roots)); }

  fs::path base, home, outside;
  std::vector<std::string> roots;
};

TEST_F(Scope, AllowsRegularFilesBelowARoot) {
  EXPECT_TRUE(allowed((home / "doc" / "a.png").string()));
  EXPECT_TRUE(allowed((home / ".hidden.png").string()));
  // Compared with the canonical path, so the test also holds where the temporary folder is reached
  // through a symlink.
  EXPECT_EQ(std::get<std::string>(check((home / "doc" / "a.png").string(), roots)),
            fs::canonical(home / "doc" / "a.png").string());
}

TEST_F(Scope, RefusesHostilePathsOnTheRealPath) {
  // The "/./" case names an allowed file and is refused for its written form. The case with a NUL
  // keeps its "x" in the std::string, while a C call would stop early and see the allowed a.png.
  const std::string h = home.string();
  const std::string cases[] = {
      h + "/doc/link.png",             // symlink leading outside
      h + "/door/secret.txt",          // folder link leading outside
      h + "/doc/../../outside/secret.txt",
      h + "/./doc/a.png",
      h + "/doc/a.png" + std::string(1, '\0') + "x",
      "doc/a.png",                     // relative
      h,                               // the root itself and folders
      h + "/doc",
      h + "/fifo",                     // not a regular file
      h + "/missing.png",
      "/etc/passwd",
  };
  for (const std::string& p : cases) EXPECT_FALSE(allowed(p)) << p;
}

TEST(ScopeRoots, IgnoreAHomeOfSlash) {
  // A home of "/" would put the whole file system in scope, so it is left out of the defaults.
  auto roots = default_roots("/");
  EXPECT_EQ(roots, (std::vector<std::string>{"/tmp", "/media", "/run/media", "/mnt"}));
  EXPECT_EQ(default_roots("/home/u").front(), "/home/u");
  // Even when given directly, "/" does not act as a root.
  EXPECT_FALSE(std::holds_alternative<std::string>(check("/etc/hostname", {"/"})));
}

TEST(AssetUrl, DecodesTheOneComponentForm) {
  // The whole path is one URL component, so its slashes arrive as %2F. In the next case the query
  // and fragment are cut off and do not become part of the file name.
  EXPECT_EQ(path_of_url("tolvane-asset://localhost/%2Fhome%2Fu%2Fa%20b.png"), "/home/u/a b.png");
  EXPECT_EQ(path_of_url("tolvane-asset://localhost/%2Ftmp%2Fx.png?v=1#f"), "/tmp/x.png");
  EXPECT_FALSE(path_of_url("tolvane://localhost/%2Ftmp%2Fx.png"));
  EXPECT_FALSE(path_of_url("https://example.com/x.png"));
  // The parameter name must be exactly `t`, wherever it stands in the query; `tt` does not count,
  // nor does text after "#".
  struct Case { const char* url; const char* token; } cases[] = {
      {"tolvane-asset://localhost/%2Fa.png?t=k1", "k1"},
      {"tolvane-asset://localhost/%2Fa.png?v=1&t=k2#f", "k2"},
      {"tolvane-asset://localhost/%2Fa.png?tt=k3", ""},
      {"tolvane-asset://localhost/%2Fa.png#t=k4", ""},
      {"tolvane-asset://localhost/%2Fa.png", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(token_of_url(c.url), c.token) << c.url;
}

TEST(Ranges, ParseAndClamp) {
  // A header that cannot be used counts as not present and stays satisfiable. Of 100 bytes,
  // "bytes=-10" means the last ten, 90 to 99, and "bytes=90-500" is cut to 99. "bytes=100-" starts
  // past the last byte, so it is present but unsatisfiable.
  struct Case { const char* header; std::uint64_t size; bool present, satisfiable; std::uint64_t first, last; };
  const Case cases[] = {
      {"", 100, false, true, 0, 0},
      {"bytes=0-9", 100, true, true, 0, 9},
      {"bytes=90-", 100, true, true, 90, 99},
      {"bytes=90-500", 100, true, true, 90, 99},
      {"bytes=-10", 100, true, true, 90, 99},
      {"bytes=-500", 100, true, true, 0, 99},
      {"bytes=100-", 100, true, false, 0, 0},
      {"bytes=5-2", 100, false, true, 0, 0},
      {"bytes=0-1,5-6", 100, false, true, 0, 0},
      {"items=0-1", 100, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    auto r = parse_range(c.header, c.size);
    EXPECT_EQ(r.present, c.present) << c.header;
    EXPECT_EQ(r.satisfiable, c.satisfiable) << c.header;
    // The bounds are compared just where a usable range exists; the zeros in the other rows are
    // fillers.
    if (c.present && c.satisfiable) {
      EXPECT_EQ(r.range.first, c.first) << c.header;
      EXPECT_EQ(r.range.last, c.last) << c.header;
    }
  }
}

}  // namespace
}  // namespace tolvane::local_files
