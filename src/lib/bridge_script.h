// The page bridge injected into every document view, with this run's key
// and the token that local-file addresses carry.
#pragma once

#include <string>
#include <string_view>

namespace tolvane::bridge {

// Name of the injected object, read from web/core/host-ipc.ts at build time.
std::string_view object_name();

std::string script(std::string_view key, std::string_view asset_token);

}  // namespace tolvane::bridge
