/*
 * Fills the page bridge template with the run key and the asset token.
 */
#include "lib/bridge_script.h"

namespace tolvane::bridge {

// Generated from bridge.js and web/core/host-ipc.ts.
extern const char kBridgeTemplate[];
extern const char kObjectName[];

std::string_view object_name() { return kObjectName; }

std::string script(std::string_view key, std::string_view asset_token) {
  std::string text = kBridgeTemplate;
  for (auto [marker, value] : {std::pair<std::string_view, std::string_view>{"__TOLVANE_RUN_KEY__", key},
                               {"__TOLVANE_ASSET_TOKEN__", asset_token}}) {
    // Only the first occurrence of a marker is replaced, and an absent marker is passed over
    // silently.
    auto pos = text.find(marker);
    if (pos != std::string::npos) text.replace(pos, marker.size(), value);
  }
  return text;
}

}  // namespace tolvane::bridge
