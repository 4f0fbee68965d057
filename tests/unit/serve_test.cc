/*
 * Checks which stored file a request path resolves to, what is answered for it, and the content
 * security policy sent with pages. The resolve and answer tests share one small in-memory table,
 * so adding a script file to it also changes the hash count expected in a page's policy. The final
 * test needs no table and pins the policy text word for word, so any change to a directive must be
 * repeated there.
 */
#include "lib/serve.h"

#include <gtest/gtest.h>

#include "lib/config.h"
#include "test_assets.h"

namespace tolvane::serve {
namespace {

// Two scripts are inline and the middle one has a src. Hashing the middle one by mistake would
// raise the count checked in the policy test from 4 to 5.
const std::string kAppHtml = "<html><script>self.a=1</script><script src=\"/x.js\"></script><script>b()</script></html>";

// Built on first use and kept until the program ends, because the table it hands out points into
// storage the TestTable owns.
testing::TestTable& table() {
  static testing::TestTable t({
      {"/index.html", "<html>landing</html>"},
      {"/app.html", kAppHtml},
      {"/app.txt", "payload"},
      {"/guides/pdf.html", "<html>guide</html>"},
      {"/docs/index.html", "<html>docs</html>"},
      {"/_next/static/chunks/a.js", "console.log(1)"},
      {"/_next/static/b/_ssgManifest.js", "self.m=1"},
      {"/fonts/x.woff2", "wOF2"},
      {"/caf\xC3\xA9.txt", "unicode"},
  });
  return t;
}

TEST(ServeResolve, FollowsTheFallbacksInOrder) {
  struct Case { const char* request; const char* expected; };
  // "/app" must find "/app.html" although "/app.txt" also exists, and a trailing slash makes no
  // difference. "/docs" has no "/docs.html", so it falls through to the directory's index. A path
  // that matches nothing ends at the landing page instead of failing.
  const Case cases[] = {
      {"/app", "/app.html"},
      {"/app/", "/app.html"},
      {"/app.txt", "/app.txt"},
      {"/guides/pdf", "/guides/pdf.html"},
      {"/docs", "/docs/index.html"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/no/such/page", "/index.html"},
      {"/caf%C3%A9.txt", "/caf\xC3\xA9.txt"},
      {"/_next/static/chunks/a.js", "/_next/static/chunks/a.js"},
  };
  for (const Case& c : cases) {
    auto got = resolve(table().table(), c.request);
    ASSERT_TRUE(got) << c.request;
    EXPECT_EQ(*got, c.expected) << c.request;
  }
}

// These must give no result at all, not the landing page an unknown path gets. "/%2e%2e/app" holds
// no literal dots and becomes "/../app" only once decoded, so the segment check has to see the
// decoded path.
TEST(ServeResolve, RefusesHostilePaths) {
  for (const char* request : {"/../app.html", "/a/./b", "/%2e%2e/app", "/app%00.html", "/guides/.."})
    EXPECT_FALSE(resolve(table().table(), request)) << request;
}

TEST(ServeAnswer, HtmlCarriesThePolicyWithGlobalAndOwnHashes) {
  auto a = answer(table().table(), "/app");
  ASSERT_TRUE(a);
  // The table stores the page packed with brotli, so this equality also shows that the body is
  // unpacked.
  EXPECT_EQ(std::string(a->body.begin(), a->body.end()), kAppHtml);
  EXPECT_EQ(a->content_type, "text/html; charset=utf-8");
  ASSERT_TRUE(a->policy);
  const std::string& p = *a->policy;
  // Directive order and separators are fixed.
  EXPECT_EQ(p.rfind("default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-", 0), 0u) << p;
  EXPECT_NE(p.find("; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: tolvane-asset: "), std::string::npos);
  EXPECT_TRUE(p.ends_with("; frame-src https: http:; object-src 'none'; base-uri 'self'")) << p;
  // Two script files, then the two inline scripts of this page (not the one with src).
  size_t hashes = 0;
  // Restarting one past the last match finds the next hash. The total is 2 files ending in .js
  // plus 2 inline scripts.
  for (size_t at = p.find("'sha256-"); at != std::string::npos; at = p.find("'sha256-", at + 1)) ++hashes;
  EXPECT_EQ(hashes, 4u);
  // The search starts at style-src, so the script hashes before it don't count. Browsers ignore
  // 'unsafe-inline' in a directive that also has a hash, which would block the pages' inline
  // styles.
  EXPECT_EQ(p.find("sha256", p.find("style-src")), std::string::npos) << "style-src must never get hashes";
}

TEST(ServeAnswer, NonHtmlHasNoPolicyAndATypeByExtension) {
  auto js = answer(table().table(), "/_next/static/chunks/a.js");
  ASSERT_TRUE(js);
  EXPECT_FALSE(js->policy);
  EXPECT_EQ(js->content_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type("/x.woff2"), "font/woff2");
  EXPECT_EQ(content_type("/manifest.webmanifest"), "application/manifest+json");
  EXPECT_EQ(content_type("/sitemap.xml"), "application/xml");
  EXPECT_EQ(content_type("/unknown.bin"), "application/octet-stream");
}

TEST(Policy, BaseTextIsExact) {
  EXPECT_EQ(config::content_security_policy({}, {}),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob: tolvane-asset: http://tolvane-asset.localhost https: http:; "
            "font-src 'self' data:; connect-src 'self' ipc: http://ipc.localhost tolvane-asset:; frame-src https: http:; "
            "object-src 'none'; base-uri 'self'");
  // 68 characters reach just past script-src: 66 up to the space after its semicolon, then "st".
  // Global hashes come before the page's own.
  EXPECT_EQ(config::content_security_policy({"'g'"}, {"'p'"}).substr(0, 68),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'g' 'p'; st");
}

}  // namespace
}  // namespace tolvane::serve
