#include "lib/config.h"

namespace tolvane::config {

namespace {
std::string scheme(std::string_view s) { return std::string(s) + ":"; }
// The http form of a custom scheme, the way WebKit reports its origin.
std::string http_form(std::string_view s) { return "http://" + std::string(s) + ".localhost"; }
}  // namespace

const std::vector<Directive>& base_policy() {
  static const std::vector<Directive> policy = {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'", "'wasm-unsafe-eval'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src",
       {"'self'", "data:", "blob:", scheme(kAssetScheme), http_form(kAssetScheme), "https:", "http:"}},
      {"font-src", {"'self'", "data:"}},
      // The asset scheme too: copies and exports read local pictures with fetch() to inline them.
      {"connect-src", {"'self'", scheme(kIpcScheme), http_form(kIpcScheme), scheme(kAssetScheme)}},
      {"frame-src", {"https:", "http:"}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'self'"}},
  };
  return policy;
}

bool never_extended(std::string_view directive) { return directive == "style-src"; }

std::string content_security_policy(const std::vector<std::string_view>& global_hashes,
                                    const std::vector<std::string_view>& page_hashes) {
  std::string out;
  for (const Directive& d : base_policy()) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const std::string& s : d.sources) out += " " + s;
    if (d.name == "script-src" && !never_extended(d.name)) {
      for (std::string_view h : global_hashes) out += " " + std::string(h);
      for (std::string_view h : page_hashes) out += " " + std::string(h);
    }
  }
  return out;
}

}  // namespace tolvane::config
