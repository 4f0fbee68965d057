// The print commands against a stand-in for the window system: what each
// report of the operation answers, and what is left at the target path.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "commands/print_commands.h"
#include "test_support.h"

namespace tolvane::commands {
namespace {

using testing::Harness;
using testing::slurp;
using testing::spit;
using testing::TempDir;

// How the stand-in operation behaves once started.
enum class Op { WritePdfOk, WritePdfFail, NoFileOk, EmptyFileOk, Dropped, Refused, Silent };

// Registers the print commands with a callback that records the request and then acts out `op`.
// The callback reads `op` through `this` at call time, so a test can set it after construction but
// before the call.
struct Fixture {
  Op op = Op::WritePdfOk;
  std::vector<PrintRequest> seen;
  std::vector<PrintReport> held;  // reports of operations that never answer
  Harness h;

  explicit Fixture(PrintLimits limits = {}) {
    register_print_commands(h.dispatcher, h.main.poster(), [this](const PrintRequest& r, PrintReport done)
                                                                -> std::optional<std::string> {
      seen.push_back(r);
      // WritePdfFail writes the same bytes as WritePdfOk, so a failed report is also tried with a
      // complete PDF on disk. For print_window `save_path` is unset, so no operation writes a file
      // there and only the report differs.
      if (r.save_path && (op == Op::WritePdfOk || op == Op::WritePdfFail)) spit(*r.save_path, "%PDF-1.7 new");
      if (r.save_path && op == Op::EmptyFileOk) spit(*r.save_path, "");
      // Three ways to end without a report: Dropped lets `done` go out of scope uncalled, Refused
      // returns a message instead of starting, and Silent keeps `done` alive.
      switch (op) {
        case Op::WritePdfOk: case Op::NoFileOk: case Op::EmptyFileOk: done(true); break;
        case Op::WritePdfFail: done(false); break;
        case Op::Dropped: break;
        case Op::Refused: return "window not found: " + r.label;
        // Holding the report is what separates this from Dropped: it is neither called nor
        // destroyed while the fixture lives, so the answer has to come from the time limit.
        case Op::Silent: held.push_back(std::move(done)); break;
      }
      return std::nullopt;
    }, limits);
  }
};

// Puts the kind and the text into one string, so a single comparison catches an error that carries
// the right words but the wrong kind, or the reverse.
std::string text_of(const Answer& a) { return a.kind == Answer::Kind::Error ? "error: " + a.text : a.text; }

// Directory iteration has no fixed order, hence the sort. Names with a leading dot are listed too,
// so hidden leftovers would show up in a comparison.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ExportPdf, AnswersAndWhatIsLeftAtThePath) {
  struct Case {
    Op op;
    std::string answer;
    std::string left;  // contents at the path afterwards (an old file is there first)
  };
  const Case cases[] = {
      {Op::WritePdfOk, "null", "%PDF-1.7 new"},
      {Op::WritePdfFail, "error: PDF export failed", "old pdf"},  // a file written by a failed run is not kept
      {Op::NoFileOk, "error: PDF export failed", "old pdf"},
      {Op::EmptyFileOk, "error: PDF export failed", "old pdf"},
      {Op::Dropped, "error: PDF export did not finish", "old pdf"},
      {Op::Refused, "error: window not found: doc-2", "old pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    TempDir dir;
    const std::string target = dir / "report.pdf";
    spit(target, "old pdf");
    Fixture f;
    f.op = c.op;
    // The half point in 792.5 would expose rounding to whole points on the way to the operation,
    // and "doc-2" differs from the harness default label "main", so a label that was not passed on
    // would be noticed.
    Answer a = f.h.call("export_pdf", nlohmann::json{{"path", target}, {"widthPt", 612}, {"heightPt", 792.5}}.dump(),
                        "doc-2");
    EXPECT_EQ(text_of(a), c.answer);
    EXPECT_EQ(slurp(target), c.left);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"report.pdf"}) << "nothing staged is left behind";
    // The lines below index `seen[0]`, so this has to stop the test when the operation was not
    // started. It also catches a second start.
    ASSERT_EQ(f.seen.size(), 1u);
    EXPECT_EQ(f.seen[0].label, "doc-2");
    EXPECT_EQ(f.seen[0].width_pt, 612);
    EXPECT_EQ(f.seen[0].height_pt, 792.5);
    // Written into a folder of its own beside the target, never at the target.
    ASSERT_TRUE(f.seen[0].save_path);
    auto staged = std::filesystem::path(*f.seen[0].save_path);
    // The staged path has the form dir/folder/file, so taking the parent twice must lead back to
    // the target's own folder.
    EXPECT_EQ(staged.parent_path().parent_path(), std::filesystem::path(dir.path()));
    EXPECT_NE(*f.seen[0].save_path, target);
  }
}

