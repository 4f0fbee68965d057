/*
 * Packs the given files into one blob and builds the entries, script hashes and per-page hash
 * lists that a table points to. Texts are stored first and views of them are taken in later
 * passes, once the owning vectors have stopped growing. The finished table is valid only as long
 * as this object lives.
 */
#include "test_assets.h"

#include "lib/gen/export_scan.h"

namespace tolvane::testing {

TestTable::TestTable(const std::map<std::string, std::string>& files) {
  paths_.reserve(files.size());
  page_text_.reserve(files.size());
  for (const auto& [path, text] : files) paths_.push_back(path);  // std::map: sorted
  size_t i = 0;
  for (const auto& [path, text] : files) {
    auto packed = gen::brotli(text);
    // The offset is the blob's size before this file is appended, so the entry must be pushed
    // before the insert below.
    entries_.push_back({paths_[i++], static_cast<std::uint32_t>(blob_.size()), static_cast<std::uint32_t>(packed.size()),
                        static_cast<std::uint32_t>(text.size())});
    blob_.insert(blob_.end(), packed.begin(), packed.end());
    if (path.ends_with(".js")) hash_text_.push_back(gen::csp_hash(text));
    if (path.ends_with(".html")) {
      std::vector<std::string> list;
      for (const auto& s : gen::inline_scripts(text)) list.push_back(gen::csp_hash(s));
      page_text_.push_back(std::move(list));
    }
  }
  // Taken only now because a growing vector moves its strings, and views of short ones would be
  // left dangling.
  for (const auto& h : hash_text_) hashes_.push_back(h);
  size_t page = 0;
  // The index advances on .html files only, in the same sorted order that filled page_text_. In a
  // table where two .js files sort first, the third path is still page 0.
  for (const auto& [path, text] : files) {
    if (!path.ends_with(".html")) continue;
    page_views_.emplace_back(page_text_[page].begin(), page_text_[page].end());
    ++page;
  }
  page = 0;
  for (const std::string& path : paths_) {
    if (!path.ends_with(".html")) continue;
    pages_.push_back({path, {page_views_[page].data(), page_views_[page].size()}});
    ++page;
  }
  table_ = assets::Table{{entries_.data(), entries_.size()}, blob_.data(), {hashes_.data(), hashes_.size()},
                         {pages_.data(), pages_.size()}};
}

}  // namespace tolvane::testing
