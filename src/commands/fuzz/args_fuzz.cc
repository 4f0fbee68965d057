// libFuzzer target for the argument decoder and the dispatcher in front of
// it. The first byte picks a command shape, the rest is the argument text as
// a page could send it. Any answer is fine; a crash, a hang, an exception
// escaping, a second answer or an answer that is not valid JSON is not.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "commands/args.h"
#include "commands/dispatcher.h"
#include "commands/utf8.h"

namespace {

using tolvane::commands::Answer;
using tolvane::commands::ArgReader;
using tolvane::commands::Caller;
using tolvane::commands::Dispatcher;
using nlohmann::json;

Dispatcher& dispatcher() {
  static Dispatcher* d = [] {
    auto* d = new Dispatcher([](std::function<void()> job) { job(); });
    d->add_sync("write_bytes", [](const json& args, const Caller&) {
      ArgReader a(args, "write_bytes");
      a.text("path");
      return Answer::raw(a.byte_list("bytes"));
    });
    d->add_sync("walk_dir", [](const json& args, const Caller&) {
      ArgReader a(args, "walk_dir");
      json out = json::array();
      out.push_back(a.text("path"));
      out.push_back(a.flag("hidden"));
      out.push_back(a.text_list("extensions"));
      return Answer::json(out);
    });
    d->add_sync("open_window", [](const json& args, const Caller&) {
      ArgReader a(args, "open_window");
      auto path = a.optional_text("path");
      return Answer::json({path ? json(*path) : json(nullptr), a.flag_or_false("fresh")});
    });
    d->add_sync("open_peek", [](const json& args, const Caller&) {
      ArgReader a(args, "open_peek");
      return Answer::json({a.text("url"), a.number("x"), a.number("y"), a.number("width"), a.number("height")});
    });
    return d;
  }();
  return *d;
}

const char* const kNames[] = {"write_bytes", "walk_dir", "open_window", "open_peek", "missing"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* name = kNames[data[0] % (sizeof kNames / sizeof *kNames)];
  std::string args(reinterpret_cast<const char*>(data + 1), size - 1);

  int answers = 0;
  std::optional<Answer> got;
  dispatcher().dispatch(name, args, Caller{"main"}, [&](Answer a) {
    ++answers;
    got = std::move(a);
  });
  if (answers != 1) std::abort();
  if (got->kind == Answer::Kind::Json) {
    // Must be valid JSON text that reads back.
    json parsed = json::parse(got->text, nullptr, false);
    if (parsed.is_discarded()) std::abort();
  } else if (got->kind == Answer::Kind::Error) {
    if (got->text.rfind("invalid args `", 0) != 0 && got->text.rfind("Command ", 0) != 0) std::abort();
  }

  // The lossy decoder must always give valid UTF-8, unchanged when it was valid.
  std::string text = tolvane::commands::utf8_lossy(args);
  try {
    (void)json(text).dump();
  } catch (const json::exception&) {
    std::abort();
  }
  try {
    if (json(args).dump().size() && tolvane::commands::utf8_lossy(args) != args) std::abort();
  } catch (const json::type_error&) {
    // not valid UTF-8 to begin with
  }
  return 0;
}