// The old entry at the path is a link to another file. The export must replace the link itself:
// afterwards the path is a regular file and the file it pointed to still reads "keep".
TEST(ExportPdf, ReplacesALinkAtThePathWithoutWritingThroughIt) {
  TempDir dir;
  const std::string victim = dir / "victim.txt";
  const std::string link = dir / "out.pdf";
  spit(victim, "keep");
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  Fixture f;
  EXPECT_EQ(text_of(f.h.call("export_pdf", nlohmann::json{{"path", link}, {"widthPt", 10}, {"heightPt", 10}})), "null");
  struct stat st;
  // lstat looks at the entry itself. stat would follow a surviving link to victim.txt and report a
  // regular file, so the check would pass for the wrong reason.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(slurp(victim), "keep");
}

TEST(ExportPdf, RefusesBeforeAnyPrinting) {
  TempDir dir;
  // The cases are a missing key, a number given as a string, a path with no file name and a parent
  // folder that does not exist.
  const std::pair<nlohmann::json, std::string> cases[] = {
      {{{"widthPt", 1}, {"heightPt", 1}}, "error: invalid args `path` for command `export_pdf`"},
      {{{"path", dir / "a.pdf"}, {"widthPt", "612"}, {"heightPt", 1}}, "error: invalid args `widthPt` for command `export_pdf`"},
      {{{"path", "/"}, {"widthPt", 1}, {"heightPt", 1}}, "error: Invalid file path: /"},
      {{{"path", dir / "missing/a.pdf"}, {"widthPt", 1}, {"heightPt", 1}}, "error: No such file or directory"},
  };
  for (const auto& [args, expected] : cases) {
    Fixture f;
    std::string got = text_of(f.h.call("export_pdf", args));
    // Only the start is compared, so an answer may carry more detail after the expected text. An
    // answer shorter than expected still fails, because substr then returns all of it.
    EXPECT_EQ(got.substr(0, expected.size()), expected) << args.dump();
    EXPECT_TRUE(f.seen.empty());
  }
}

TEST(ExportPdf, AnOperationThatNeverReportsTimesOut) {
  TempDir dir;
  // Both limits are 200 ms, far below the 20 seconds the harness pumps by default, so the
  // command's own timeout arrives before the harness gives up with "<no answer>".
  Fixture f(PrintLimits{std::chrono::milliseconds(200), std::chrono::milliseconds(200)});
  f.op = Op::Silent;
  EXPECT_EQ(text_of(f.h.call("export_pdf", nlohmann::json{{"path", dir / "x.pdf"}, {"widthPt", 1}, {"heightPt", 1}})),
            "error: PDF export did not finish");
  // The export's report is still held at this point, so this also shows that an unanswered export
  // does not keep a later print from starting and timing out by itself.
  EXPECT_EQ(text_of(f.h.call("print_window", nlohmann::json{{"widthPt", 1}, {"heightPt", 1}})),
            "error: Printing did not finish");
}

TEST(PrintWindow, AnswersTheReport) {
  // The report's value becomes the JSON answer here, so false is a normal result, while export_pdf
  // turns the same false into an error.
  const std::pair<Op, std::string> cases[] = {
      {Op::NoFileOk, "true"},
      {Op::WritePdfFail, "false"},  // the panel was cancelled: an answer, not an error
      {Op::Dropped, "error: Printing did not finish"},
      {Op::Refused, "error: window not found: main"},
  };
  for (const auto& [op, expected] : cases) {
    Fixture f;
    f.op = op;
    // No label is given, so the harness default "main" is used, which is the name in the Refused
    // answer.
    EXPECT_EQ(text_of(f.h.call("print_window", nlohmann::json{{"widthPt", 595}, {"heightPt", 842}})), expected);
    ASSERT_EQ(f.seen.size(), 1u);
    EXPECT_FALSE(f.seen[0].save_path) << "printing goes through the panel";
  }
  Fixture f;
  EXPECT_EQ(text_of(f.h.call("print_window", nlohmann::json{{"widthPt", 595}})),
            "error: invalid args `heightPt` for command `print_window`: command print_window missing required key heightPt");
}

}  // namespace
}  // namespace tolvane::commands
