#include "menu/menu_events.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "lib/path_text.h"
#include "menu/form.h"

namespace tolvane::menu {

std::string recent_label(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void MenuEvents::on_menu_event(std::string_view id) {
  if (id == "quit") {
    quit();
  } else if (id == "new-window") {
    host_.new_window();
  } else if (id == "always-on-top") {
    run_native_command("always-on-top");
  } else if (id.starts_with(kRecentPrefix)) {
    std::string path = path_text::from_page(id.substr(kRecentPrefix.size()));
    // Only what Open Recent can hold: an absolute path of a regular file.
    if (!path.empty() && path.front() == '/' && host_.is_regular_file(path)) host_.open_path(path);
  } else if (auto focused = host_.focused_window()) {
    host_.emit(*focused, kMenuEvent, nlohmann::json(std::string(id)).dump());
  } else if (id == "new") {
    host_.new_window();
  }
}

bool MenuEvents::on_page_event(const std::string& sender, std::string_view event, std::string_view payload) {
  if (event == kMenuStateEvent) on_menu_state(sender, payload);
  else if (event == kMenuRecentEvent) on_menu_recent(payload);
  else if (event == kNativeCommandEvent) on_native_command(payload);
  else if (event == kQuitReadyEvent) quit_ready(sender);
  else return false;
  return true;
}

bool host_owned_id(std::string_view id) {
  return id == "quit" || id == "new" || id == "new-window" || id == "always-on-top" || id == "fullscreen";
}

void MenuEvents::on_menu_state(const std::string& sender, std::string_view payload) {
  // The window is the view that sent the report: a page cannot speak for
  // another window, whatever its "window" pair says.
  std::vector<std::string> on;
  // Items nothing on the page acts on yet show disabled until it reports them.
  std::vector<std::string> off;
  for (auto& [name, value] : decode_payload(payload)) {
    if (name == "on") on.push_back(std::move(value));
    else if (name == "off" && !host_owned_id(value)) off.push_back(std::move(value));
  }
  view_.set_disabled(off);
  bool exists = !sender.empty() && host_.window_exists(sender);
  for (const std::string& id : view_.check_ids()) {
    bool tick = id == "always-on-top" && exists ? host_.is_keep_above(sender)
                                                : std::find(on.begin(), on.end(), id) != on.end();
    view_.set_check(id, tick);
  }
}

void MenuEvents::on_menu_recent(std::string_view payload) {
  if (!view_.has_recent()) return;
  std::vector<std::pair<std::string, std::string>> items;
  for (auto& [name, path] : decode_payload(payload)) {
    // Open Recent only ever offers absolute paths of regular files.
    if (path.empty() || path.front() != '/' || !host_.is_regular_file(path)) continue;
    std::string label = recent_label(path);
    items.emplace_back(std::move(path), std::move(label));
  }
  view_.set_recent(items);
}

void MenuEvents::on_native_command(std::string_view payload) {
  auto parsed = nlohmann::json::parse(payload, nullptr, false);
  run_native_command(parsed.is_string() ? parsed.get_ref<const std::string&>() : std::string(trim_quotes(payload)));
}

void MenuEvents::run_native_command(std::string_view name) {
  auto focused = host_.focused_window();
  if (!focused) return;
  if (name == "fullscreen") {
    host_.set_fullscreen(*focused, !host_.is_fullscreen(*focused));
  } else if (name == "always-on-top") {
    bool on = !host_.is_keep_above(*focused);
    host_.set_keep_above(*focused, on);
    auto ids = view_.check_ids();
    if (std::find(ids.begin(), ids.end(), "always-on-top") != ids.end()) view_.set_check("always-on-top", on);
  }
}

void MenuEvents::quit() {
  if (phase_ != Phase::Idle) return;  // a second Quit while one is under way
  phase_ = Phase::Preparing;
  // Only pages that listen can get ready; the others are not waited for.
  waiting_.clear();
  for (std::string& label : host_.window_labels())
    if (host_.page_listens(label, kBeforeQuitEvent)) waiting_.push_back(std::move(label));
  if (waiting_.empty()) {
    quit_check();
    return;
  }
  std::uint64_t round = ++quit_round_;
  for (const std::string& label : std::vector<std::string>(waiting_)) host_.emit(label, kBeforeQuitEvent, "null");
  host_.after(kQuitWaitMs, [this, round] {
    if (phase_ == Phase::Preparing && quit_round_ == round) quit_check();
  });
}

void MenuEvents::quit_ready(const std::string& label) { window_gone(label); }

void MenuEvents::window_gone(const std::string& label) {
  if (phase_ != Phase::Preparing) return;
  std::erase(waiting_, label);
  // Windows closed since Quit began will never answer.
  std::erase_if(waiting_, [this](const std::string& l) { return !host_.window_exists(l); });
  if (waiting_.empty()) quit_check();
}

void MenuEvents::quit_check() {
  waiting_.clear();
  ++quit_round_;  // the timer of this round no longer applies
  if (!host_.any_dirty()) {
    phase_ = Phase::Idle;
    host_.exit_app(0);
    return;
  }
  phase_ = Phase::Asking;
  host_.ask_quit([this](bool confirmed) {
    phase_ = Phase::Idle;
    if (confirmed) host_.exit_app(0);
  });
}

}  // namespace tolvane::menu
