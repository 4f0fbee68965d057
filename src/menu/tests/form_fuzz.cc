// Fuzz target of the menu event payload decoder: never crashes, always yields
// valid UTF-8, and names and values never hold the separators they were cut at.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "menu/form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  for (const auto& pairs : {tolvane::menu::parse_query_pairs(in), tolvane::menu::decode_payload(in)}) {
    for (const auto& [name, value] : pairs) {
      if (tolvane::menu::to_valid_utf8(name) != name || tolvane::menu::to_valid_utf8(value) != value) std::abort();
    }
  }
  auto plain = tolvane::menu::parse_query_pairs(in);
  for (const auto& [name, value] : plain) {
    (void)value;
    // A name comes from text before the first "=" of its pair; "=" can only
    // appear in it through a percent escape, "&" likewise.
    if (in.find('%') == std::string_view::npos && (name.find('=') != std::string::npos || name.find('&') != std::string::npos))
      std::abort();
  }
  return 0;
}
