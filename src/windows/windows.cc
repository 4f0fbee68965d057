/*
 * Chooses the window for an opened file and follows document windows from creation to destruction.
 * open_path decides under the registry lock and acts after releasing it. create_document_window
 * records what a page will ask for before the window exists, and on_window_event clears those
 * records when it is destroyed. Until setup has marked the registry ready, paths are queued.
 */
#include "windows/windows.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "lib/config.h"
#include "lib/path_text.h"
#include "windows/page_mail.h"

namespace tolvane::windows {

using platform::run_on_main;

void focus_window(Host& host, const std::string& label) {
  run_on_main(host.platform, [&] { host.platform.focus_window(label); });
}

bool focus_if_open(Host& host, const std::optional<std::string>& path) {
  if (!path) return false;
  // Just the label leaves the lock; the focusing, a window-system call, happens after it.
  auto label = host.docs.with([&](DocsData& d) { return find_window_for_path(d, *path); });
  if (!label) return false;
  focus_window(host, *label);
  return true;
}

Status open_path(Host& host, const std::string& path) {
  // Listed before locking: the lock is never held across window-system calls.
  std::vector<std::string> open_labels = host.platform.window_labels();

  enum class Route { Queued, Focus, Reuse, Pending, Create };
  // Carries the choice out of the lock as plain data, so the switch below can call the platform
  // without holding it.
  struct Decision { Route route; std::string label; };
  Decision d = host.docs.with([&](DocsData& docs) -> Decision {
    if (!docs.ready) {
      docs.queued_paths.push_back(path);
      return {Route::Queued, {}};
    }
    // Comes before the other routes so that a file already shown is not opened a second time.
    if (auto label = find_window_for_path(docs, path)) return {Route::Focus, *label};
    for (auto& [label, state] : docs.windows) {
      // The window is claimed under the lock, before its page hears of the file. With one blank
      // window and two files opened in quick succession, the second finds `blank` already false
      // and moves on to another route.
      if (state.blank && !state.dirty) {
        state.path = path;
        state.blank = false;
        return {Route::Reuse, label};
      }
    }
    for (const std::string& label : open_labels) {
      // A window with none of these marks has a page that has not yet asked for its path, so a
      // path left here will be collected by take_pending_path. A page that has already answered
      // would miss it.
      if (docs.windows.count(label) || docs.pending_paths.count(label) || docs.fresh_windows.count(label) ||
          docs.answered.count(label))
        continue;
      docs.pending_paths[label] = path;
      return {Route::Pending, label};
    }
    return {Route::Create, {}};
  });

  switch (d.route) {
    case Route::Queued:
      return std::nullopt;
    case Route::Focus:
    // Focusing is enough here: the page fetches its pending path itself when it starts.
    case Route::Pending:
      focus_window(host, d.label);
      return std::nullopt;
    case Route::Reuse: {
      Status sent;
      // Dumped as a JSON string, so quotes and backslashes in a path arrive escaped.
      std::string payload = nlohmann::json(path_text::to_page(path)).dump();
      run_on_main(host.platform, [&] { sent = send_to_page(host, d.label, "open-path", payload); });
      if (sent) return sent;
      focus_window(host, d.label);
      return std::nullopt;
    }
    case Route::Create: {
      Created c = create_document_window(host, path, false, true);
      if (!c.ok()) return c.error;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

Created create_document_window(Host& host, const std::optional<std::string>& path, bool fresh, bool visible) {
  // Path and freshness are recorded before the window is built, so they are there however early
  // its page asks. The same marks keep a concurrent open_path from leaving another path with this
  // label.
  std::string label = host.docs.with([&](DocsData& docs) {
    std::string l = next_label(docs);
    if (path) docs.pending_paths[l] = *path;
    if (fresh) docs.fresh_windows.insert(l);
    return l;
  });

  platform::WindowSpec spec;
  spec.label = label;
  spec.url = std::string(config::kStartUrl);
  spec.title = std::string(config::kDisplayName);
  spec.width = config::kWindowWidth;
  spec.height = config::kWindowHeight;
  spec.min_width = config::kWindowMinWidth;
  spec.min_height = config::kWindowMinHeight;
  spec.visible = visible;

  Status failed;
  run_on_main(host.platform, [&] {
    failed = host.platform.create_window(spec);
    if (failed) return;
    // Asked for after creation because the appearance is looked up by the window's label. Just the
    // dark case sets a background.
    auto dark = host.platform.dark_appearance(label);
    if (!dark) {
      failed = "cannot read the window's appearance";
      return;
    }
    if (*dark) failed = host.platform.set_background(label, kDarkBackground);
  });
  if (failed) {
    // A window that never came to be must not keep its path: that file could
    // otherwise never be opened again in this run. The number stays used.
    auto labels = host.platform.window_labels();
    // Failure does not prove the window is absent: reading the appearance can fail after
    // create_window succeeded. The records are then kept, since the page may still ask for its
    // path.
    bool built = std::find(labels.begin(), labels.end(), label) != labels.end();
    if (!built) host.docs.with([&](DocsData& docs) {
      forget_window(docs, label);
      return 0;
    });
    return {"", *failed};
  }
  return {label, ""};
}

bool on_window_event(Host& host, const std::string& label, platform::WindowEvent event) {
  using platform::WindowEvent;
  switch (event) {
    case WindowEvent::Destroyed:
      // The hook is installed by register_peek_commands and is empty on a host where that has not
      // run.
      if (host.close_peek_view) host.close_peek_view(label);
      host.docs.with([&](DocsData& docs) {
        forget_window(docs, label);
        return 0;
      });
      host.events.forget(label);
      host.held.forget(label);
      return false;
    case WindowEvent::PageEnded:
      // Its listeners ended with it; what is sent now waits for the reloaded page.
      host.events.forget(label);
      return false;
    case WindowEvent::PageLoadStarted:
      // A new page starts with no listeners of its own.
      host.events.forget(label);
      [[fallthrough]];
    case WindowEvent::PageLoadFinished:
      // Reached at both the start and the end of a load. The end does not forget listeners,
      // because the new page may have registered its own by then.
      if (host.close_peek_view) host.close_peek_view(label);
      return false;
    case WindowEvent::CloseRequested:
      // The page decides (it may hold unsaved changes); a page that does not
      // listen, or has crashed, lets the window close.
      if (!host.events.page_listens(label, kCloseRequestedEvent)) return false;
      // True keeps the window open while the page decides. If the message cannot be sent, the
      // result is false and the window closes.
      return !send_to_page(host, label, kCloseRequestedEvent, "null").has_value();
  }
  return false;
}

Status setup(Host& host) {
  // Setting `ready` and emptying the queue in one locked step means a path is either in `early` or
  // routed by its own open_path call, with none lost between.
  std::vector<std::string> early = host.docs.with([](DocsData& docs) {
    docs.ready = true;
    return std::exchange(docs.queued_paths, {});
  });
  Created first = create_document_window(host, std::nullopt, false, true);
  if (!first.ok()) return first.error;
  // The first window carries no marks until its page asks, so it can take the first early path as
  // pending. With "a" and "b" queued, "a" may go there, and "b" then needs another window. The
  // first error ends the loop.
  for (const std::string& path : early)
    if (auto err = open_path(host, path)) return err;
  return std::nullopt;
}

}  // namespace tolvane::windows
