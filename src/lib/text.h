// Small text helpers shared by page serving and the local-file scheme.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvane::text {

// Replaces every maximal invalid UTF-8 sequence with one U+FFFD, as a
// browser's TextDecoder does.
std::string utf8_lossy(std::string_view bytes);

// Decodes %XX escapes byte for byte; a malformed escape is kept as written.
std::string percent_decode(std::string_view s);

// Encodes everything except unreserved characters (as encodeURIComponent).
std::string percent_encode_component(std::string_view s);

std::string base64(std::span<const std::uint8_t> data);

// The bytes of standard base64 text (padding required, no white space);
// none for anything else.
std::optional<std::string> base64_decode(std::string_view text);

// 32 random bytes from the kernel, as hex; empty when no randomness is
// available (callers must refuse to run without it).
std::string random_key();

}  // namespace tolvane::text
