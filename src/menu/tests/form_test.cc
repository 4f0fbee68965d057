#include <gtest/gtest.h>

#include "menu/form.h"

namespace tolvane::menu {
namespace {

struct FormCase {
  const char* input;
  Pairs pairs;
};

TEST(Form, ParsesQueryPairs) {
  const FormCase cases[] = {
      {"window=main&on=toolbar&on=theme-night", {{"window", "main"}, {"on", "toolbar"}, {"on", "theme-night"}}},
      {"on=a%2Db", {{"on", "a-b"}}},
      {"p=%2Fa%2Fb.md&p=%2Fc%2Fd.md", {{"p", "/a/b.md"}, {"p", "/c/d.md"}}},
      {"a=1=2", {{"a", "1=2"}}},                  // only the first "=" separates
      {"a+b=c+d", {{"a b", "c d"}}},              // "+" is a blank
      {"a=%2B", {{"a", "+"}}},                    // an escaped "+" stays a plus
      {"&&a&=b&", {{"a", ""}, {"", "b"}}},        // empty pairs are skipped
      {"a=%zz%4", {{"a", "%zz%4"}}},              // broken escapes stay as written
      {"a=%e2%8c%98", {{"a", "\u2318"}}},         // bytes decode as UTF-8, any case
      {"a=%ff", {{"a", "\xEF\xBF\xBD"}}},         // invalid UTF-8 becomes U+FFFD
      {"a=%e2%8c", {{"a", "\xEF\xBF\xBD"}}},      // a cut sequence is one U+FFFD
      {"a=%00", {{"a", std::string(1, '\0')}}},
      {"", {}},
  };
  for (const FormCase& c : cases) EXPECT_EQ(parse_query_pairs(c.input), c.pairs) << c.input;
}

TEST(Form, TrimsQuotesOnlyAtTheEnds) {
  EXPECT_EQ(trim_quotes("\"\"fullscreen\""), "fullscreen");
  EXPECT_EQ(trim_quotes("a\"b"), "a\"b");
  EXPECT_EQ(trim_quotes("\"\"\""), "");
}

TEST(Form, DecodesThePayloadAsTheJsonStringItIs) {
  EXPECT_EQ(decode_payload("\"window=main&on=toolbar\""), (Pairs{{"window", "main"}, {"on", "toolbar"}}));
  // A JSON escape inside the string is undone before the form is read.
  EXPECT_EQ(decode_payload("\"p=%2Fa\\\\b\""), (Pairs{{"p", "/a\\b"}}));
  // Not JSON: read after trimming quotes, as before.
  EXPECT_EQ(decode_payload("\"on=a&on=b"), (Pairs{{"on", "a"}, {"on", "b"}}));
  EXPECT_EQ(decode_payload("null"), (Pairs{{"null", ""}}));
}

TEST(Form, KeepsValidUtf8AndReplacesTheRest) {
  EXPECT_EQ(to_valid_utf8("plain \u00e9\u2318\U0001F600"), "plain \u00e9\u2318\U0001F600");
  EXPECT_EQ(to_valid_utf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");           // overlong
  EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(to_valid_utf8("a\xF4\x90\x80\x80"), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tolvane::menu
