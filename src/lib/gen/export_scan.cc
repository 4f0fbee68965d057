/*
 * Reads the static export for the asset generator and supplies the hashing and compression it
 * needs. inline_scripts is a small scanner rather than an HTML parser: it finds script start tags,
 * uses tag_end and attribute_names to see whether they have a src, and takes the raw text up to
 * the closing tag. A file that cannot be opened and a failed hash or compression throw, which
 * stops the generator.
 */
#include "lib/gen/export_scan.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <brotli/encode.h>
#include <openssl/evp.h>

#include "lib/text.h"

namespace tolvane::gen {

namespace {

// word must already be lower case, as only the characters of s are lowered.
bool iequal_at(std::string_view s, size_t pos, std::string_view word) {
  if (pos + word.size() > s.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[pos + i])) != word[i]) return false;
  return true;
}

size_t ifind(std::string_view s, std::string_view word, size_t from) {
  for (size_t i = from; i + word.size() <= s.size(); ++i)
    if (iequal_at(s, i, word)) return i;
  return std::string_view::npos;
}

// Attribute names of a start tag body (between "<script" and ">"), lowered.
std::vector<std::string> attribute_names(std::string_view tag) {
  // Names are collected without their values, so neither data-src="x" nor title="src" counts as a
  // src attribute.
  std::vector<std::string> names;
  size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && (std::isspace(static_cast<unsigned char>(tag[i])) || tag[i] == '/')) ++i;
    size_t start = i;
    while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i])) && tag[i] != '=' && tag[i] != '/')
      ++i;
    if (i > start) {
      std::string name(tag.substr(start, i - start));
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      names.push_back(name);
    }
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
      // A quoted value runs to its matching quote and an unquoted one to the next white space, so
      // the slashes in src=/a/b.js do not start new names.
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        char q = tag[i++];
        while (i < tag.size() && tag[i] != q) ++i;
        ++i;
      } else {
        while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
      }
    } else if (i == start) {
      ++i;
    }
  }
  return names;
}

// End of a start tag, skipping quoted attribute values.
size_t tag_end(std::string_view s, size_t from) {
  // Holds the open quote character, or 0 outside a quoted value; the > in data-x="a>b" therefore
  // does not end the tag.
  char quote = 0;
  for (size_t i = from; i < s.size(); ++i) {
    if (quote) { if (s[i] == quote) quote = 0; continue; }
    if (s[i] == '"' || s[i] == '\'') quote = s[i];
    else if (s[i] == '>') return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::vector<std::string> inline_scripts(std::string_view html) {
  std::vector<std::string> out;
  size_t pos = 0;
  while ((pos = ifind(html, "<script", pos)) != std::string_view::npos) {
    size_t after = pos + 7;
    // The element name has to end here, or a longer name that merely begins with "script" would
    // match.
    if (after < html.size() && !std::isspace(static_cast<unsigned char>(html[after])) && html[after] != '>' &&
        html[after] != '/') {
      pos = after;
      continue;
    }
    size_t end = tag_end(html, after);
    if (end == std::string_view::npos) break;
    auto names = attribute_names(html.substr(after, end - after));
    // Script content is raw text in HTML, so the first closing tag ends it, even inside a string
    // literal.
    size_t close = ifind(html, "</script", end + 1);
    if (close == std::string_view::npos) break;
    if (std::find(names.begin(), names.end(), "src") == names.end())
      out.emplace_back(html.substr(end + 1, close - end - 1));
    pos = close + 8;
  }
  return out;
}

// A browser compares such a hash with the exact script text, so callers must pass the bytes
// untrimmed and uncompressed.
std::string csp_hash(std::string_view bytes) {
  unsigned char digest[32];
  unsigned int len = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr) || len != 32)
    throw std::runtime_error("SHA-256 failed");
  return "'sha256-" + text::base64({digest, 32}) + "'";
}

std::vector<std::uint8_t> brotli(std::string_view bytes) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
  // Capacity going in, compressed length coming out; the buffer is cut to it below.
  size_t size = out.size();
  if (!BrotliEncoderCompress(9, 22, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data()))
    throw std::runtime_error("Brotli compression failed");
  out.resize(size);
  return out;
}

std::vector<ExportFile> list_export(const std::filesystem::path& root) {
  std::vector<ExportFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string rel = std::filesystem::relative(entry.path(), root).generic_string();
    files.push_back({"/" + rel, entry.path()});
  }
  // Directory iteration order is unspecified, and assets::find needs this byte order of path for
  // its binary search.
  std::sort(files.begin(), files.end(), [](const ExportFile& a, const ExportFile& b) { return a.path < b.path; });
  return files;
}

std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace tolvane::gen
