#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include "commands/address_policy.h"
#include "commands/fetch_page.h"
#include "commands/web_url.h"
#include "http_test_server.h"
#include "test_support.h"

namespace tolvane::commands {
namespace {

using testing::HttpTestServer;
using Clock = std::chrono::steady_clock;

const std::string kHead = "<html><head><title>T</title></head><body>after</body></html>";

class FetchPage : public ::testing::Test {
 protected:
  FetchOutcome fetch(const std::string& path) { return fetch_html("http://site.example" + path, options()); }
  FetchOptions options() const { return FetchOptions{true, server.connect_to()}; }
  std::string error_of(const std::string& path) {
    auto out = fetch(path);
    EXPECT_FALSE(out.page) << "fetched " << path;
    return out.error;
  }
  HttpTestServer server;
};

TEST_F(FetchPage, SendsOnlyTheFixedRequestAndAnswersTheHead) {
  server.on("/page", HttpTestServer::reply("200 OK", {"Content-Type: text/html"}, kHead));
  auto out = fetch("/page");
  ASSERT_TRUE(out.page) << out.error;
  EXPECT_EQ(to_json(*out.page).dump(),
            R"({"url":"http://site.example/page","html":)" + nlohmann::json(kHead).dump() +
                R"(,"frameOptions":null,"policy":null})");
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "GET");
  std::vector<std::string> expected = {"Host: site.example", std::string("User-Agent: ") + kFetchUserAgent,
                                       "Accept: text/html"};
  EXPECT_EQ(reqs[0].header_lines, expected);
}

TEST_F(FetchPage, FollowsUpToThreeRedirects) {
  server.on("/r1", HttpTestServer::redirect("301 Moved Permanently", "/r2"));
  server.on("/r2", HttpTestServer::redirect("302 Found", "http://other.example/r3"));
  server.on("/r3", HttpTestServer::redirect("307 Temporary Redirect", "/final"));
  server.on("/r0", HttpTestServer::redirect("308 Permanent Redirect", "/r1"));
  server.on("/final", HttpTestServer::reply("200 OK", {"Content-Type: text/html"}, kHead));

  auto three = fetch("/r1");
  ASSERT_TRUE(three.page) << three.error;
  EXPECT_EQ(three.page->url, "http://other.example/final");
  EXPECT_EQ(server.requests().size(), 4u);

  EXPECT_EQ(error_of("/r0"), "Too many redirects");
  EXPECT_EQ(server.requests().size(), 8u);  // four more, and no fifth
}

TEST_F(FetchPage, ResolvesRelativeLocations) {
  server.on("/a/b/start", HttpTestServer::redirect("302 Found", "../c/next?x=1#frag"));
  server.on("/a/c/next?x=1", HttpTestServer::reply("200 OK", {"Content-Type: text/html"}, kHead));
  auto out = fetch("/a/b/start");
  ASSERT_TRUE(out.page) << out.error;
  EXPECT_EQ(out.page->url, "http://site.example/a/c/next?x=1#frag");
}

TEST_F(FetchPage, RedirectFailures) {
  server.on("/no-location", HttpTestServer::reply("301 Moved Permanently", {}, ""));
  server.on("/not-modified", HttpTestServer::reply("304 Not Modified", {}, ""));
  server.on("/to-file", HttpTestServer::redirect("302 Found", "file:///etc/passwd"));
  server.on("/to-ftp", HttpTestServer::redirect("302 Found", "ftp://files.example/x"));
  server.on("/to-port", HttpTestServer::redirect("302 Found", "https://site.example:8443/x"));
  server.on("/to-secret", HttpTestServer::redirect("302 Found", "http://ann:hunter2@site.example/x"));
  server.on("/bad-byte", HttpTestServer::reply("302 Found", {"Location: /caf\xC3\xA9"}, ""));
  struct Case {
    const char* path;
    const char* error;
  } cases[] = {
      {"/no-location", "Redirect without a location"},
      {"/not-modified", "Redirect without a location"},
      {"/bad-byte", "Redirect without a location"},
      {"/to-file", "Refused URL: file:///etc/passwd"},
      {"/to-ftp", "Refused URL: ftp://files.example/x"},
      {"/to-port", "Refused URL: https://site.example:8443/x"},
      {"/to-secret", "Refused URL: http://***@site.example/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.path), c.error) << c.path;
}

TEST_F(FetchPage, JoinsRepeatedFramingHeaders) {
  server.on("/two", HttpTestServer::reply("200 OK",
                                         {"Content-Type: text/html", "X-Frame-Options: DENY",
                                          "Content-Security-Policy: default-src 'self'",
                                          "x-frame-options: SAMEORIGIN", "X-Frame-Options: ALLOW\xC3\xA9",
                                          "CONTENT-SECURITY-POLICY: frame-ancestors 'none'"},
                                         kHead));
  auto out = fetch("/two");
  ASSERT_TRUE(out.page) << out.error;
  EXPECT_EQ(out.page->frame_options, "DENY, SAMEORIGIN");
  EXPECT_EQ(out.page->policy, "default-src 'self', frame-ancestors 'none'");
}

TEST_F(FetchPage, AcceptsOnlyHtmlAndDecodesAsUtf8) {
  server.on("/latin", HttpTestServer::reply("200 OK", {"Content-Type: TEXT/HTML; charset=ISO-8859-1"},
                                            "<head><title>caf\xE9</title></head>"));
  server.on("/xhtml", HttpTestServer::reply("200 OK", {"Content-Type: application/xhtml+xml"}, kHead));
  server.on("/json", HttpTestServer::reply("200 OK", {"Content-Type: application/json"}, "{}"));
  server.on("/none", HttpTestServer::reply("200 OK", {}, kHead));
  server.on("/empty", HttpTestServer::reply("200 OK", {"Content-Type: text/html"}, ""));
  server.on("/gone", HttpTestServer::reply("410 Gone", {"Content-Type: text/html"}, kHead));

  auto latin = fetch("/latin");
  ASSERT_TRUE(latin.page) << latin.error;
  EXPECT_EQ(latin.page->html, "<head><title>caf\xEF\xBF\xBD</title></head>");
  EXPECT_TRUE(fetch("/xhtml").page);
  auto empty = fetch("/empty");
  ASSERT_TRUE(empty.page) << empty.error;
  EXPECT_EQ(empty.page->html, "");
  EXPECT_EQ(error_of("/json"), "Not an HTML page");
  EXPECT_EQ(error_of("/none"), "Not an HTML page");
  EXPECT_NE(error_of("/gone").find("410"), std::string::npos);
}

TEST_F(FetchPage, StopsRightAfterTheReadHoldingTheHeadEnd) {
  // The marker, in mixed case, is split between two writes; much more
  // follows later, which must never be read.
  server.on("/split", [&](int fd, const HttpTestServer::Request&) {
    HttpTestServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
    HttpTestServer::send(fd, "<html><HEAD><title>x</title></He");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    HttpTestServer::send(fd, "Ad><body>first");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    HttpTestServer::send(fd, std::string(100000, 'z'));
  });
  auto start = Clock::now();
  auto out = fetch("/split");
  ASSERT_TRUE(out.page) << out.error;
  EXPECT_EQ(out.page->html, "<html><HEAD><title>x</title></HeAd><body>first");
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));  // did not wait for the rest
}

TEST_F(FetchPage, ReadsAtMost512KiBWithoutAHeadEnd) {
  std::string big(2 * 1024 * 1024, 'a');
  big.replace(0, 6, "<head>");
  server.on("/big", HttpTestServer::reply("200 OK", {"Content-Type: text/html"}, big));
  auto out = fetch("/big");
  ASSERT_TRUE(out.page) << out.error;
  EXPECT_EQ(out.page->html.size(), kFetchMaxBytes);
  EXPECT_EQ(out.page->html, big.substr(0, kFetchMaxBytes));
}

TEST_F(FetchPage, GivesUpAtTheDeadlineEvenMidChain) {
  server.on("/stall", server.stall());
  server.on("/slow-hop", [&](int fd, const HttpTestServer::Request& r) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    HttpTestServer::redirect("302 Found", "/stall")(fd, r);
  });
  for (const char* path : {"/stall", "/slow-hop"}) {
    SCOPED_TRACE(path);
    auto start = Clock::now();
    std::string e = error_of(path);
    auto took = Clock::now() - start;
    EXPECT_NE(e.find("timed out"), std::string::npos) << e;
    EXPECT_GE(took, std::chrono::milliseconds(4900));
    EXPECT_LT(took, std::chrono::milliseconds(7500));
  }
}

