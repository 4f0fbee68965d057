// Decoding of the page's menu event payloads: a JSON string whose content is
// application/x-www-form-urlencoded text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::menu {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Removes every double quote at the start and at the end; nothing else.
std::string_view trim_quotes(std::string_view payload);

// application/x-www-form-urlencoded parsing: "&" between pairs (empty ones
// skipped), the first "=" between name and value, "+" for a blank, "%" and two
// hex digits for a byte; a "%" without two hex digits stays as it is. Bytes
// that are not valid UTF-8 become U+FFFD.
Pairs parse_query_pairs(std::string_view text);

// The payload as the page sends it: a JSON string (possibly with escapes)
// holding the form text. A payload that is not a JSON string is read after
// trim_quotes.
Pairs decode_payload(std::string_view payload);

// Replaces invalid UTF-8 sequences with U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace tolvane::menu
