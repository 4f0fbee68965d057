/*
 * Carries path bytes to page text and back without losing a byte. Both directions walk the input
 * with decode_at: to_page swaps a byte that does not decode for U+FFFD plus a selector computed
 * from it, and from_page looks for that pair and restores the byte. The two rely on the same
 * selector ranges, so a change on one side needs its counterpart on the other.
 */
#include "lib/path_text.h"

#include <cstdint>
#include <optional>

namespace tolvane::path_text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Variation selectors 17 to 256: ignorable, drawn as nothing.
constexpr char32_t kByteMarks = 0xE0100;            // + (byte - 0x80), 128 of them
// This is 0xE0180, the first selector after the 128 byte marks, so it can never be read as a byte.
constexpr char32_t kLiteralMark = kByteMarks + 0x80;  // a real U+FFFD stands before a mark
constexpr char32_t kLastSelector = 0xE01EF;

struct Decoded {
  char32_t code;
  std::size_t length;
};

// The valid UTF-8 character starting at `i`, if there is one.
std::optional<Decoded> decode_at(std::string_view s, std::size_t i) {
  // `i` must be below s.size(); the first byte is read without a check.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) return Decoded{b, 1};
  std::size_t need;
  char32_t code;
  unsigned char lower = 0x80, upper = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1, code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2, code = b & 0x0F;
    // The narrowed second-byte bounds shut out overlong forms (E0, F0), surrogates (ED) and codes
    // above U+10FFFF (F4).
    if (b == 0xE0) lower = 0xA0;
    if (b == 0xED) upper = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3, code = b & 0x07;
    if (b == 0xF0) lower = 0x90;
    if (b == 0xF4) upper = 0x8F;
  } else {
    return std::nullopt;
  }
  if (i + need >= s.size()) return std::nullopt;
  for (std::size_t k = 1; k <= need; ++k) {
    unsigned char c = byte(i + k);
    if (c < lower || c > upper) return std::nullopt;
    lower = 0x80, upper = 0xBF;
    code = (code << 6) | (c & 0x3F);
  }
  return Decoded{code, need + 1};
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool is_selector(const std::optional<Decoded>& d) {
  return d && d->code >= kByteMarks && d->code <= kLastSelector;
}

}  // namespace

std::string to_page(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto d = decode_at(s, i);
    if (!d) {
      append_utf8(out, kReplacement);
      // ASCII always decodes, so the byte is at least 0x80 here: 0xE9 gives 0xE0100 + 0x69 =
      // 0xE0169. Only one byte is consumed, so each byte of a cut-off sequence gets a pair of its
      // own.
      append_utf8(out, kByteMarks + (static_cast<unsigned char>(s[i]) - 0x80));
      ++i;
      continue;
    }
    out.append(s.substr(i, d->length));
    i += d->length;
    // The range tested includes the literal mark itself; otherwise a real U+FFFD followed by a
    // real 0xE0180 would lose that selector in from_page.
    if (d->code == kReplacement && i < s.size() && is_selector(decode_at(s, i))) append_utf8(out, kLiteralMark);
  }
  return out;
}

std::string from_page(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto d = decode_at(s, i);
    if (!d) {  // not from a page, but keep it as it came
      out.push_back(s[i++]);
      continue;
    }
    if (d->code == kReplacement && i + d->length < s.size()) {
      auto mark = decode_at(s, i + d->length);
      if (mark && mark->code >= kByteMarks && mark->code < kLiteralMark) {
        out.push_back(static_cast<char>(0x80 + (mark->code - kByteMarks)));
        i += d->length + mark->length;
        continue;
      }
      // Only the mark is dropped. The selector that follows it is copied as ordinary text on the
      // next turn.
      if (mark && mark->code == kLiteralMark) {
        out.append(s.substr(i, d->length));
        i += d->length + mark->length;
        continue;
      }
    }
    out.append(s.substr(i, d->length));
    i += d->length;
  }
  return out;
}

}  // namespace tolvane::path_text
