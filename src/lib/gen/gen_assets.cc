// Turns the static export (web/out) into the program's asset table: one
// blob of Brotli streams linked with .incbin, and a sorted index with the
// CSP hashes of every script file and of each page's inline scripts.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "lib/gen/export_scan.h"

namespace fs = std::filesystem;
using namespace tolvane::gen;

namespace {

// Quotes a string for the generated C++ and for the assembler file. Control and non-ASCII bytes
// become octal escapes of exactly three digits, so a digit that follows cannot be absorbed: a
// newline before "1" gives \0121, read back as \012 and then 1.
std::string cpp_string(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') { out += '\\'; out += static_cast<char>(c); }
    else if (c < 0x20 || c >= 0x7F) { char buf[8]; std::snprintf(buf, sizeof buf, "\\%03o", c); out += buf; }
    else out += static_cast<char>(c);
  }
  return out + "\"";
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

void write_file(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

// Exits with 2 for wrong usage and 1 for a missing export or a caught exception. Output files are
// written only after every input has been read and packed, so a failure while reading leaves
// earlier output alone.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: gen_assets WEB_OUT OUTPUT_DIR\n";
    return 2;
  }
  fs::path root = argv[1], out = argv[2];
  if (!fs::exists(root / "app.html")) {
    std::cerr << "gen_assets: " << root << " holds no static export; run `cd web && npx next build` first\n";
    return 1;
  }
  try {
    fs::create_directories(out);
    auto files = list_export(root);
    std::string blob, index, hashes, pages;
    size_t script_count = 0;
    index += "#include \"lib/assets.h\"\n\nextern \"C\" const unsigned char tolvane_assets_blob[];\n\n"
             "namespace tolvane::assets {\nnamespace {\nconstexpr Entry kEntries[] = {\n";
    // Entries are emitted in list_export's sorted order, which assets::find depends on.
    for (const ExportFile& f : files) {
      std::string bytes = read_all(f.source);
      auto packed = brotli(bytes);
      // The offset is the blob's size before this file is appended, so the append has to stay
      // below: streams of 100 and 40 bytes get offsets 0 and 100.
      index += "  {" + cpp_string(f.path) + ", " + std::to_string(blob.size()) + "u, " +
               std::to_string(packed.size()) + "u, " + std::to_string(bytes.size()) + "u},\n";
      blob.append(reinterpret_cast<const char*>(packed.data()), packed.size());
      if (ends_with(f.path, ".js")) {
        // The hash covers the uncompressed bytes, the ones a browser checks against the policy.
        hashes += "  " + cpp_string(csp_hash(bytes)) + ",\n";
        ++script_count;
      }
      if (ends_with(f.path, ".html")) {
        std::string list;
        for (const std::string& s : inline_scripts(bytes)) list += cpp_string(csp_hash(s)) + ", ";
        pages += "  {" + cpp_string(f.path) + ", {" + list + "}},\n";
      }
    }
    index += "};\n";
    // Empty arrays are not allowed in C++; keep one unused slot.
    index += "constexpr std::string_view kScriptHashes[] = {\n" + hashes + "  \"\"};\n";
    index += "struct PageList { std::string_view page; std::vector<std::string_view> hashes; };\n";
    // These vectors are built during static initialisation, so embedded must not be called from
    // another unit's static initialiser, where they may not exist yet.
    index += "const PageList kPageLists[] = {\n" + pages + "};\n";
    // The script span's length is script_count rather than the array's size, which leaves out the
    // spare slot.
    index +=
        "}  // namespace\n\n"
        "const Table& embedded() {\n"
        "  static const std::vector<PageHashes> pages = [] {\n"
        "    std::vector<PageHashes> out;\n"
        "    for (const PageList& p : kPageLists) out.push_back({p.page, {p.hashes.data(), p.hashes.size()}});\n"
        "    return out;\n"
        "  }();\n"
        "  static const Table table{{kEntries, std::size(kEntries)}, tolvane_assets_blob,\n"
        "                           {kScriptHashes, " + std::to_string(script_count) + "},\n"
        "                           {pages.data(), pages.size()}};\n"
        "  return table;\n"
        "}\n\n}  // namespace tolvane::assets\n";
    fs::path blob_file = out / "assets.bin";
    std::ofstream(blob_file, std::ios::binary).write(blob.data(), static_cast<std::streamsize>(blob.size()));
    write_file(out / "assets_index.cc", "#include <iterator>\n#include <vector>\n" + index);
    // The label must match the extern "C" name declared in the index. An absolute path lets
    // .incbin find the blob whatever directory the assembler runs in, and the GNU-stack note marks
    // the stack as non-executable.
    std::string asm_text =
        "  .section .rodata\n  .global tolvane_assets_blob\n  .balign 16\n"
        "tolvane_assets_blob:\n  .incbin " + cpp_string(fs::absolute(blob_file).string()) +
        "\n  .byte 0\n  .section .note.GNU-stack,\"\",@progbits\n"
        "# blob size " + std::to_string(blob.size()) + "\n";
    // Rewritten on every run so the assembler reruns whenever the blob changes.
    std::ofstream(out / "assets_blob.S") << asm_text;
    std::cout << "gen_assets: " << files.size() << " files, " << script_count << " scripts, " << blob.size()
              << " bytes compressed\n";
  } catch (const std::exception& e) {
    std::cerr << "gen_assets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
