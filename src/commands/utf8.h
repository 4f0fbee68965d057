// Lossy UTF-8 decoding that matches a browser's TextDecoder: each maximal
// ill-formed subsequence becomes one U+FFFD, valid text passes unchanged.
#pragma once

#include <string>
#include <string_view>

namespace tolvane::commands {

std::string utf8_lossy(std::string_view bytes);

}  // namespace tolvane::commands
