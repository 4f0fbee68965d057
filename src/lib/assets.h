// The embedded static export of the web application: Brotli-compressed files
// looked up by exact path, plus the script hashes computed at build time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tolvane::assets {

struct Entry {
  std::string_view path;   // address path, beginning with "/"
  std::uint32_t offset;    // into the blob
  std::uint32_t size;      // compressed length
  std::uint32_t raw_size;  // uncompressed length
};

struct PageHashes {
  std::string_view page;                       // e.g. "/app.html"
  std::span<const std::string_view> hashes;    // inline scripts, document order
};

struct Table {
  std::span<const Entry> entries;              // sorted by path
  const std::uint8_t* blob = nullptr;
  std::span<const std::string_view> script_hashes;  // every script file
  std::span<const PageHashes> pages;
};

// The table linked into the program (generated at build time).
const Table& embedded();

const Entry* find(const Table& table, std::string_view path);
std::span<const std::string_view> page_hashes(const Table& table, std::string_view page);
// The entry's original bytes, or nothing when the data is damaged.
std::optional<std::vector<std::uint8_t>> decompress(const Table& table, const Entry& entry);

}  // namespace tolvane::assets
