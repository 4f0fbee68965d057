/*
 * Drives the dispatcher through a harness: argument decoding with exact refusal texts, name
 * lookup, and the threading and delivery of asynchronous answers. Each dispatcher test builds its
 * own harness and registers just the commands it needs. Asynchronous answers arrive while the test
 * pumps `h.main`, so the answer callbacks fill plain locals, while values shared with running
 * handlers are atomic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "commands/args.h"
#include "test_support.h"

namespace tolvane::commands {
namespace {

using nlohmann::json;
using testing::Harness;
using testing::TempDir;

// Commands with the argument shapes of the whole command set, so every kind
// of argument is decoded through the real dispatcher.
void add_shape_commands(Dispatcher& d) {
  // The values read are thrown away: each read is there for the refusal it raises when the
  // argument is missing or of the wrong type.
  d.add_sync("list_dir", [](const json& args, const Caller&) {
    ArgReader a(args, "list_dir");
    a.text("path");
    a.flag("hidden");
    return Answer::json(json::array());
  });
  d.add_sync("walk_dir", [](const json& args, const Caller&) {
    ArgReader a(args, "walk_dir");
    a.text("path");
    a.flag("hidden");
    // The decoded list is the answer, so a test can see what came through and not just that
    // nothing was refused.
    return Answer::json(a.text_list("extensions"));
  });
  // Both arguments may be absent or null. The answer spells out what was decoded, null for no path
  // and false for no flag, so the defaults can be checked.
  d.add_sync("open_window", [](const json& args, const Caller&) {
    ArgReader a(args, "open_window");
    auto path = a.optional_text("path");
    bool fresh = a.flag_or_false("fresh");
    return Answer::json({{"path", path ? json(*path) : json(nullptr)}, {"fresh", fresh}});
  });
  // Unlike `open_window`, the flag is required here: with "{}" the missing path passes and the
  // refusal names `fresh`.
  d.add_sync("open_tab", [](const json& args, const Caller&) {
    ArgReader a(args, "open_tab");
    a.optional_text("path");
    a.flag("fresh");
    return Answer::json(nullptr);
  });
  d.add_sync("open_peek", [](const json& args, const Caller&) {
    ArgReader a(args, "open_peek");
    a.text("url");
    // C++ leaves the order of these four reads open, so a refusal case should spoil only one of
    // them; with two bad numbers the key named could differ between builds.
    double sum = a.number("x") + a.number("y") + a.number("width") + a.number("height");
    return Answer::json(sum);
  });
}

// The frame shared by argument refusals, so the table rows below spell out only the key, the
// command and the reason.
std::string refusal(const std::string& key, const std::string& cmd, const std::string& reason) {
  return "invalid args `" + key + "` for command `" + cmd + "`: " + reason;
}

// `command` and `args` only point at text owned elsewhere, which must outlive the table.
// `expected` is owned because it is put together at run time.
struct RefusalCase {
  const char* command;
  const char* args;  // argument text exactly as delivered
  std::string expected;
};

TEST(Dispatcher, RefusesMalformedArgumentsWithExactTexts) {
  TempDir dir;
  Harness h;
  register_file_commands(h.dispatcher);
  add_shape_commands(h.dispatcher);
  const std::string untouched = dir / "untouched.md";
  // Kept in a named variable because its row stores only the `c_str()` pointer; a temporary string
  // would be gone before the loop reads it.
  const std::string write_missing_text = json{{"path", untouched}}.dump();

  // Empty argument text counts as "{}". A payload that is no map, or not JSON at all, is still
  // reported under the first key the command reads. The byte rows sit just outside the range
  // 0..255 on both sides, with 256 and -1.
  const RefusalCase cases[] = {
      {"read_file", "{}", refusal("path", "read_file", "command read_file missing required key path")},
      {"read_file", "", refusal("path", "read_file", "command read_file missing required key path")},
      {"read_file", R"({"path":null})", refusal("path", "read_file", "invalid type: null, expected a string")},
      {"read_file", R"({"path":5})", refusal("path", "read_file", "invalid type: integer `5`, expected a string")},
      {"read_file", R"({"path":["a"]})", refusal("path", "read_file", "invalid type: sequence, expected a string")},
      {"read_file", R"({"Path":"/tmp/x"})", refusal("path", "read_file", "command read_file missing required key path")},
      {"read_file", R"(["/tmp/x"])", refusal("path", "read_file", "invalid type: sequence, expected a map")},
      {"read_file", R"({"path":)", refusal("path", "read_file", "the arguments are not valid JSON")},
      // The first argument in table order is the one named, even when both fail.
      {"write_file", "{}", refusal("path", "write_file", "command write_file missing required key path")},
      {"write_file", write_missing_text.c_str(), refusal("text", "write_file", "command write_file missing required key text")},
      {"copy_file", R"({"to":1})", refusal("from", "copy_file", "command copy_file missing required key from")},
      {"rename_path", R"({"from":"a","to":false})", refusal("to", "rename_path", "invalid type: boolean `false`, expected a string")},
      {"write_bytes", R"({"path":"/nonexistent/x","bytes":[1,256]})", refusal("bytes", "write_bytes", "invalid value: integer `256`, expected u8")},
      {"write_bytes", R"({"path":"/nonexistent/x","bytes":[-1]})", refusal("bytes", "write_bytes", "invalid value: integer `-1`, expected u8")},
      {"write_bytes", R"({"path":"/nonexistent/x","bytes":[1.5]})", refusal("bytes", "write_bytes", "invalid type: floating point `1.5`, expected u8")},
      {"write_bytes", R"({"path":"/nonexistent/x","bytes":"AAE="})", refusal("bytes", "write_bytes", "invalid type: string \"AAE=\", expected a sequence of bytes")},
      {"write_bytes", R"({"path":"/nonexistent/x","bytes":null})", refusal("bytes", "write_bytes", "invalid type: null, expected a sequence of bytes")},
      {"list_dir", R"({"path":"/tmp","hidden":"yes"})", refusal("hidden", "list_dir", "invalid type: string \"yes\", expected a boolean")},
      {"list_dir", R"({"path":"/tmp","hidden":null})", refusal("hidden", "list_dir", "invalid type: null, expected a boolean")},
      {"walk_dir", R"({"path":"/tmp","hidden":true,"extensions":["md",3]})", refusal("extensions", "walk_dir", "invalid type: integer `3`, expected a string")},
      {"open_tab", "{}", refusal("fresh", "open_tab", "command open_tab missing required key fresh")},
      {"open_window", R"({"path":7})", refusal("path", "open_window", "invalid type: integer `7`, expected a string")},
      {"open_window", R"({"fresh":"true"})", refusal("fresh", "open_window", "invalid type: string \"true\", expected a boolean")},
      {"open_peek", R"({"url":"https://a.example/","x":"1","y":2,"width":3,"height":4})", refusal("x", "open_peek", "invalid type: string \"1\", expected a number")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    Answer a = h.call(c.command, std::string(c.args));
    EXPECT_EQ(a.kind, Answer::Kind::Error);
    EXPECT_EQ(a.text, c.expected);
  }
  // The refused save touched nothing.
  EXPECT_FALSE(std::filesystem::exists(untouched));
  // An empty folder says more than the missing target does: it also rules out a temporary file
  // left under another name.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Null stands for an absent optional argument, and keys the command does not read are ignored
// whatever they hold. The `open_peek` row adds an integer, a fraction, a negative and an exponent:
// 1 + 2.5 - 3 + 100 = 100.5.
TEST(Dispatcher, AcceptsOptionalAndExtraKeys) {
  Harness h;
  register_file_commands(h.dispatcher);
  add_shape_commands(h.dispatcher);
  struct Case {
    const char* command;
    const char* args;
    const char* answer;
  } cases[] = {
      {"open_window", "{}", R"({"fresh":false,"path":null})"},
      {"open_window", R"({"path":null,"fresh":null})", R"({"fresh":false,"path":null})"},
      {"open_window", R"({"path":"/a.md","fresh":true,"extra":[1]})", R"({"fresh":true,"path":"/a.md"})"},
      {"open_peek", R"({"url":"u","x":1,"y":2.5,"width":-3,"height":1e2})", "100.5"},
      {"path_exists", R"({"path":"/","unused":{"deep":true}})", "true"},
      {"walk_dir", R"({"path":"/tmp","hidden":false,"extensions":[]})", "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    Answer a = h.call(c.command, std::string(c.args));
    // Must stop the test here: an error text is not JSON, and parsing it on the next line would
    // throw and hide the real message.
    ASSERT_EQ(a.kind, Answer::Kind::Json) << a.text;
    // Compared as parsed values, so key order and the way a number is printed do not matter.
    EXPECT_EQ(json::parse(a.text), json::parse(c.answer));
  }
}

// Names match exactly: no case folding, trimming or swapping of "-" and "_". `list_dir` belongs in
// the list because the shape commands are not registered in this test. The name comes back
// unaltered, so the empty one gives two spaces in a row.
TEST(Dispatcher, UnknownNamesAreNotFound) {
  Harness h;
  register_file_commands(h.dispatcher);
  for (const char* name : {"Read_File", "read_file ", " read_file", "read-file", "", "list_dir", "read_file\n"}) {
    SCOPED_TRACE(name);
    Answer a = h.call(name, std::string(R"({"path":"/"})"));
    EXPECT_EQ(a.kind, Answer::Kind::Error);
    EXPECT_EQ(a.text, "Command " + std::string(name) + " not found");
  }
}

TEST(Dispatcher, RegistersOnlyBuiltCommands) {
  Harness h;
  register_file_commands(h.dispatcher);
  register_fetch_page(h.dispatcher);
  std::vector<std::string> expected = {"copy_file", "fetch_page", "file_info", "file_mtime",  "make_dir",
                                       "move_file",  "path_exists", "read_bytes", "read_file", "rename_path",
                                       "reveal_path", "trash_path", "write_bytes", "write_file"};
  // The order counts too. The names come back sorted, not in order of registration: `fetch_page`
  // is registered last but stands second. A new command goes into the list at its alphabetical
  // place.
  EXPECT_EQ(h.dispatcher.names(), expected);
}

TEST(ArgReader, BytesPayloadIsRefusedForEveryKey) {
  // JSON text cannot express a binary value, so this payload is built by hand and given to the
  // reader directly, without the dispatcher.
  json bytes = json::binary({1, 2, 3});
  ArgReader a(bytes, "read_file");
  try {
    a.text("path");
    FAIL() << "accepted a bytes payload";
  } catch (const ArgRefusal& e) {
    EXPECT_STREQ(e.what(),
                 "invalid args `path` for command `read_file`: command read_file expected a value for key path but "
                 "the IPC call used a bytes payload");
  }
}

TEST(Dispatcher, AsyncCommandsRunOffTheMainThreadAndAnswerOnIt) {
  Harness h;
  const auto main_id = std::this_thread::get_id();
  // Atomic because the handler writes it on a worker thread while the test reads it on the main
  // one.
  std::atomic<bool> ran_elsewhere{false};
  h.dispatcher.add_async("probe", [&](const json& args, const Caller& caller, Respond respond) {
    ran_elsewhere = std::this_thread::get_id() != main_id;
    ArgReader a(args, "probe");
    respond(Answer::json({{"n", a.number("n")}, {"label", caller.label}}));
  });
  std::optional<Answer> got;
  std::thread::id answered_on;
  h.dispatcher.dispatch("probe", R"({"n":3})", Caller{"doc-4"}, [&](Answer a) {
    answered_on = std::this_thread::get_id();
    got = std::move(a);
  });
  // Dispatching does not wait for the answer; pumping the main queue is what delivers it. The
  // assertion also guards the later use of `got`, which is empty if nothing came.
  ASSERT_TRUE(h.main.pump_until([&] { return got.has_value(); }));
  EXPECT_TRUE(ran_elsewhere);
  EXPECT_EQ(answered_on, main_id);
  EXPECT_EQ(json::parse(got->text), (json{{"n", 3.0}, {"label", "doc-4"}}));

  // Refusals of an asynchronous command arrive the same way.
  Answer refused = h.call("probe", std::string("{}"));
  EXPECT_EQ(refused.text, refusal("n", "probe", "command probe missing required key n"));
}

// Covers a handler that answers twice, one that drops its responder, one that throws, and one that
// answers after returning. In each case the page gets exactly one answer.
TEST(Dispatcher, AsyncResponderAnswersExactlyOnce) {
  Harness h;
  h.dispatcher.add_async("twice", [](const json&, const Caller&, Respond respond) {
    respond(Answer::json(1));
    respond(Answer::json(2));
  });
  // The responder is destroyed unused when the handler returns, and that has to produce an error
  // answer, or the caller would wait forever.
  h.dispatcher.add_async("never", [](const json&, const Caller&, Respond) {});
  h.dispatcher.add_async("throws", [](const json&, const Caller&, Respond) { throw std::runtime_error("boom"); });
  // The thread holds its own copy of the responder. The handler's return must therefore not count
  // as ending without an answer while that copy lives.
  h.dispatcher.add_async("later", [&](const json&, const Caller&, Respond respond) {
    // Answer from yet another thread, after the handler has returned.
    std::thread([respond] { respond(Answer::json("late")); }).detach();
  });

  struct Case {
    const char* name;
    Answer::Kind kind;
    const char* text;
  } cases[] = {
      {"twice", Answer::Kind::Json, "1"},
      {"never", Answer::Kind::Error, "Command never ended without an answer"},
      {"throws", Answer::Kind::Error, "boom"},
      {"later", Answer::Kind::Json, "\"late\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int count = 0;
    std::optional<Answer> got;
    h.dispatcher.dispatch(c.name, "{}", Caller{"main"}, [&](Answer a) {
      ++count;
      got = std::move(a);
    });
    ASSERT_TRUE(h.main.pump_until([&] { return got.has_value(); }));
    // Give a stray second answer the chance to arrive before counting.
    h.main.pump_until([] { return false; }, std::chrono::milliseconds(50));
    // Waiting for the first answer alone could not catch a second one, so the count is checked
    // only after the extra pumping.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(got->kind, c.kind);
    EXPECT_EQ(got->text, c.text);
  }
}

TEST(Dispatcher, SlowAsyncCommandDoesNotDelayOthers) {
  Harness h;
  std::atomic<bool> release{false};
  h.dispatcher.add_async("slow", [&](const json&, const Caller&, Respond respond) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    respond(Answer::json("slow"));
  });
  h.dispatcher.add_async("fast", [](const json&, const Caller&, Respond respond) { respond(Answer::json("fast")); });
  std::vector<std::string> order;
  // All four block until `release`, so with four or fewer workers and no way round them "fast"
  // would stay queued and the wait below would fail.
  for (int i = 0; i < 4; ++i)
    h.dispatcher.dispatch("slow", "{}", Caller{"main"}, [&](Answer a) { order.push_back(a.text); });
  h.dispatcher.dispatch("fast", "{}", Caller{"main"}, [&](Answer a) { order.push_back(a.text); });
  ASSERT_TRUE(h.main.pump_until([&] { return !order.empty(); }));
  EXPECT_EQ(order.front(), "\"fast\"");
  release = true;
  // Four slow answers and one fast make 5. Waiting for them all also keeps `release` and `order`
  // alive until the handlers and callbacks that refer to them are done.
  ASSERT_TRUE(h.main.pump_until([&] { return order.size() == 5; }));
}

TEST(Dispatcher, PageFetchesRunAFewAtATimeAndNeverHoldUpOtherCommands) {
  Harness h;
  std::atomic<bool> release{false};
  std::atomic<int> running{0}, most{0};
  h.dispatcher.add_async("fetch", [&](const json&, const Caller&, Respond respond) {
    int now = ++running;
    // Raises `most` to `now` without a lock. A failed exchange reloads `seen`: with `now` 3 and
    // `seen` 2, if another thread stores 4 first, `seen` becomes 4 and the loop ends, leaving the
    // higher value.
    for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {}
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --running;
    respond(Answer::json("fetched"));
  }, Lane::Network);
  h.dispatcher.add_async("save", [](const json&, const Caller&, Respond respond) { respond(Answer::json("saved")); });
  // A document of a hundred bare links asks for a hundred pages at once.
  std::vector<std::string> order;
  // The fetches go in first, so in a queue shared with the saves they would stand ahead of every
  // one of them.
  for (int i = 0; i < 100; ++i)
    h.dispatcher.dispatch("fetch", "{}", Caller{"main"}, [&](Answer a) { order.push_back(a.text); });
  for (int i = 0; i < 40; ++i)
    h.dispatcher.dispatch("save", "{}", Caller{"main"}, [&](Answer a) { order.push_back(a.text); });
  // Fetches cannot answer before `release`, so these 40 answers must all be saves, finished while
  // the network lane is still blocked.
  ASSERT_TRUE(h.main.pump_until([&] { return order.size() == 40; }));
  EXPECT_EQ(std::count(order.begin(), order.end(), "\"saved\""), 40);
  // Only an upper bound: how many fetches have started by now depends on scheduling.
  EXPECT_LE(most.load(), static_cast<int>(kNetworkThreads));
  release = true;
  // 100 fetches and 40 saves make 140: fetches held back by the limit are queued, not dropped, and
  // run as network threads come free.
  ASSERT_TRUE(h.main.pump_until([&] { return order.size() == 140; }));
}

TEST(Dispatcher, SyncFailuresBecomeErrorAnswers) {
  Harness h;
  // The return type is written out because a body that only throws would otherwise be deduced to
  // return void.
  h.dispatcher.add_sync("bad", [](const json&, const Caller&) -> Answer { throw std::runtime_error("went wrong"); });
  Answer a = h.call("bad", std::string("{}"));
  EXPECT_EQ(a.kind, Answer::Kind::Error);
  EXPECT_EQ(a.text, "went wrong");
}

}  // namespace
}  // namespace tolvane::commands