TEST_F(FetchPage, RefusesLocalAddressesBeforeAnySocketOpens) {
  server.on("/page", HttpTestServer::reply("200 OK", {"Content-Type: text/html"}, kHead));
  // Same server, but without the test-only permission: the resolved address is checked.
  FetchOptions strict{false, server.connect_to()};
  auto out = fetch_html("http://site.example/page", strict);
  EXPECT_FALSE(out.page);
  EXPECT_EQ(out.error, "Refused URL: http://site.example/page (private network address 127.0.0.1)");
  for (const char* url : {"http://127.0.0.1/", "http://localhost/", "http://[::1]/", "http://10.1.2.3/",
                          "http://169.254.169.254/latest/meta-data/", "http://[fd00::1]/", "http://0.0.0.0/",
                          "http://[::ffff:192.168.0.1]/"}) {
    auto r = fetch_html(url);
    EXPECT_FALSE(r.page) << url;
    EXPECT_NE(r.error.find("(private network address"), std::string::npos) << url << ": " << r.error;
  }
  EXPECT_EQ(server.connections(), 0);
}

TEST(FetchUrl, ChecksAndNormalisesAddresses) {
  struct Case {
    const char* in;
    const char* text;  // written out, or "" when parsing fails
    bool allowed;
  } cases[] = {
      {"HTTPS://Docs.Example:443", "https://docs.example/", true},
      {"http://a.example:80/x?y#z", "http://a.example/x?y#z", true},
      {"  https://a.example/a b\t", "https://a.example/a%20b", true},
      {"https://a.example:8443/", "https://a.example:8443/", false},
      {"http://user@a.example/", "http://user@a.example/", false},
      {"http://user:@a.example/", "http://user:@a.example/", false},
      {"ftp://a.example/", "ftp://a.example/", false},
      {"not a url", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string error;
    auto url = WebUrl::parse(c.in, error);
    if (!*c.text) {
      EXPECT_FALSE(url);
      EXPECT_FALSE(error.empty());
      continue;
    }
    ASSERT_TRUE(url) << error;
    EXPECT_EQ(url->text(), c.text);
    EXPECT_EQ(url->allowed(), c.allowed);
  }
  // Refusal texts never carry a password.
  auto e = fetch_html("http://ann:hunter2@a.example/").error;
  EXPECT_EQ(e, "Refused URL: http://***@a.example/");
  EXPECT_EQ(fetch_html("https://a.example:8443/").error, "Refused URL: https://a.example:8443/");
}

TEST(AddressPolicy, RefusesEveryInternalRange) {
  auto v4 = [](const char* text) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, text, &a.sin_addr);
    return a;
  };
  auto v6 = [](const char* text) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    inet_pton(AF_INET6, text, &a.sin6_addr);
    return a;
  };
  struct Case {
    const char* addr;
    bool forbidden;
    bool forbidden_in_tests;
  } cases[] = {
      {"93.184.216.34", false, false}, {"8.8.8.8", false, false},       {"127.0.0.1", true, false},
      {"127.9.9.9", true, false},      {"10.0.0.1", true, true},        {"172.16.0.1", true, true},
      {"172.32.0.1", false, false},    {"192.168.1.1", true, true},     {"169.254.169.254", true, true},
      {"100.64.0.1", true, true},      {"0.0.0.0", true, true},         {"224.0.0.1", true, true},
      {"255.255.255.255", true, true}, {"2606:2800:220:1::1", false, false}, {"::1", true, false},
      {"::", true, true},              {"fe80::1", true, true},         {"fd12:3456::1", true, true},
      {"fc00::1", true, true},         {"ff02::1", true, true},         {"::ffff:127.0.0.1", true, false},
      {"::ffff:10.0.0.1", true, true}, {"::ffff:8.8.8.8", false, false}, {"64:ff9b::a00:1", true, true},
      {"2002:c0a8:101::1", true, true}, {"192.0.2.7", true, true},    {"198.51.100.7", true, true},
      {"203.0.113.7", true, true},     {"2001:db8::7", true, true},     {"203.0.114.1", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.addr);
    if (std::string(c.addr).find(':') == std::string::npos) {
      auto a = v4(c.addr);
      EXPECT_EQ(is_forbidden_address(reinterpret_cast<sockaddr*>(&a)), c.forbidden);
      EXPECT_EQ(is_forbidden_address(reinterpret_cast<sockaddr*>(&a), true), c.forbidden_in_tests);
    } else {
      auto a = v6(c.addr);
      EXPECT_EQ(is_forbidden_address(reinterpret_cast<sockaddr*>(&a)), c.forbidden);
      EXPECT_EQ(is_forbidden_address(reinterpret_cast<sockaddr*>(&a), true), c.forbidden_in_tests);
    }
  }
}

TEST(AddressPolicy, RefusesThisMachinesOwnAddresses) {
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  int checked = 0;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6)) continue;
    SCOPED_TRACE(std::string(i->ifa_name) + " " + address_text(i->ifa_addr));
    bool loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
    // Whatever range the address is in (a public one included), it is refused;
    // the loopback interface stays open to tests only.
    EXPECT_TRUE(is_forbidden_address(i->ifa_addr));
    EXPECT_EQ(is_forbidden_address(i->ifa_addr, true), !loopback);
    ++checked;
  }
  freeifaddrs(list);
  EXPECT_GT(checked, 0);
}

TEST(FetchPageCommand, DecodesItsArgumentAndAnswersOffTheMainThread) {
  testing::Harness h;
  register_fetch_page(h.dispatcher);
  EXPECT_EQ(h.call("fetch_page", std::string("{}")).text,
            "invalid args `url` for command `fetch_page`: command fetch_page missing required key url");
  Answer a = h.call("fetch_page", nlohmann::json{{"url", "ftp://files.example/"}});
  EXPECT_EQ(a.kind, Answer::Kind::Error);
  EXPECT_EQ(a.text, "Refused URL: ftp://files.example/");
}

}  // namespace
}  // namespace tolvane::commands
