/*
 * Turns a menu event payload into name and value pairs. decode_payload strips the JSON layer,
 * parse_query_pairs splits the form text, and each name and value is then percent-decoded and
 * repaired to valid UTF-8. Splitting comes before decoding, so an escaped "&" or "=" inside a
 * value stays part of it.
 */
#include "menu/form.h"

#include <nlohmann/json.hpp>

namespace tolvane::menu {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view s) {
  std::string bytes;
  bytes.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // Only a literal plus becomes a blank; "%2B" is written out as "+" and not looked at again.
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  // The repair waits until all escapes are decoded, since a character such as "%C3%A9" is complete
  // only once both its bytes are there.
  return to_valid_utf8(bytes);
}

}  // namespace

std::string to_valid_utf8(std::string_view s) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < s.size()) {
    unsigned char c = byte(i);
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (c < 0x80) len = 1;
    else if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) { len = 3; lo = 0xA0; }
    else if (c >= 0xE1 && c <= 0xEC) len = 3;
    else if (c == 0xED) { len = 3; hi = 0x9F; }
    else if (c >= 0xEE && c <= 0xEF) len = 3;
    else if (c == 0xF0) { len = 4; lo = 0x90; }
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) { len = 4; hi = 0x8F; }
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // Maximal subpart: stop at the first byte that does not continue the sequence.
    size_t k = 1;
    // k ends as the number of bytes that fit, at least 1, so the outer loop always advances. F0 9F
    // 41 stops at k = 2: one U+FFFD, then "A" is read afresh.
    for (; k < len && i + k < s.size(); ++k) {
      unsigned char b = byte(i + k);
      unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
      if (b < l || b > h) break;
    }
    if (k == len) out.append(s.substr(i, len));
    else out += kReplacement;
    i += k;
  }
  return out;
}

std::string_view trim_quotes(std::string_view p) {
  while (!p.empty() && p.front() == '"') p.remove_prefix(1);
  while (!p.empty() && p.back() == '"') p.remove_suffix(1);
  // The result is a view into the caller's text, which must outlive it. Escapes inside are left
  // alone.
  return p;
}

Pairs parse_query_pairs(std::string_view text) {
  Pairs out;
  size_t pos = 0;
  // With "a=1&" the last turn sees an empty piece after the "&" and skips it.
  while (pos <= text.size()) {
    size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) amp = text.size();
    std::string_view pair = text.substr(pos, amp - pos);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      // "a=b=c" gives "a" and "b=c"; "a" alone gives an empty value, and "=b" an empty name.
      // Repeated names are all kept, in order.
      std::string_view name = eq == std::string_view::npos ? pair : pair.substr(0, eq);
      std::string_view value = eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
      out.emplace_back(percent_decode(name), percent_decode(value));
    }
    pos = amp + 1;
  }
  return out;
}

Pairs decode_payload(std::string_view payload) {
  // The page's emit carries a JSON value; a JSON string is unescaped properly
  // so a path holding a quote or a backslash survives. Anything else falls back
  // to the plain quote trimming.
  auto parsed = nlohmann::json::parse(payload, nullptr, /*allow_exceptions=*/false);
  // Invalid JSON gives a discarded value, which is not a string, so it takes the fallback. The
  // pairs own their text and do not depend on `parsed`.
  if (parsed.is_string()) return parse_query_pairs(parsed.get_ref<const std::string&>());
  return parse_query_pairs(trim_quotes(payload));
}

}  // namespace tolvane::menu
