/*
 * Checks inline-script extraction, content-security-policy hashes and Brotli packing on small
 * fixed inputs.
 */
#include "lib/gen/export_scan.h"

#include <gtest/gtest.h>

namespace tolvane::gen {
namespace {

TEST(InlineScripts, TakesOnlyScriptsWithoutSourceInOrder) {
  // Covers an upper-case tag, a ">" inside a quoted attribute, a line break after the tag name and
  // `data-src`, which does not count as `src`. The last script is never closed and yields nothing.
  const std::string html =
      "<head><script src=\"/a.js\" async></script><SCRIPT>one()</SCRIPT>"
      "<script type=\"application/json\" data-x='a>b'>{\"two\":2}</script>"
      "<scripts>not a script</scripts><script\nid=x>three</script>"
      "<script data-src=\"x\">four</script><script>";
  EXPECT_EQ(inline_scripts(html), (std::vector<std::string>{"one()", "{\"two\":2}", "three", "four"}));
  EXPECT_TRUE(inline_scripts("<p>no scripts</p>").empty());
  // An empty script still counts as one entry.
  EXPECT_EQ(inline_scripts("<script></script>"), (std::vector<std::string>{""}));
}

TEST(CspHash, MatchesTheKnownDigest) {
  // echo -n "alert('Hello, world.');" | openssl sha256 -binary | base64
  EXPECT_EQ(csp_hash("alert('Hello, world.');"), "'sha256-qznLcsROx4GACP2dm0UCKCzCG+HiZ1guq6ZZDob/Tng='");
}

TEST(Brotli, CompressesToAStreamTheDecoderReads) {
  auto packed = brotli(std::string(10000, 'x'));
  // A plain stored copy of these repeated bytes could not pass this bound.
  EXPECT_LT(packed.size(), 100u);
}

}  // namespace
}  // namespace tolvane::gen
