/*
 * Registers the commands by which a page collects what the registry holds for its window, reports
 * its state and opens further documents. Registry entries are reached inside host.docs.with under
 * the caller's label, and platform calls are made outside it. Synchronous handlers return their
 * answer; the asynchronous ones call respond once on whichever path they take.
 */
#include "windows/window_commands.h"

#include "commands/args.h"
#include "lib/path_text.h"
#include "windows/windows.h"

namespace tolvane::windows {

using commands::Answer;
using commands::ArgReader;
using commands::Caller;

void register_window_commands(commands::Dispatcher& dispatcher, Host& host) {
  dispatcher.add_sync("take_pending_path", [&host](const nlohmann::json&, const Caller& caller) {
    auto path = host.docs.with([&](DocsData& docs) {
      // Marked in the same locked step that takes the path. open_path leaves pending paths for
      // unmarked windows, so it cannot leave one here after this page has already asked.
      docs.answered.insert(caller.label);
      return remove_pending_path(docs, caller.label);
    });
    return Answer::json(path ? nlohmann::json(path_text::to_page(*path)) : nlohmann::json(nullptr));
  });

  // A copy asked for from the menu bar arrives without a click in the page,
  // so the page's own copy is refused: the view's Copy gives it a trusted
  // copy event whose clipboard data it fills.
  dispatcher.add_sync("copy_page", [&host](const nlohmann::json&, const Caller& caller) {
    auto status = host.platform.copy_page(caller.label);
    return status ? Answer::error(*status) : Answer::json(nullptr);
  });

  dispatcher.add_sync("take_fresh", [&host](const nlohmann::json&, const Caller& caller) {
    bool fresh = host.docs.with([&](DocsData& docs) { return take_fresh_label(docs, caller.label); });
    return Answer::json(fresh);
  });

  dispatcher.add_sync("set_window_state", [&host](const nlohmann::json& args, const Caller& caller) {
    ArgReader in(args, "set_window_state");
    WindowState state;
    state.path = in.optional_path("path");
    state.dirty = in.flag("dirty");
    state.blank = in.flag("blank");
    host.docs.with([&](DocsData& docs) {
      // Replaces the whole state, or creates it on the first report. From then on open_path may
      // reuse this window while it is blank and not dirty, and no longer counts it as one whose
      // page has not started.
      docs.windows[caller.label] = state;
      return 0;
    });
    // Copies for the posted job, which may run after this handler and its arguments are gone.
    bool dirty = state.dirty;
    std::string label = caller.label;
    if (host.platform.on_main_thread()) host.platform.set_document_edited(label, dirty);
    else host.platform.post_main([&host, label, dirty] { host.platform.set_document_edited(label, dirty); });
    return Answer::json(nullptr);
  });

  dispatcher.add_async("open_window", [&host](const nlohmann::json& args, const Caller&, commands::Respond respond) {
    ArgReader in(args, "open_window");
    auto path = in.optional_path("path");
    bool fresh = in.flag_or_false("fresh");
    // A file that is already open has its window focused instead of a second one made. Without a
    // path this is false, and an empty window is created below.
    if (focus_if_open(host, path)) return respond(Answer::json(nullptr));
    Created c = create_document_window(host, path, fresh, true);
    respond(c.ok() ? Answer::json(nullptr) : Answer::error(c.error));
  });

  dispatcher.add_async("open_tab", [&host](const nlohmann::json& args, const Caller& caller,
                                           commands::Respond respond) {
    ArgReader in(args, "open_tab");
    auto path = in.optional_path("path");
    bool fresh = in.flag("fresh");
    if (focus_if_open(host, path)) return respond(Answer::json(nullptr));
    // Built hidden (the last argument), because the steps below show it once it is a tab.
    Created c = create_document_window(host, path, fresh, false);
    if (!c.ok()) return respond(Answer::error(c.error));
    // The window joins the caller's tabs before it is shown, so it never
    // appears as a separate window first.
    platform::Status failed;
    // `failed` is captured by reference and read just after, which relies on run_on_main finishing
    // the job before it returns.
    platform::run_on_main(host.platform, [&] {
      // Each step needs the one before it to have worked; the first failure skips the rest and
      // becomes the answer.
      failed = host.platform.add_tab(caller.label, c.label);
      if (failed) return;
      failed = host.platform.show_window(c.label);
      if (failed) return;
      host.platform.focus_window(c.label);
    });
    respond(failed ? Answer::error(*failed) : Answer::json(nullptr));
  });
}

}  // namespace tolvane::windows
