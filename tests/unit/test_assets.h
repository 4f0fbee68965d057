// Builds an asset table in memory from a few files, the way the build-time
// generator does, so serving is tested on small fixtures.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lib/assets.h"

namespace tolvane::testing {

class TestTable {
 public:
  explicit TestTable(const std::map<std::string, std::string>& files);
  const assets::Table& table() const { return table_; }

 private:
  std::vector<std::uint8_t> blob_;
  std::vector<std::string> paths_;
  std::vector<assets::Entry> entries_;
  std::vector<std::string> hash_text_;
  std::vector<std::string_view> hashes_;
  std::vector<std::vector<std::string>> page_text_;
  std::vector<std::vector<std::string_view>> page_views_;
  std::vector<assets::PageHashes> pages_;
  assets::Table table_;
};

}  // namespace tolvane::testing
