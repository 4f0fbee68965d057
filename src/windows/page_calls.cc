/*
 * Answers the calls pages make, each with a JSON envelope. Names with the shell prefix are checked
 * against the permissions, have their arguments parsed and run through one chain of operation
 * names; other names go to the dispatcher. The operations work on the shared host state and the
 * platform, and file paths are converted on their way from and to the page. Dialogs reply later
 * from their callbacks, while some operations reply before they act because the action may take
 * long or destroy the page.
 */
#include "windows/page_calls.h"

#include <sys/utsname.h>

#include <cstdlib>

#include "commands/args.h"
#include "lib/config.h"
#include "lib/path_text.h"
#include "lib/permissions.h"
#include "lib/text.h"
#include "windows/page_mail.h"
#include "windows/path_service.h"

namespace tolvane::windows {

using commands::Answer;
using commands::ArgReader;
using nlohmann::json;

namespace {

// The replace handler swaps invalid UTF-8 for the replacement character; the default handler would
// throw on such text.
std::string dump(const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string ok(const json& value) { return envelope(Answer::json(value)); }
std::string fail(const std::string& text) { return envelope(Answer::error(text)); }
// A status holds text only on failure, so an empty one becomes a success with a null value.
std::string status_reply(const platform::Status& s) { return s ? fail(*s) : ok(nullptr); }

// A value of the wrong type counts as missing: a numeric title gives the fallback rather than an
// error.
std::string optional_string(const json& args, const char* key, std::string fallback = {}) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
}

platform::FileDialogOptions dialog_options(const json& args) {
  platform::FileDialogOptions o;
  o.title = optional_string(args, "title");
  if (auto it = args.find("defaultPath"); it != args.end() && it->is_string()) o.default_path = path_text::from_page(it->get<std::string>());
  if (auto it = args.find("filters"); it != args.end() && it->is_array()) {
    for (const json& f : *it) {
      // A malformed filter is skipped and the rest are kept; extensions that are not strings are
      // dropped the same way.
      if (!f.is_object()) continue;
      platform::FileFilter filter{optional_string(f, "name"), {}};
      if (auto e = f.find("extensions"); e != f.end() && e->is_array())
        for (const json& x : *e)
          if (x.is_string()) filter.extensions.push_back(x.get<std::string>());
      o.filters.push_back(std::move(filter));
    }
  }
  if (auto it = args.find("multiple"); it != args.end() && it->is_boolean()) o.multiple = it->get<bool>();
  if (auto it = args.find("directory"); it != args.end() && it->is_boolean()) o.directory = it->get<bool>();
  return o;
}

std::optional<std::string> env_path(const char* name) {
  const char* v = std::getenv(name);
  // Only absolute paths count, so an empty or relative value is treated as if the variable were
  // unset.
  if (v && v[0] == '/') return std::string(v);
  return std::nullopt;
}

// The folders a page may ask for by name, the freedesktop way.
std::optional<std::string> well_known_directory(const std::string& name) {
  auto home = env_path("HOME");
  // The variable wins over the default under home. With XDG_CONFIG_HOME unset and HOME=/home/a,
  // "config" gives /home/a/.config; with neither usable there is no answer.
  auto under_home = [&](const char* var, const char* rest) -> std::optional<std::string> {
    if (auto v = env_path(var)) return v;
    if (home) return *home + rest;
    return std::nullopt;
  };
  if (name == "home") return home;
  if (name == "temp") return env_path("TMPDIR").value_or("/tmp");
  if (name == "data") return under_home("XDG_DATA_HOME", "/.local/share");
  if (name == "config") return under_home("XDG_CONFIG_HOME", "/.config");
  if (name == "cache") return under_home("XDG_CACHE_HOME", "/.cache");
  return std::nullopt;
}

}  // namespace

std::string envelope(const Answer& answer) {
  // Json text is spliced in as it stands, so it must already be valid JSON, and empty text becomes
  // null. Error text is plain and has to be quoted and escaped, which dump does.
  switch (answer.kind) {
    case Answer::Kind::Json:
      return "{\"ok\":true,\"value\":" + (answer.text.empty() ? std::string("null") : answer.text) + "}";
    case Answer::Kind::Bytes:
      return "{\"ok\":true,\"bytes\":\"" + text::base64(answer.bytes) + "\"}";
    case Answer::Kind::Error:
      return "{\"ok\":false,\"error\":" + dump(json(answer.text)) + "}";
  }
  return "{\"ok\":false,\"error\":\"unknown answer\"}";
}

void PageCalls::handle(const std::string& label, const std::string& name, const std::string& args_json,
                       platform::Reply reply) {
  if (name.starts_with(kShellPrefix)) {
    std::string op = name.substr(kShellPrefix.size());
    // The check uses the name without its prefix and comes before the arguments are parsed, so a
    // refused operation never reaches shell.
    if (!permissions::allowed(label, op)) return reply(fail("Command " + name + " not allowed"));
    json args = commands::parse_args(args_json);
    // Anything but an object becomes an empty one, so the operations can look up keys without
    // checking the type first.
    if (!args.is_object()) args = json::object();
    shell(label, op, args, std::move(reply));
    return;
  }
  // The reply moves into the callback, which wraps whatever answer the dispatcher gives in the
  // same envelope as the shell operations.
  dispatcher_.dispatch(name, args_json, commands::Caller{label},
                       [reply = std::move(reply)](Answer a) { reply(envelope(a)); });
}

platform::Status PageCalls::deliver(const std::string& label, const std::string& event, const json& payload) {
  // Goes straight to the platform without a listening check or a place in the held queue, so
  // callers check first that the page listens.
  return host_.platform.emit_to(label, event, dump(payload));
}

void PageCalls::shell(const std::string& label, const std::string& op, const json& args, platform::Reply reply) {
  auto& p = host_.platform;
  auto event_name = [&]() -> std::optional<std::string> {
    auto it = args.find("event");
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };

  if (op == "app.name") return reply(ok(std::string(config::kDisplayName)));
  if (op == "app.version") return reply(ok(std::string(config::kVersion)));
  if (op == "app.identifier") return reply(ok(std::string(config::kAppId)));
  if (op == "app.supports_multiple_windows") return reply(ok(true));
  if (op == "app.platform_version") {
    // The value reported is the kernel's release string, not the distribution's version.
    struct utsname u{};
    return reply(::uname(&u) == 0 ? ok(std::string(u.release)) : fail("the system's version is unknown"));
  }
  // Run from its build folder, not from an installed package.
  if (op == "app.bundle_type") return reply(ok(nullptr));

  if (op == "event.listen" || op == "event.unlisten") {
    auto ev = event_name();
    if (!ev) return reply(fail("invalid args `event` for command `" + op + "`"));
    if (op == "event.unlisten") {
      host_.events.page_unlisten(label, *ev);
      return reply(ok(nullptr));
    }
    // The listen must be recorded before page_listened runs, because that sends only those held
    // messages whose event the page is known to listen for.
    host_.events.page_listen(label, *ev);
    reply(ok(nullptr));
    page_listened(host_, label);
    return;
  }
  if (op == "event.emit" || op == "event.emit_to") {
    auto ev = event_name();
    if (!ev) return reply(fail("invalid args `event` for command `" + op + "`"));
    // A missing payload is sent as null, so listeners get a value either way.
    json payload = args.contains("payload") ? args["payload"] : json(nullptr);
    if (op == "event.emit_to") {
      std::string target = optional_string(args, "target");
      // An event for a page that does not listen is dropped, not held, and the sender still gets a
      // success.
      if (host_.events.page_listens(target, *ev)) deliver(target, *ev, payload);
      return reply(ok(nullptr));
    }
    // Answer first: a host listener may run a long job on the main thread.
    reply(ok(nullptr));
    host_.events.notify_host(label, *ev, payload);
    // The list is built after the host listeners have run, so it reflects their changes. The
    // sending page is included if it listens for the event itself.
    for (const std::string& l : host_.events.pages_listening(*ev)) deliver(l, *ev, payload);
    return;
  }

  if (op == "dialog.message" || op == "dialog.confirm") {
    platform::MessageOptions o;
    o.message = optional_string(args, "message");
    o.title = optional_string(args, "title", std::string(config::kDisplayName));
    o.kind = optional_string(args, "kind", "info");
    if (op == "dialog.confirm") {
      o.ok_label = optional_string(args, "okLabel", "OK");
      // A confirm has a cancel button even when the page names none; a plain message gets one only
      // if the page gives it a label.
      o.cancel_label = optional_string(args, "cancelLabel", "Cancel");
    } else {
      o.ok_label = optional_string(args, "okLabel", "OK");
      if (auto it = args.find("cancelLabel"); it != args.end() && it->is_string()) o.cancel_label = it->get<std::string>();
    }
    // The callback keeps its own copy of the reply, since the answer comes after this function has
    // returned.
    p.message_dialog(label, o, [reply](bool pressed_ok) { reply(ok(pressed_ok)); });
    return;
  }
  if (op == "dialog.open") {
    auto o = dialog_options(args);
    bool multiple = o.multiple;
    p.open_dialog(label, o, [reply, multiple](std::vector<std::string> paths) {
      // No paths gives null, whether or not several were allowed. Otherwise the page gets an array
      // if it asked for `multiple`, even for one file, and a single string if not.
      if (paths.empty()) return reply(ok(nullptr));
      for (std::string& path : paths) path = path_text::to_page(path);
      if (multiple) return reply(ok(paths));
      reply(ok(paths.front()));
    });
    return;
  }
  if (op == "dialog.save") {
    p.save_dialog(label, dialog_options(args), [reply](std::optional<std::string> path) {
      reply(path ? ok(path_text::to_page(*path)) : ok(nullptr));
    });
    return;
  }

  if (op == "opener.open_url") {
    std::string url = optional_string(args, "url");
    // This check looks at the address itself, on top of the permission for the operation that
    // handle has already made.
    if (!permissions::opener_url_allowed(url)) return reply(fail("Not allowed to open " + url));
    return reply(status_reply(p.open_uri(url)));
  }
  if (op == "opener.reveal") {
    std::string path = path_text::from_page(optional_string(args, "path"));
    if (path.empty()) return reply(fail("invalid args `path` for command `opener.reveal`"));
    return reply(status_reply(p.reveal(path)));
  }

  if (op.rfind("path.", 0) == 0) {
    // The 5 is the length of "path.". When path_operation gives no answer, control falls through
    // to the checks below, which is how path.resolve_directory is reached.
    if (auto answer = path_operation(op.substr(5), args))
      return reply(answer->error.empty() ? ok(answer->value) : fail(answer->error));
  }
  if (op == "path.resolve_directory") {
    auto dir = well_known_directory(optional_string(args, "directory"));
    return reply(dir ? ok(path_text::to_page(*dir)) : fail("Unknown directory " + optional_string(args, "directory")));
  }

  // The window operations act on the calling view's own label, so no argument can point them at
  // another window.
  if (op == "window.label") return reply(ok(label));
  if (op == "window.title") {
    auto t = p.title(label);
    return reply(t ? ok(*t) : fail("window not found: " + label));
  }
  if (op == "window.set_title") return reply(status_reply(p.set_title(label, optional_string(args, "title"))));
  if (op == "window.set_focus") {
    p.focus_window(label);
    return reply(ok(nullptr));
  }
  if (op == "window.set_theme") {
    auto it = args.find("theme");
    std::optional<std::string> theme;
    // Any other value, or none, leaves the theme empty, which is passed on as no fixed choice
    // between light and dark.
    if (it != args.end() && it->is_string() && (*it == "light" || *it == "dark")) theme = it->get<std::string>();
    p.set_theme(theme);
    return reply(ok(nullptr));
  }
  if (op == "window.close") {
    // Answer before the close runs: the page may be destroyed by it.
    reply(ok(nullptr));
    p.request_close(label);
    return;
  }
  if (op == "window.destroy") {
    // The reply goes first because the page it is meant for is about to go away.
    reply(ok(nullptr));
    p.destroy_window(label);
    return;
  }
  if (op == "window.start_dragging") return reply(status_reply(p.start_drag(label)));
  if (op == "window.toggle_maximize") return reply(status_reply(p.toggle_maximize(label)));
  if (op == "window.is_focused" || op == "window.is_fullscreen" || op == "window.is_maximized" ||
      op == "window.is_visible") {
    auto f = p.flags(label);
    // No flags means the window is unknown, which is reported as an error rather than as false.
    if (!f) return reply(fail("window not found: " + label));
    bool v = op == "window.is_focused" ? f->focused
             : op == "window.is_fullscreen" ? f->fullscreen
             : op == "window.is_maximized" ? f->maximized
                                            : f->visible;
    return reply(ok(v));
  }
  // Reached by a permitted name that no branch handles; the prefix is put back so the error shows
  // the name as the page called it.
  reply(fail("Command " + std::string(kShellPrefix) + op + " not found"));
}

}  // namespace tolvane::windows
