// Every call a page makes arrives here with the label of the calling view:
// the window system's built-in services ("shell:" names, checked against the
// permission list) and the host's own commands (through the dispatcher).
#pragma once

#include <string>

#include "commands/dispatcher.h"
#include "windows/host.h"

namespace tolvane::windows {

inline constexpr std::string_view kShellPrefix = "shell:";

// The reply envelope the bridge decodes: {"ok":true,"value":...},
// {"ok":true,"bytes":"<base64>"} or {"ok":false,"error":"text"}.
std::string envelope(const commands::Answer& answer);

class PageCalls {
 public:
  PageCalls(Host& host, const commands::Dispatcher& dispatcher) : host_(host), dispatcher_(dispatcher) {}
  void handle(const std::string& label, const std::string& name, const std::string& args_json,
              platform::Reply reply);

  // Sends an event to one page (main thread).
  platform::Status deliver(const std::string& label, const std::string& event, const nlohmann::json& payload);

 private:
  void shell(const std::string& label, const std::string& op, const nlohmann::json& args, platform::Reply reply);
  Host& host_;
  const commands::Dispatcher& dispatcher_;
};

}  // namespace tolvane::windows
