// Build-time reading of the web application's static export: inline
// scripts of a page, CSP hashes, compression, and the file list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::gen {

// Text of every script element without a src attribute, in document order.
std::vector<std::string> inline_scripts(std::string_view html);

// "'sha256-" + Base64(SHA-256(bytes)) + "'", the form CSP expects.
std::string csp_hash(std::string_view bytes);

std::vector<std::uint8_t> brotli(std::string_view bytes);

struct ExportFile {
  std::string path;                    // "/" + relative path, forward slashes
  std::filesystem::path source;
};
// Every regular file below `root`, sorted by address path.
std::vector<ExportFile> list_export(const std::filesystem::path& root);

std::string read_all(const std::filesystem::path& file);

}  // namespace tolvane::gen
