/*
 * Plays the window system for tests. Host calls change plain records such as `windows` and `sent`,
 * while the simulate_ methods feed events, drops and calls to the handlers the host has set. A
 * failure comes back as a Status holding the error text; std::nullopt means success. Dialog
 * answers and posted jobs share one queue and wait for run_posted. Methods that change the window
 * records hold one recursive mutex, but event handlers and queued jobs are run without taking it
 * here.
 */
#include "platform/fake/fake_platform.h"

namespace tolvane::platform {

// Takes no lock itself: every caller already holds the mutex, so the check and the change that
// follows it are one step.
Status FakePlatform::missing(const std::string& label) const {
  if (windows.count(label)) return std::nullopt;
  return "window not found: " + label;
}

// Jobs may post more jobs, and those run in the same call: with two queued, the first of which
// posts a third, the answer is 3. A job that always posts itself again keeps this from returning.
int FakePlatform::run_posted() {
  int ran = 0;
  for (;;) {
    std::function<void()> job;
    {
      auto l = lock();
      if (jobs_.empty()) return ran;
      // Moved out before the pop destroys the queue's element, then run after the lock is
      // released, so other threads can post meanwhile.
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
    ++ran;
  }
}

// The handler runs first, so on Destroyed it can still look the window up; the record is erased
// afterwards whatever the handler answers. Without a handler nothing is refused.
bool FakePlatform::simulate_event(const std::string& label, WindowEvent event) {
  bool refused = event_handler_ ? event_handler_(label, event) : false;
  if (event == WindowEvent::Destroyed) {
    auto l = lock();
    windows.erase(label);
  }
  return refused;
}

// The call handler is not checked, unlike the event and drop handlers, so set_call_handler must
// come first.
void FakePlatform::simulate_call(const std::string& label, const std::string& name, const std::string& args,
                                 Reply reply) {
  call_handler_(label, name, args, std::move(reply));
}

void FakePlatform::set_call_handler(CallHandler handler) { call_handler_ = std::move(handler); }
void FakePlatform::set_window_event_handler(WindowEventHandler handler) { event_handler_ = std::move(handler); }
void FakePlatform::set_drop_handler(DropHandler handler) { drop_handler_ = std::move(handler); }

void FakePlatform::simulate_drop(const std::string& label, const std::vector<std::string>& paths) {
  if (drop_handler_) drop_handler_(label, paths);
}

// An injected failure returns before anything is recorded. Creating a label twice replaces its
// record with a fresh one, unfocused and with no copies, and lists the label twice in `created`.
Status FakePlatform::create_window(const WindowSpec& spec) {
  auto l = lock();
  if (fail_create) return fail_create;
  Window w;
  w.spec = spec;
  w.visible = spec.visible;
  w.title = spec.title;
  windows[spec.label] = w;
  created.push_back(spec.label);
  return std::nullopt;
}

std::vector<std::string> FakePlatform::window_labels() const {
  // Const methods lock the mutex directly because lock() is not const.
  std::lock_guard l(mutex_);
  std::vector<std::string> out;
  // Labels come out in the map's sorted order; `created` has the order of creation.
  for (const auto& [label, w] : windows) out.push_back(label);
  return out;
}

bool FakePlatform::any_window_visible() const {
  std::lock_guard l(mutex_);
  for (const auto& [label, w] : windows)
    if (w.visible) return true;
  return false;
}

std::optional<std::string> FakePlatform::focused_label() const {
  std::lock_guard l(mutex_);
  for (const auto& [label, w] : windows)
    if (w.focused) return label;
  return std::nullopt;
}

// The request is recorded even for an unknown label, but then the focus stays where it was.
void FakePlatform::focus_window(const std::string& label) {
  auto l = lock();
  focus_calls.push_back(label);
  if (!windows.count(label)) return;
  // Clears every other window's flag in the same pass, so one window at most is focused
  // afterwards.
  for (auto& [other, w] : windows) w.focused = other == label;
}

Status FakePlatform::show_window(const std::string& label) {
  auto l = lock();
  if (auto e = missing(label)) return e;
  // operator[] would add an empty window for an unknown label; the check above prevents that.
  windows[label].visible = true;
  return std::nullopt;
}

// The injected failure is tested before the label, and a failed send leaves no entry in `sent`.
Status FakePlatform::emit_to(const std::string& label, const std::string& event, const std::string& payload,
                             Unread unread) {
  auto l = lock();
  if (fail_emit) return fail_emit;
  if (auto e = missing(label)) return e;
  sent.push_back({label, event, payload, std::move(unread)});
  return std::nullopt;
}

// One `dark` value serves all windows; the label only decides whether there is an answer.
std::optional<bool> FakePlatform::dark_appearance(const std::string& label) {
  auto l = lock();
  if (!windows.count(label)) return std::nullopt;
  return dark;
}

Status FakePlatform::set_background(const std::string& label, unsigned rgba) {
  auto l = lock();
  if (auto e = missing(label)) return e;
  windows[label].background = rgba;
  return std::nullopt;
}

void FakePlatform::set_document_edited(const std::string& label, bool edited) {
  auto l = lock();
  if (windows.count(label)) windows[label].edited = edited;
}

Status FakePlatform::copy_page(const std::string& label) {
  auto l = lock();
  if (auto e = missing(label)) return e;
  windows[label].copies++;
  return std::nullopt;
}

// Both windows must exist, and only the new one's record changes: add_tab("a", "b") sets the
// `tab_after` of "b" to "a".
Status FakePlatform::add_tab(const std::string& after_label, const std::string& new_label) {
  auto l = lock();
  if (fail_add_tab) return fail_add_tab;
  if (auto e = missing(after_label)) return e;
  if (auto e = missing(new_label)) return e;
  windows[new_label].tab_after = after_label;
  return std::nullopt;
}

Status FakePlatform::set_title(const std::string& label, const std::string& title) {
  auto l = lock();
  if (auto e = missing(label)) return e;
  windows[label].title = title;
  return std::nullopt;
}

std::optional<std::string> FakePlatform::title(const std::string& label) {
  auto l = lock();
  if (!windows.count(label)) return std::nullopt;
  return windows[label].title;
}

Status FakePlatform::request_close(const std::string& label) {
  {
    auto l = lock();
    if (auto e = missing(label)) return e;
  }
  // A refusal is not an error: the window stays and the result is still success. Otherwise the
  // handler sees CloseRequested and then Destroyed.
  if (!simulate_event(label, WindowEvent::CloseRequested)) return destroy_window(label);
  return std::nullopt;
}

Status FakePlatform::destroy_window(const std::string& label) {
  {
    auto l = lock();
    if (auto e = missing(label)) return e;
  }
  // The record is erased inside simulate_event. The handler's answer is ignored, as destruction
  // cannot be refused.
  simulate_event(label, WindowEvent::Destroyed);
  return std::nullopt;
}

Status FakePlatform::start_drag(const std::string& label) {
  auto l = lock();
  return missing(label);
}

Status FakePlatform::toggle_maximize(const std::string& label) {
  auto l = lock();
  return missing(label);
}

std::optional<Platform::WindowFlags> FakePlatform::flags(const std::string& label) {
  auto l = lock();
  if (!windows.count(label)) return std::nullopt;
  const Window& w = windows[label];
  // The two middle flags are fixed at false; toggle_maximize changes nothing here.
  return WindowFlags{w.focused, false, false, w.visible};
}

void FakePlatform::set_theme(std::optional<std::string> t) {
  auto l = lock();
  theme = std::move(t);
}

// The answer is taken now, so changing `dialog_answer` later does not affect this dialog. `done`
// runs only when the queue does, never inside this call.
void FakePlatform::message_dialog(const std::string&, const MessageOptions& options, std::function<void(bool)> done) {
  bool answer;
  {
    auto l = lock();
    messages.push_back(options);
    answer = dialog_answer;
  }
  post_main([done, answer] { done(answer); });
}

void FakePlatform::open_dialog(const std::string&, const FileDialogOptions&,
                               std::function<void(std::vector<std::string>)> done) {
  auto answer = open_answer;
  post_main([done, answer] { done(answer); });
}

void FakePlatform::save_dialog(const std::string&, const FileDialogOptions&,
                               std::function<void(std::optional<std::string>)> done) {
  auto answer = save_answer;
  post_main([done, answer] { done(answer); });
}

Status FakePlatform::open_uri(const std::string& uri) {
  auto l = lock();
  opened_uris.push_back(uri);
  return std::nullopt;
}

Status FakePlatform::reveal(const std::string&) { return std::nullopt; }

// Needs an existing window. A new peek starts visible; one hidden by place_peek stays hidden when
// opened again, until close_peek drops its record.
Status FakePlatform::open_peek(const std::string& label, const std::string& url, const PeekPlace& place, bool local) {
  auto l = lock();
  if (!windows.count(label)) return missing(label);
  Peek& p = peeks[label];  // a view that exists keeps its hidden state
  p.url = url;
  p.place = place;
  p.local = local;
  return std::nullopt;
}

void FakePlatform::place_peek(const std::string& label, const PeekPlace& place, bool visible) {
  auto l = lock();
  auto it = peeks.find(label);
  if (it == peeks.end()) return;
  it->second.place = place;
  it->second.visible = visible;
}

void FakePlatform::close_peek(const std::string& label) {
  auto l = lock();
  peeks.erase(label);
}

// Only queues, even when the caller counts as being on the main thread.
void FakePlatform::post_main(std::function<void()> job) {
  auto l = lock();
  jobs_.push_back(std::move(job));
}

bool FakePlatform::on_main_thread() const { return main_everywhere; }

}  // namespace tolvane::platform
