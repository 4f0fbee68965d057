// Answers the web views' requests for embedded pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/assets.h"

namespace tolvane::serve {

struct PageAnswer {
  std::string path;                  // the table entry that answered
  std::string content_type;
  std::vector<std::uint8_t> body;
  std::optional<std::string> policy; // content-security policy, HTML pages only
};

// The table path for a request path, after decoding and the fallbacks
// (".html", "/index.html", then the landing page). Nothing when the request
// holds a NUL, "." or ".." segment, or the landing page itself is missing.
std::optional<std::string> resolve(const assets::Table& table, std::string_view request_path);

std::string content_type(std::string_view path);

std::optional<PageAnswer> answer(const assets::Table& table, std::string_view request_path);

}  // namespace tolvane::serve
