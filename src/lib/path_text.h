// File paths between the host and its pages. A path is bytes; the page only
// ever holds JSON strings. A path that is valid UTF-8 crosses unchanged. A
// byte that is not part of valid UTF-8 (a Latin-1 name from an older system)
// crosses as U+FFFD, which the page shows as is, followed by an invisible
// variation selector that carries the byte, so the host gets the very same
// bytes back. A real U+FFFD that happens to stand before such a selector is
// marked with one more selector so that it stays text.
#pragma once

#include <string>
#include <string_view>

namespace tolvane::path_text {

// Bytes of a path as the page's text (always valid UTF-8).
std::string to_page(std::string_view path_bytes);

// The page's text of a path back to its bytes; the inverse of `to_page`.
// Text without the marks is taken as it is.
std::string from_page(std::string_view page_text);

}  // namespace tolvane::path_text
