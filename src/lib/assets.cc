/*
 * Looks up embedded files and page hashes in a Table and unpacks a file's Brotli data on request.
 */
#include "lib/assets.h"

#include <algorithm>

#include <brotli/decode.h>

namespace tolvane::assets {

const Entry* find(const Table& table, std::string_view path) {
  // Binary search, which finds entries reliably only while they are sorted by path in byte order.
  auto it = std::lower_bound(table.entries.begin(), table.entries.end(), path,
                             [](const Entry& e, std::string_view p) { return e.path < p; });
  if (it == table.entries.end() || it->path != path) return nullptr;
  return &*it;
}

std::span<const std::string_view> page_hashes(const Table& table, std::string_view page) {
  for (const PageHashes& p : table.pages)
    if (p.page == page) return p.hashes;
  return {};
}

std::optional<std::vector<std::uint8_t>> decompress(const Table& table, const Entry& entry) {
  std::vector<std::uint8_t> out(entry.raw_size);
  size_t out_size = out.size();
  if (entry.raw_size == 0) return out;
  auto rc = BrotliDecoderDecompress(entry.size, table.blob + entry.offset, &out_size, out.data());
  // A stream that unpacks to fewer bytes than raw_size counts as damaged too.
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || out_size != entry.raw_size) return std::nullopt;
  return out;
}

}  // namespace tolvane::assets
