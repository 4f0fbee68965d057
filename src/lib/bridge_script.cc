#include "lib/bridge_script.h"

namespace tolvane::bridge {

// Generated from bridge.js and web/shell/host-ipc.ts.
extern const char kBridgeTemplate[];
extern const char kObjectName[];

std::string_view object_name() { return kObjectName; }

std::string script(std::string_view key) {
  std::string text = kBridgeTemplate;
  const std::string marker = "__TOLVANE_RUN_KEY__";
  auto pos = text.find(marker);
  if (pos != std::string::npos) text.replace(pos, marker.size(), key);
  return text;
}

}  // namespace tolvane::bridge
