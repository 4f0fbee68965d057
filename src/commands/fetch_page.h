// Reads the head of the web page behind a link, for link cards: follows
// redirects by hand (checking each target), stops at a 5-second deadline,
// reads at most 512 KiB and stops at the end of the HTML head.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvane::commands {

struct FetchedPage {
  std::string url;                           // the address finally read, after redirects
  std::string html;                          // the head (and what came with it), lossy UTF-8
  std::optional<std::string> frame_options;  // every X-Frame-Options value, joined
  std::optional<std::string> policy;         // every Content-Security-Policy value, joined
};

// Keys in the order the page expects: url, html, frameOptions, policy.
nlohmann::ordered_json to_json(const FetchedPage& page);

struct FetchOptions {
  // Tests only: let the fetch reach a server on the loopback interface. The
  // program never sets this; private and local addresses are refused.
  bool allow_loopback_for_tests = false;
  // Tests only: connect every request to this "host:port" whatever the address says.
  std::string connect_to_for_tests;
};

struct FetchOutcome {
  std::optional<FetchedPage> page;
  std::string error;  // set when `page` is empty
};

inline constexpr char kFetchUserAgent[] =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 "
    "Safari/605.1.15";
inline constexpr auto kFetchDeadline = std::chrono::seconds(5);
inline constexpr int kFetchMaxRequests = 4;
inline constexpr std::size_t kFetchPiece = 16384;
inline constexpr std::size_t kFetchMaxBytes = 524288;

// The blocking body of `fetch_page`.
FetchOutcome fetch_html(const std::string& url, const FetchOptions& options = {});

// Every value of the header `name` (case-insensitive), in the order received,
// keeping only values of visible ASCII and tabs, joined with ", ".
std::optional<std::string> joined_header(const std::vector<std::pair<std::string, std::string>>& headers,
                                         std::string_view name);

}  // namespace tolvane::commands
