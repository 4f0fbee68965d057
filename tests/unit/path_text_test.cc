// Paths between host and page: valid names cross unchanged, other bytes show
// as U+FFFD and come back as the very same bytes.
#include "lib/path_text.h"

#include <gtest/gtest.h>

#include <random>

#include "lib/text.h"

namespace tolvane::path_text {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";
std::string mark(unsigned k) {  // U+E0100 + k
  char32_t c = 0xE0100 + k;
  return {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
          static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
}

TEST(PathText, ValidNamesCrossUnchanged) {
  for (std::string p : {"", "/home/a/notes.md", "/tmp/caf\xC3\xA9.md", "/tmp/\xF0\x9F\x98\x80 emoji.md",
                        "/tmp/a\xEF\xBF\xBD" "b.md"}) {
    EXPECT_EQ(to_page(p), p);
    EXPECT_EQ(from_page(p), p);
  }
}

TEST(PathText, UnknownBytesShowAsReplacementAndComeBack) {
  const std::string latin1 = "/tmp/caf\xE9.md";
  const std::string page = to_page(latin1);
  EXPECT_EQ(page, "/tmp/caf" + kFffd + mark(0xE9 - 0x80) + ".md");
  // What a reader sees: the name with the byte replaced, as a browser decodes it.
  EXPECT_EQ(text::utf8_lossy(latin1), "/tmp/caf" + kFffd + ".md");
  EXPECT_EQ(from_page(page), latin1);
}

TEST(PathText, CasesThatLookLikeMarks) {
  struct Case {
    std::string bytes;
  };
  const Case cases[] = {
      {kFffd + mark(5)},                 // a real U+FFFD before a selector
      {kFffd + mark(0x80)},              // ... before the literal mark itself
      {kFffd + kFffd + mark(1)},         // two in a row
      {"\xC3" "A"},                      // a lead byte cut short by ASCII
      {"\xE2\x82"},                      // a sequence cut short by the end
      {"\xED\xA0\x80"},                  // an encoded surrogate
      {"\xF4\x90\x80\x80"},              // above U+10FFFF
      {"\xC0\xAF/\xFF\xFE"},             // overlong and never-valid bytes
      {kFffd + "\x80"},                  // a real U+FFFD before an unknown byte
  };
  for (const auto& c : cases) {
    const std::string page = to_page(c.bytes);
    EXPECT_EQ(text::utf8_lossy(page), page) << "page text is valid UTF-8";
    EXPECT_EQ(from_page(page), c.bytes);
  }
}

TEST(PathText, JoiningAtSeparatorsKeepsTheEncoding) {
  const std::string dir = "/tmp/d\xE9j\xE0", name = "r\xE9sum\xE9.md";
  EXPECT_EQ(to_page(dir) + "/" + to_page(name), to_page(dir + "/" + name));
}

TEST(PathText, AnyBytesRoundTrip) {
  std::mt19937 rng(27);
  std::uniform_int_distribution<int> len(0, 24), byte(0, 255), pick(0, 9);
  for (int n = 0; n < 20000; ++n) {
    std::string bytes;
    for (int i = len(rng); i > 0; --i) {
      int p = pick(rng);
      if (p == 0) bytes += kFffd;
      else if (p == 1) bytes += mark(byte(rng) % 240);
      else bytes.push_back(static_cast<char>(p < 5 ? byte(rng) : 'a' + byte(rng) % 26));
    }
    const std::string page = to_page(bytes);
    ASSERT_EQ(text::utf8_lossy(page), page);
    ASSERT_EQ(from_page(page), bytes);
  }
}

}  // namespace
}  // namespace tolvane::path_text
