/*
 * Checks the text helpers mostly at their edges: broken UTF-8, malformed percent escapes, base64
 * of every padding length, and random keys.
 */
#include "lib/text.h"

#include <gtest/gtest.h>

namespace tolvane::text {
namespace {

TEST(Utf8Lossy, ReplacesEachBrokenSequenceOnceAsTextDecoderDoes) {
  struct Case { std::string in, out; };
  const std::string R = "\xEF\xBF\xBD";
  // A valid but cut-off prefix such as E2 82 gives one mark. After ED only 80 to 9F may follow, so
  // A0 ends that sequence at once and the two bytes left are stray: three marks. The literal
  // "a\xFF" "b" is split because the hex escape would otherwise swallow the b.
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF" "b", "a" + R + "b"},
      {"\xE2\x82", R},                       // truncated three-byte sequence: one mark
      {"\xE2\x82" "x", R + "x"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xED\xA0\x80", R + R + R},           // surrogate half: each byte stands alone
      {"\xC0\xAF", R + R},                    // overlong form
      {"\xF4\x90\x80\x80", R + R + R + R},    // above U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
}

TEST(PercentDecode, DecodesEscapesAndKeepsMalformedOnes) {
  EXPECT_EQ(percent_decode("a%20b%2Fc"), "a b/c");
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
  // The length is given explicitly, since a string built from "\0" alone would be empty.
  EXPECT_EQ(percent_decode("%00"), std::string(1, '\0'));
}

TEST(Base64, DecodesWhatItEncodesAndRefusesTheRest) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(255 - i);
  // Lengths 0 to 4 cover each remainder modulo 3, and so each amount of padding. 255 divides
  // evenly and 256 leaves one byte over.
  for (std::size_t n : {0, 1, 2, 3, 4, 255, 256}) {
    std::span<const std::uint8_t> bytes(all.data(), n);
    EXPECT_EQ(base64_decode(base64(bytes)), std::string(bytes.begin(), bytes.end())) << n;
  }
  // In order: missing padding, a space, padding before the end, padding inside, three padding
  // signs, and a character outside the alphabet.
  for (const char* bad : {"Zm9vYmE", "Zm9v YmE=", "Zm9vYm=E", "Zm=vYmE=", "Zm9vY===", "Zm9v!mE="}) {
    EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
  }
}

TEST(Base64AndKeys, EncodeAndAreRandom) {
  std::vector<std::uint8_t> bytes = {'f', 'o', 'o', 'b', 'a'};
  EXPECT_EQ(base64(bytes), "Zm9vYmE=");
  EXPECT_EQ(base64({}), "");
  std::string a = random_key(), b = random_key();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tolvane::text
