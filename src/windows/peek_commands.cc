/*
 * Registers the preview commands, which read their arguments and pass them to the platform under
 * the caller's own window label, so that a page acts on the preview of its own window. The
 * platform calls go through on_main. Closing is also installed as a hook on the host, which
 * on_window_event calls with a label. The handlers hold a reference to the host, so it must
 * outlive them.
 */
#include "windows/peek_commands.h"

#include "commands/args.h"
#include "commands/web_url.h"

namespace tolvane::windows {

using commands::Answer;
using commands::ArgReader;
using commands::Caller;

namespace {

platform::Platform::PeekPlace place_of(const ArgReader& in) {
  platform::Platform::PeekPlace p;
  p.x = in.number("x");
  p.y = in.number("y");
  p.width = in.number("width");
  p.height = in.number("height");
  return p;
}

// The window work runs on the main thread; the commands already do, but the
// preview must never be touched from another.
void on_main(Host& host, std::function<void()> job) {
  if (host.platform.on_main_thread()) job();
  else host.platform.post_main(std::move(job));
}

}  // namespace

void register_peek_commands(commands::Dispatcher& dispatcher, Host& host) {
  dispatcher.add_sync("open_peek", [&host](const nlohmann::json& args, const Caller& caller) {
    ArgReader in(args, "open_peek");
    std::string url = in.text("url");
    auto place = place_of(in);
    bool local = in.flag_or_false("local");
    std::string error;
    auto parsed = commands::WebUrl::parse(url, error);
    std::string address = parsed ? parsed->text() : std::string();
    // The test runs on the parsed address, not on the text the page sent. A failed parse leaves
    // the address empty, which matches neither prefix, so unreadable URLs and other schemes such
    // as "file:" get the same answer.
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) return Answer::error(kOnlyWebPages);
    platform::Status status;
    on_main(host, [&host, label = caller.label, address, place, local, &status] {
      status = host.platform.open_peek(label, address, place, local);
    });
    return status ? Answer::error(*status) : Answer::json(nullptr);
  });

  dispatcher.add_sync("place_peek", [&host](const nlohmann::json& args, const Caller& caller) {
    ArgReader in(args, "place_peek");
    auto place = place_of(in);
    bool visible = in.flag("visible");
    // Label, place and flag are captured by value, so a posted job still has them after the
    // handler has returned.
    on_main(host, [&host, label = caller.label, place, visible] { host.platform.place_peek(label, place, visible); });
    return Answer::json(nullptr);
  });

  dispatcher.add_sync("close_peek", [&host](const nlohmann::json&, const Caller& caller) {
    on_main(host, [&host, label = caller.label] { host.platform.close_peek(label); });
    return Answer::json(nullptr);
  });

  // Takes a plain label, since window events have no Caller to read it from.
  host.close_peek_view = [&host](const std::string& label) {
    on_main(host, [&host, label] { host.platform.close_peek(label); });
  };
}

}  // namespace tolvane::windows
