// Compiled-in settings of the application: names, schemes, the content
// security policy of the pages and the roots from which local files load.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::config {

inline constexpr std::string_view kDisplayName = "Tolvane";
inline constexpr std::string_view kPackageName = "tolvane";
inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kAppId = "io.tolvane.Tolvane";

// Pages live on one fixed origin; changing it would orphan every user's
// local storage and library.
inline constexpr std::string_view kAppScheme = "tolvane";
inline constexpr std::string_view kAppOrigin = "tolvane://localhost";
inline constexpr std::string_view kStartUrl = "tolvane://localhost/app";
// Local files (images next to a document) are served under this scheme.
inline constexpr std::string_view kAssetScheme = "tolvane-asset";
// Page-to-host calls travel through WebKit script messages, not a scheme;
// the connect-src entry names the channel for parity with other builds.
inline constexpr std::string_view kIpcScheme = "ipc";

inline constexpr int kWindowWidth = 1080;
inline constexpr int kWindowHeight = 760;
inline constexpr int kWindowMinWidth = 520;
inline constexpr int kWindowMinHeight = 420;

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

// The policy before any hashes are added, directive by directive.
const std::vector<Directive>& base_policy();

// Directives whose source lists are never extended by the host.
bool never_extended(std::string_view directive);

// The policy text: script-src gets the global script hashes, then the page's
// own inline-script hashes; every other directive stays as configured.
std::string content_security_policy(const std::vector<std::string_view>& global_hashes,
                                    const std::vector<std::string_view>& page_hashes);

}  // namespace tolvane::config
