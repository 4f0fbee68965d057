/*
 * Reads and writes whole files byte for byte; neither helper reports a failure, so a missing file
 * reads the same as an empty one.
 */
#include "test_support.h"

#include <fstream>
#include <sstream>

namespace tolvane::commands::testing {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void spit(const std::string& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace tolvane::commands::testing
