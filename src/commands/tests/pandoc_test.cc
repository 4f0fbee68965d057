/*
 * Checks how pandoc is found, how it is run as a child process, and what the import, export and
 * version commands answer. Some tests drive an installed pandoc and skip themselves when there is
 * none; others put a shell script in its place, which can record its arguments and input or fail
 * in a chosen way. The command tests share a fixture with a temporary folder and a harness, and
 * each must register the commands with the setup it wants before it calls one. The last group goes
 * below the commands, to the code that feeds, times and reaps the child.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "commands/child_process.h"
#include "commands/pandoc.h"
#include "commands/pandoc_commands.h"
#include "test_support.h"

namespace tolvane::commands {
namespace {

using nlohmann::json;
using testing::Harness;
using testing::slurp;
using testing::spit;
using testing::TempDir;
namespace fs = std::filesystem;

// Looks in the environment's own search places, so the tests that ask this depend on the machine
// they run on.
bool have_real_pandoc() { return pandoc::find_pandoc(pandoc::Search::from_environment()).has_value(); }

// A search that looks only in `folder`.
pandoc::Setup only_in(const std::string& folder) {
  pandoc::Setup s;
  // Assigned, not appended, so this folder is the one entry of the fixed list.
  s.search.fixed = {folder};
  return s;
}

// A stand-in "pandoc" in `folder`: a shell script with the given body.
void stand_in(const std::string& folder, const std::string& body) {
  fs::create_directories(folder);
  spit(folder + "/pandoc", "#!/bin/sh\n" + body + "\n");
  ::chmod((folder + "/pandoc").c_str(), 0755);
}

// Holds the process's working folder for one test and puts it back.
class InFolder {
 public:
  // The old folder is read in the initialiser, before the body changes it. The working folder
  // belongs to the whole process, so relative paths and child processes started meanwhile use it
  // too. Declare this after the temporary folder it enters, so that it leaves before that folder
  // is destroyed.
  explicit InFolder(const std::string& path) : old_(fs::current_path()) { fs::current_path(path); }
  ~InFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// True when the test process has no child left to reap.
bool no_children_left() {
  int status;
  // waitpid gives 0 while a child is still running and a process id when it has just collected a
  // dead one. Only -1 with ECHILD means that nothing was left behind.
  return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

TEST(PandocSearch, FollowsTheFixedOrderAndTakesOnlyRegularFiles) {
  TempDir t;
  const std::string path_dir = t / "path", fixed = t / "usr-local-bin", home = t / "home";
  fs::create_directories(path_dir + "/pandoc");  // a folder of that name never counts
  stand_in(fixed, "true");
  stand_in(home + "/.cabal/bin", "true");
  stand_in(t / "cwd", "true");

  pandoc::Search s;
  s.path_var = path_dir;
  s.fixed = {t / "empty", fixed};
  s.home = home;
  // The search path holds just the folder named pandoc and t/empty does not exist, so the second
  // fixed place wins, ahead of the home folder.
  EXPECT_EQ(pandoc::find_pandoc(s), fixed + "/pandoc");

  s.fixed = {t / "empty"};  // only the home folder's .cabal/bin is left
  EXPECT_EQ(pandoc::find_pandoc(s), home + "/.cabal/bin/pandoc");
  stand_in(home + "/.local/bin", "true");
  EXPECT_EQ(pandoc::find_pandoc(s), home + "/.local/bin/pandoc");  // .local/bin comes first
  // A missing folder and one whose "pandoc" is a folder are passed over, and the search goes on to
  // the third entry.
  s.path_var = "/nowhere:" + path_dir + ":" + (t / "second");
  stand_in(t / "second", "true");
  EXPECT_EQ(pandoc::find_pandoc(s), t / "second/pandoc");  // the search path comes before all others

  // Empty and relative entries would name whatever folder the host runs in.
  InFolder here(t / "cwd");
  s = pandoc::Search{};
  s.fixed = {};
  // The working folder holds a runnable pandoc, so "", ".", "../cwd" and the two empty halves of
  // ":" would find it if such entries were followed.
  for (const char* p : {"", ":", ".", "cwd", "../cwd"}) {
    s.path_var = p;
    EXPECT_EQ(pandoc::find_pandoc(s), std::nullopt) << p;
  }
  // With no search path, no fixed places and an empty home there is nowhere left to look.
  s.path_var = std::nullopt;
  s.home = "";
  EXPECT_EQ(pandoc::find_pandoc(s), std::nullopt);
}

TEST(PandocNames, FormatNamesAndFileArguments) {
  // A format is a name followed by any number of extensions, each a "+" or "-" with a name after
  // it. That is why "gfm+" and "gfm--x" fail, and why slashes, dots, spaces and line ends are
  // refused.
  for (const char* good : {"gfm", "markdown_strict", "markdown+smart-raw_html", "docx", "html5", "commonmark_x"})
    EXPECT_TRUE(pandoc::is_format_name(good)) << good;
  for (const char* bad : {"", "-", "--lua-filter=x.lua", "./reader.lua", "/tmp/w.lua", "x.lua", "gfm+", "+gfm",
                          "gfm--x", "a b", "gfm\n"})
    EXPECT_FALSE(pandoc::is_format_name(bad)) << bad;
  // An absolute path cannot be taken for an option or an address and stays as it is. Anything else
  // gets "./" in front, which takes away a leading "-" or "https:" and still names the same file.
  EXPECT_EQ(pandoc::file_argument("/abs/-x.md"), "/abs/-x.md");
  EXPECT_EQ(pandoc::file_argument("-o"), "./-o");
  EXPECT_EQ(pandoc::file_argument("https://example.com/x"), "./https://example.com/x");
  EXPECT_EQ(pandoc::file_argument("notes/a.docx"), "./notes/a.docx");
}

class PandocCommands : public ::testing::Test {
 protected:
  void use(std::function<pandoc::Setup()> setup) { register_pandoc_commands(h.dispatcher, std::move(setup)); }
  Answer call(std::string_view name, const json& args) { return h.call(name, args); }
  // A failed call returns null, which is also the answer of a successful export. The kind check in
  // here is what tells the two apart, so a comparison with nullptr alone would not.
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
  TempDir dir;
  Harness h;
};

TEST_F(PandocCommands, RealPandocVersionAndWordRoundTrip) {
  if (!have_real_pandoc()) GTEST_SKIP() << "pandoc is not installed";
  register_pandoc_commands(h.dispatcher);
  json version = ok("pandoc_version", json::object());
  ASSERT_TRUE(version.is_string());
  // rfind with start 0 can match at the very beginning only, so this tests for a prefix.
  EXPECT_EQ(version.get<std::string>().rfind("pandoc ", 0), 0u) << version;
  EXPECT_EQ(version.get<std::string>().find('\n'), std::string::npos);

  const std::string docx = dir / "plan.docx";
  // An export answers null, and its result is the file at `path`.
  EXPECT_EQ(ok("pandoc_export", {{"text", "# Plan\n\nShip **on time** — café.\n"},
                                 {"from", "markdown"},
                                 {"to", "docx"},
                                 {"path", docx},
                                 {"cwd", nullptr}}),
            nullptr);
  ASSERT_TRUE(fs::exists(docx));
  EXPECT_EQ(slurp(docx).substr(0, 2), "PK");  // a zip container
  json back = ok("pandoc_import", {{"path", docx}, {"from", "docx"}});
  ASSERT_TRUE(back.is_string());
  // The text comes back unchanged, the accent and the long dash included, so both ways handle it
  // as UTF-8.
  EXPECT_EQ(back.get<std::string>(), "# Plan\n\nShip **on time** — café.\n");

  // A format pandoc does not read: its own message, trimmed.
  spit(dir / "a.md", "x");
  EXPECT_EQ(err("pandoc_import", {{"path", dir / "a.md"}, {"from", "nosuchformat"}}),
            "Unknown input format nosuchformat");
}

TEST_F(PandocCommands, HostileNamesAreFilesNeverOptionsOrAddresses) {
  if (!have_real_pandoc()) GTEST_SKIP() << "pandoc is not installed";
  register_pandoc_commands(h.dispatcher);
  // The names below are relative, so the process has to stand in the temporary folder for them to
  // reach the files made there.
  InFolder here(dir.path());
  // Passed on as it is, this name would make pandoc print its version; the answer must be the
  // content of the file.
  spit(dir / "--version", "# Not a version\n");
  EXPECT_EQ(ok("pandoc_import", {{"path", "--version"}, {"from", "markdown"}}), "# Not a version\n");

  // "-" as the output would be standard output; it must be a file of that name.
  EXPECT_EQ(ok("pandoc_export", {{"text", "hello"}, {"from", "markdown"}, {"to", "html"}, {"path", "-"}}), nullptr);
  EXPECT_NE(slurp(dir / "-").find("<p>hello</p>"), std::string::npos);
  EXPECT_EQ(ok("pandoc_export",
               {{"text", "hi"}, {"from", "markdown"}, {"to", "plain"}, {"path", "--lua-filter=evil.lua"}}),
            nullptr);
  // The file holds the converted text, so the name was used for output and not read as a filter
  // option.
  EXPECT_EQ(slurp(dir / "--lua-filter=evil.lua"), "hi\n");

  // An address is read as a (missing) file name, never fetched.
  std::string e = err("pandoc_import", {{"path", "http://127.0.0.1:9/x"}, {"from", "html"}});
  // The wording tells the two cases apart: a missing file "does not exist", while a failed
  // download would say that it could not fetch.
  EXPECT_NE(e.find("does not exist"), std::string::npos) << e;
  EXPECT_EQ(e.find("Could not fetch"), std::string::npos) << e;

  // A script path as a format would run the script.
  spit(dir / "reader.lua", "os.execute('touch ran')");
  // The script is really there, so the refusal comes from its name and not from a missing file.
  EXPECT_EQ(err("pandoc_import", {{"path", "--version"}, {"from", "./reader.lua"}}),
            "Not a pandoc format name: ./reader.lua");
  EXPECT_EQ(err("pandoc_export", {{"text", "x"}, {"from", "markdown"}, {"to", "reader.lua"}, {"path", "o"}}),
            "Not a pandoc format name: reader.lua");
  // The script would have created this file in the working folder. Its absence shows that neither
  // call ran it.
  EXPECT_FALSE(fs::exists(dir / "ran"));
}

TEST_F(PandocCommands, ADocumentNeverPullsOtherFilesIntoTheResult) {
  if (!have_real_pandoc()) GTEST_SKIP() << "pandoc is not installed";
  register_pandoc_commands(h.dispatcher);
  const std::string secret = "PRIVATE-KEY-0d1e2f3a4b5c";
  spit(dir / "id_rsa", secret);
  spit(dir / "id.png", secret);
  const std::string docx = dir / "out.docx";
  // One picture is named by its absolute path and one relative to `cwd`, and both files exist, so
  // either could be embedded if it were read.
  const std::string text = "# Notes\n\n![a](" + (dir / "id_rsa") + ")\n\n![b](id.png)\n";
  EXPECT_EQ(ok("pandoc_export", {{"text", text}, {"from", "markdown"}, {"to", "docx"}, {"path", docx}, {"cwd", dir.path()}}),
            nullptr);
  // Looking for the secret itself would prove little, as the parts of a .docx are normally
  // compressed. The names of the parts are readable, so the check looks for those.
  ASSERT_TRUE(fs::exists(docx));
  // Names of the package's parts are stored as they are: no media part at all.
  EXPECT_EQ(slurp(docx).find("word/media/"), std::string::npos);
}

// Formats that only name their pictures keep the reference (pandoc reads no
// file in its sandbox); formats that would embed them say what they left out.
TEST_F(PandocCommands, ReferringFormatsKeepImagesAndEmbeddingFormatsSayWhatTheyLeftOut) {
  if (!have_real_pandoc()) GTEST_SKIP() << "pandoc is not installed";
  register_pandoc_commands(h.dispatcher);
  const std::string secret = "PRIVATE-KEY-77aa";
  // Not a real picture: the text is a marker that would show up in the output if the file's
  // content were copied.
  spit(dir / "pic.png", secret);
  const std::string text = "# Notes\n\n![A chart](pic.png)\n";
  struct Case { const char* to; const char* file; const char* reference; };
  const Case cases[] = {
      {"html", "o.html", "src=\"pic.png\""},
      {"latex", "o.tex", "\\includegraphics"},
      {"rst", "o.rst", ":: pic.png"},
      {"mediawiki", "o.wiki", "[[File:pic.png"},
      {"textile", "o.textile", "!pic.png"},
      {"markdown", "o.md", "![A chart](pic.png)"},
      {"gfm", "o.gfm.md", "![A chart](pic.png)"},
  };
  // Each format is checked from both sides: the reference must be in its own notation, and the
  // content of the file must not be there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    EXPECT_TRUE(pandoc::refers_to_images(c.to));
    EXPECT_EQ(ok("pandoc_export", {{"text", text}, {"from", "markdown"}, {"to", c.to}, {"path", dir / c.file},
                                   {"cwd", dir.path()}}),
              nullptr);
    std::string out = slurp(dir / c.file);
    EXPECT_NE(out.find(c.reference), std::string::npos) << out;
    EXPECT_EQ(out.find(secret), std::string::npos);
  }
  // An extension after the name must not change the group: html5+smart still counts as a format
  // that refers to its pictures.
  EXPECT_EQ(ok("pandoc_export", {{"text", text}, {"from", "markdown"}, {"to", "html5+smart"}, {"path", dir / "s.html"},
                                 {"cwd", dir.path()}}),
            nullptr);
  EXPECT_NE(slurp(dir / "s.html").find("src=\"pic.png\""), std::string::npos);

  // Word, OpenDocument and plain text would embed or cannot show it: the
  // description stays with a note of the picture left out.
  EXPECT_FALSE(pandoc::refers_to_images("docx"));
  EXPECT_EQ(ok("pandoc_export", {{"text", text}, {"from", "markdown"}, {"to", "plain"}, {"path", dir / "o.txt"},
                                 {"cwd", dir.path()}}),
            nullptr);
  EXPECT_NE(slurp(dir / "o.txt").find("A chart [image left out: pic.png]"), std::string::npos) << slurp(dir / "o.txt");
  EXPECT_EQ(ok("pandoc_export", {{"text", text}, {"from", "markdown"}, {"to", "docx"}, {"path", dir / "o.docx"},
                                 {"cwd", dir.path()}}),
            nullptr);
  // The note cannot be searched for in the compressed file, so it is read back through an import.
  // The brackets are left out of the search, since a Markdown writer may escape them.
  json back = ok("pandoc_import", {{"path", dir / "o.docx"}, {"from", "docx"}});
  EXPECT_NE(back.get<std::string>().find("image left out: pic.png"), std::string::npos) << back;
  EXPECT_EQ(slurp(dir / "o.docx").find("word/media/"), std::string::npos);
}

TEST_F(PandocCommands, RawMarkupOfTheOutputFormatNeverPassesThrough) {
  if (!have_real_pandoc()) GTEST_SKIP() << "pandoc is not installed";
  register_pandoc_commands(h.dispatcher);
  const std::string docx = dir / "raw.docx";
  // Pandoc's {=openxml} marks text that is copied unchanged into Word output. Both forms are
  // tried, the fenced block and the inline piece.
  const std::string text =
      "# Raw\n\n```{=openxml}\n<w:p><w:r><w:t>RAW-BLOCK</w:t></w:r></w:p>\n```\n\n"
      "Kept `<w:r><w:t>RAW-INLINE</w:t></w:r>`{=openxml} words <b>html</b>.\n";
  EXPECT_EQ(ok("pandoc_export", {{"text", text}, {"from", "markdown"}, {"to", "docx"}, {"path", docx}, {"cwd", nullptr}}),
            nullptr);
  json back = ok("pandoc_import", {{"path", docx}, {"from", "docx"}});
  ASSERT_TRUE(back.is_string());
  const std::string got = back.get<std::string>();
  // The words around the inline piece must survive, so that only the raw part is dropped and not
  // the whole paragraph.
  EXPECT_NE(got.find("Kept"), std::string::npos) << got;
  EXPECT_NE(got.find("words"), std::string::npos) << got;
  EXPECT_EQ(got.find("RAW-BLOCK"), std::string::npos) << got;
  EXPECT_EQ(got.find("RAW-INLINE"), std::string::npos) << got;
}

// What an export never keeps, in any format: raw markup (HTML, TeX), metadata
// beyond the printed fields; and outside the referring formats, remote
// pictures as much as local ones. Math is not raw markup and stays.
TEST_F(PandocCommands, WhatAnExportLeavesOut) {
  if (!have_real_pandoc()) GTEST_SKIP() << "pandoc is not installed";
  register_pandoc_commands(h.dispatcher);
  const std::string text =
      "---\ntitle: Plan\nheader-includes: \\usepackage{evilpkg}\n---\n\n"
      "![Remote](https://127.0.0.1:9/r.png) and <b>raw html</b> and \\textbf{raw tex} and $x^2$.\n";
  // Exports the same text and returns the file's content. Each call needs its own file name, or it
  // would read what an earlier format left.
  auto exported = [&](const char* to, const char* file) {
    EXPECT_EQ(ok("pandoc_export", {{"text", text}, {"from", "markdown"}, {"to", to}, {"path", dir / file}, {"cwd", nullptr}}),
              nullptr);
    return slurp(dir / file);
  };
  const std::string html = exported("html", "o.html");
  // HTML only names its pictures, so the remote address stays in the page, and it is not fetched
  // to write it.
  EXPECT_NE(html.find("src=\"https://127.0.0.1:9/r.png\""), std::string::npos) << html;
  EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
  // Not even the words inside the TeX command remain, because the command and its argument are one
  // raw piece.
  EXPECT_EQ(html.find("raw tex"), std::string::npos) << html;
  const std::string tex = exported("latex", "o.tex");
  // The title is printed and stays, while header-includes, from the same block of metadata, is
  // gone from the output.
  EXPECT_NE(tex.find("\\title{Plan}"), std::string::npos) << tex;
  EXPECT_NE(tex.find("x^2"), std::string::npos) << tex;
  EXPECT_EQ(tex.find("evilpkg"), std::string::npos) << tex;
  EXPECT_EQ(tex.find("\\textbf{raw tex}"), std::string::npos) << tex;
  const std::string plain = exported("plain", "o.txt");
  EXPECT_NE(plain.find("Remote [image left out: https://127.0.0.1:9/r.png]"), std::string::npos) << plain;
  // The returned bytes are of no use here, since a .docx is compressed; the import below reads the
  // note instead.
  exported("docx", "o.docx");
  json back = ok("pandoc_import", {{"path", dir / "o.docx"}, {"from", "docx"}});
  EXPECT_NE(back.get<std::string>().find("image left out: https://127.0.0.1:9/r.png"), std::string::npos) << back;
}

TEST_F(PandocCommands, ExportRunsInTheWorkingFolderOnlyWhenItIsAFolder) {
  if (!have_real_pandoc()) GTEST_SKIP() << "pandoc is not installed";
  register_pandoc_commands(h.dispatcher);
  TempDir host;
  // The process stands in a different folder from the `out` case, so the place where r.html turns
  // up shows which one the export used. It comes after `host`, so that the process leaves that
  // folder before it is destroyed.
  InFolder here(host.path());
  fs::create_directory(dir / "out");
  spit(dir / "file", "");
  // `where` is the folder in which the relative name r.html must appear. Null, a plain file and a
  // missing folder are no errors: they fall back to the process's own folder.
  struct Case {
    json cwd;
    std::string where;
  } cases[] = {
      {dir / "out", dir / "out"},
      {nullptr, host.path()},
      {dir / "file", host.path()},
      {dir / "missing", host.path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cwd.dump());
    json args = {{"text", "x"}, {"from", "markdown"}, {"to", "html"}, {"path", "r.html"}, {"cwd", c.cwd}};
    EXPECT_EQ(ok("pandoc_export", args), nullptr);
    EXPECT_TRUE(fs::exists(c.where + "/r.html"));
    // Three cases expect the same folder, so a file left over from one would let the next pass
    // without writing anything.
    fs::remove(c.where + "/r.html");
  }
  // `cwd` may also be left out.
  EXPECT_EQ(ok("pandoc_export", {{"text", "x"}, {"from", "markdown"}, {"to", "html"}, {"path", "r.html"}}), nullptr);
  EXPECT_TRUE(fs::exists(host / "r.html"));
}

TEST_F(PandocCommands, NotInstalled) {
  use([] {
    pandoc::Setup s;
    // An empty search path and no fixed places, so a pandoc installed on the machine is not found
    // either.
    s.search.path_var = "";
    s.search.fixed = {};
    return s;
  });
  EXPECT_EQ(err("pandoc_import", {{"path", dir / "a.docx"}, {"from", "docx"}}), "Pandoc is not installed");
  EXPECT_EQ(err("pandoc_export", {{"text", "x"}, {"from", "markdown"}, {"to", "docx"}, {"path", dir / "a.docx"}}),
            "Pandoc is not installed");
  // The version answers null and not an error, so a caller can ask whether pandoc is there at all.
  EXPECT_EQ(ok("pandoc_version", json::object()), nullptr);
  EXPECT_FALSE(fs::exists(dir / "a.docx"));
}

TEST_F(PandocCommands, ArgumentsAreRefusedInOrder) {
  use([this] { return only_in(dir / "bin"); });
  EXPECT_EQ(err("pandoc_export", {{"text", "x"}, {"from", "markdown"}, {"path", "p"}}),
            "invalid args `to` for command `pandoc_export`: command pandoc_export missing required key to");
  // `cwd` may be null or absent, but a value of the wrong type is refused, not ignored.
  EXPECT_EQ(err("pandoc_export", {{"text", "x"}, {"from", "markdown"}, {"to", "html"}, {"path", "p"}, {"cwd", 1}}),
            "invalid args `cwd` for command `pandoc_export`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(err("pandoc_import", {{"from", "docx"}}),
            "invalid args `path` for command `pandoc_import`: command pandoc_import missing required key path");
}

TEST_F(PandocCommands, StandInResultsAreAnsweredAsThePartSays) {
  const std::string bin = dir / "bin";
  use([bin] { return only_in(bin); });
  struct Case {
    const char* what;
    std::string script;
    json args;
    bool ok;
    std::string answer;
  } cases[] = {
      {"failure answers trimmed standard error", "echo out; printf '\\n  bad things \\n\\n' >&2; exit 4",
       {{"path", "/x"}, {"from", "docx"}}, false, "bad things"},
      {"failure with nothing said", "exit 1", {{"path", "/x"}, {"from", "docx"}}, false, ""},
      {"output that is not UTF-8 is replaced", "printf 'a\\377b\\n'", {{"path", "/x"}, {"from", "docx"}}, true,
       "a\xEF\xBF\xBD" "b\n"},
      {"the arguments in their fixed order", "printf '%s|' \"$@\"", {{"path", "/in.docx"}, {"from", "docx"}}, true,
       "--sandbox|-f|docx|-t|gfm|--wrap=none|--|/in.docx|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stand_in(bin, c.script);
    Answer a = call("pandoc_import", c.args);
    EXPECT_EQ(a.kind, c.ok ? Answer::Kind::Json : Answer::Kind::Error) << a.text;
    // A result is a JSON string and has to be parsed, while an error text is compared as it is.
    EXPECT_EQ(c.ok ? json::parse(a.text).get<std::string>() : a.text, c.answer);
  }

  // Export reads the text (on standard input) into a document in the
  // sandbox, then writes that document without its images and with only
  // printed metadata; what is printed is dropped.
  const std::string ast =
      R"({"pandoc-api-version":[1,22],"meta":{"title":{"t":"MetaString","c":"T"},"epub-cover-image":)"
      R"({"t":"MetaString","c":"/k"}},"blocks":[{"t":"Para","c":[{"t":"Image","c":[["",[],[]],)"
      R"([{"t":"Str","c":"alt"}],["/home/u/.ssh/id_rsa",""]]}]}]})";
  spit(bin + "/ast.json", ast);
  stand_in(bin, "if [ \"$5\" = json ]; then printf '%s|' \"$@\" > \"$0.args1\"; cat > \"$0.in1\"; cat \"${0%/*}/ast.json\";"
                " else printf '%s|' \"$@\" > \"$0.args2\"; cat > \"$0.in2\"; echo ignored; fi");
  EXPECT_EQ(ok("pandoc_export", {{"text", "caf\xC3\xA9"}, {"from", "gfm"}, {"to", "docx"}, {"path", "o.docx"}}),
            nullptr);
  EXPECT_EQ(slurp(bin + "/pandoc.args1"), "--sandbox|-f|gfm|-t|json|");
  EXPECT_EQ(slurp(bin + "/pandoc.in1"), "caf\xC3\xA9");
  EXPECT_EQ(slurp(bin + "/pandoc.args2"), "--sandbox|-f|json|-t|docx|-s|-o|./o.docx|");
  // What the second run received is the document after the change, so this is where the removal
  // shows.
  json written = json::parse(slurp(bin + "/pandoc.in2"));
  // The title is kept and the cover image is gone. The plain json type sorts its keys, so "c"
  // comes before "t" here although the input had them the other way round.
  EXPECT_EQ(written["meta"].dump(), R"({"title":{"c":"T","t":"MetaString"}})");
  // The picture has become a Span with the same attributes: its description, a space, then the
  // note as one string. The path remains as text that a reader sees, no longer as something to
  // load.
  EXPECT_EQ(written["blocks"][0]["c"][0].dump(),
            R"({"c":[["",[],[]],[{"c":"alt","t":"Str"},{"t":"Space"},)"
            R"({"c":"[image left out: /home/u/.ssh/id_rsa]","t":"Str"}]],"t":"Span"})");

  // The version is the first line without its line end, whatever the status.
  stand_in(bin, "printf 'pandoc 9.1\\r\\nmore\\r\\n'; exit 3");
  // Both characters of the "\r\n" are cut off and the second line is dropped; exit status 3 does
  // not matter.
  EXPECT_EQ(ok("pandoc_version", json::object()), "pandoc 9.1");
  stand_in(bin, "exit 0");
  // A run that prints nothing has no first line, so the answer is null.
  EXPECT_EQ(ok("pandoc_version", json::object()), nullptr);
  // Found but not runnable: the system's text for the commands, null for the version.
  stand_in(bin, "true");
  ::chmod((bin + "/pandoc").c_str(), 0644);
  EXPECT_EQ(ok("pandoc_version", json::object()), nullptr);
  EXPECT_EQ(err("pandoc_import", {{"path", "/x"}, {"from", "docx"}}), "Permission denied (os error 13)");
}

TEST(ChildProcess, LargeInputAndOutputFlowTogether) {
  // A child that echoes while it reads would block a writer that reads only
  // after writing everything.
  ChildRequest req;
  req.program = "/bin/cat";
  // 8 MiB is far more than a pipe holds, so cat stops reading once its own output is full and
  // nobody takes it. The single 'y' set next makes the content less uniform than a plain run of
  // one letter.
  req.input = std::string(8 * 1024 * 1024, 'x');
  (*req.input)[12345] = 'y';
  ChildResult r = run_child(req);
  EXPECT_TRUE(r.exited_ok()) << r.failure;
  EXPECT_EQ(r.out, *req.input);
  EXPECT_TRUE(no_children_left());
}

TEST(ChildProcess, AChildThatStopsReadingEarlyIsHeardAndReaped) {
  TempDir t;
  stand_in(t / "bin", "echo 'Unknown input format zzz' >&2; exit 21");
  // The script exits without reading, and 16 MiB cannot fit in the pipe, so the write is bound to
  // fail partway. The caller must still get what the child said, not the broken pipe.
  auto out = pandoc::run_pandoc(only_in(t / "bin"), {}, std::nullopt, std::string(16 * 1024 * 1024, 'x'));
  EXPECT_FALSE(out.text);
  EXPECT_EQ(out.error, "Unknown input format zzz");
  EXPECT_TRUE(no_children_left());
}

TEST(ChildProcess, StopsAChildAtTheTimeLimit) {
  TempDir t;
  // The stand-in leaves a process of its own behind; it goes too.
  stand_in(t / "bin", "sleep 30 & echo $! > \"$0.bg\"; sleep 30");
  pandoc::Setup s = only_in(t / "bin");
  // The script would sleep for 30 s, a hundred times this limit.
  s.time_limit = std::chrono::milliseconds(300);
  auto out = pandoc::run_pandoc(s, {}, std::nullopt, std::nullopt);
  EXPECT_FALSE(out.text);
  EXPECT_NE(out.error.find("longer than the time allowed"), std::string::npos) << out.error;
  // This covers direct children only. The background sleep was started by the script, so it is
  // looked up by its number below.
  EXPECT_TRUE(no_children_left());
  const std::string bg = slurp(t / "bin/pandoc.bg");
  ASSERT_FALSE(bg.empty());
  // SIGKILL is delivered asynchronously: the process may still be on its
  // way out for a moment after the group was signalled.
  const std::string stat_path = "/proc/" + bg.substr(0, bg.find('\n')) + "/stat";
  std::string state;
  bool gone = false;
  // Up to 100 looks, 20 ms apart and the first without a wait, so a process that stays alive fails
  // the test after about two seconds.
  for (int i = 0; i < 100 && !gone; ++i) {
    if (i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    state = slurp(stat_path);
    auto close_paren = state.rfind(')');
    // The line reads like "812 (sleep) S 1 ...". The state comes two characters after the last
    // ")", searched from the end because the name in brackets may hold one itself. "Z" is a dead
    // process its parent has not collected yet, and counts as gone.
    gone = state.empty() || (close_paren != std::string::npos && state.substr(close_paren + 2, 1) == "Z");
  }
  EXPECT_TRUE(gone) << state;
  // The same script and limit again: a version probe that runs out of time has no version and no
  // error text.
  EXPECT_EQ(pandoc::probe_pandoc_version(s), std::nullopt);
}

TEST(ChildProcess, StartFailureIsTheSystemsText) {
  ChildRequest req;
  req.program = "/nonexistent/program";
  ChildResult r = run_child(req);
  // `started` is false when the program could not be run at all, which a child that ran and failed
  // must not be confused with. The system's error has to reach the caller as text.
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.failure, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tolvane::commands
