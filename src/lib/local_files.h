// The local-file scheme: which files a page may load (images beside a
// document) and how a request for them is decoded and answered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolvane::local_files {

// Folders inside which pages may load files: $HOME, /tmp, /media,
// /run/media and /mnt. A home of "/" is ignored, or it would open everything.
std::vector<std::string> default_roots(const char* home);

struct Refusal { std::string reason; };

// The real path of a file the scope allows, or why it is refused. The scope
// is checked on the path after realpath, so links cannot lead outside it.
std::variant<std::string, Refusal> check(std::string_view path, const std::vector<std::string>& roots);

// The absolute path named by an asset address ("tolvane-asset://localhost/"
// followed by the percent-encoded path), or nothing when it is not one.
std::optional<std::string> path_of_url(std::string_view url);

// The value of the asset address's "t" query parameter (the run's token), or
// empty when it has none.
std::string token_of_url(std::string_view url);

struct Range { std::uint64_t first, last; };  // inclusive
// One "bytes=a-b", "bytes=a-" or "bytes=-n" range clamped to the file size.
// Not present when the header is absent, malformed or asks for several
// ranges (the whole file is sent); not satisfiable when it starts past the end.
struct RangeAnswer { bool present = false; bool satisfiable = true; Range range{0, 0}; };
RangeAnswer parse_range(std::string_view header, std::uint64_t size);

}  // namespace tolvane::local_files
