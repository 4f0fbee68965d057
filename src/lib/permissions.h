// Which built-in window-system services a page may call. The host's own
// commands need no permission; only these services are checked.
#pragma once

#include <string_view>

namespace tolvane::permissions {

// Document windows are `main` and "doc-" followed by anything.
bool is_document_label(std::string_view label);

// `operation` is "service.op", e.g. "window.set_title".
bool allowed(std::string_view label, std::string_view operation);

// The link opener opens only http, https, mailto and tel addresses.
bool opener_url_allowed(std::string_view url);

}  // namespace tolvane::permissions
