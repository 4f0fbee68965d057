#include "pandoc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "child_process.h"
#include "utf8.h"

namespace tolvane::commands::pandoc {
namespace {

bool is_regular_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

bool word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

Outcome fail(std::string text) { return Outcome{std::nullopt, std::move(text)}; }

// Metadata a writer only prints; any other key (a cover image, a style
// sheet, a reference file) could make the writer read a file.
bool printed_meta(const std::string& key) {
  static const char* const keys[] = {"title", "subtitle", "author", "date", "lang", "dir", "abstract",
                                     "keywords", "subject", "description", "category"};
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

// Every image becomes its description, followed by a note of what was left
// out: the only resources a writer reads are images and metadata, and both
// would come from the document.
void drop_images(nlohmann::json& node) {
  if (node.is_array()) {
    for (auto& item : node) drop_images(item);
    return;
  }
  if (!node.is_object()) return;
  auto t = node.find("t");
  auto c = node.find("c");
  if (t != node.end() && *t == "Image" && c != node.end() && c->is_array() && c->size() == 3) {
    nlohmann::json inlines = (*c)[1].is_array() ? (*c)[1] : nlohmann::json::array();
    std::string target;
    if ((*c)[2].is_array() && !(*c)[2].empty() && (*c)[2][0].is_string()) target = (*c)[2][0].get<std::string>();
    if (!inlines.empty()) inlines.push_back({{"t", "Space"}});
    inlines.push_back({{"t", "Str"}, {"c", "[image left out" + (target.empty() ? std::string() : ": " + target) + "]"}});
    nlohmann::json span = {{"t", "Span"}, {"c", nlohmann::json::array({(*c)[0], inlines})}};
    node = std::move(span);
  }
  for (auto& [key, value] : node.items()) drop_images(value);
}

// Raw blocks and inlines go: a document's text must not write the output
// format's own markup (a Word field, a relationship, a script in HTML).
void drop_raw(nlohmann::json& node) {
  if (node.is_array()) {
    auto raw = [](const nlohmann::json& item) {
      if (!item.is_object()) return false;
      auto t = item.find("t");
      return t != item.end() && (*t == "RawBlock" || *t == "RawInline");
    };
    node.erase(std::remove_if(node.begin(), node.end(), raw), node.end());
    for (auto& item : node) drop_raw(item);
    return;
  }
  if (!node.is_object()) return;
  for (auto& [key, value] : node.items()) drop_raw(value);
}

}  // namespace

bool refers_to_images(const std::string& format) {
  std::string base = format.substr(0, format.find_first_of("+-"));
  static const char* const referring[] = {"html",     "html4",       "html5",          "latex",
                                          "rst",      "mediawiki",   "textile",        "markdown",
                                          "gfm",      "commonmark",  "commonmark_x",   "markdown_strict",
                                          "markdown_phpextra", "markdown_mmd", "markdown_github"};
  for (const char* f : referring)
    if (base == f) return true;
  return false;
}

std::optional<std::string> inert_document(const std::string& ast_json, bool keep_images) {
  nlohmann::json doc = nlohmann::json::parse(ast_json, nullptr, false);
  if (!doc.is_object() || !doc.contains("blocks")) return std::nullopt;
  if (auto meta = doc.find("meta"); meta != doc.end() && meta->is_object()) {
    for (auto it = meta->begin(); it != meta->end();) {
      if (printed_meta(it.key())) ++it;
      else it = meta->erase(it);
    }
    drop_images(*meta);
    drop_raw(*meta);
  }
  if (!keep_images) drop_images(doc["blocks"]);
  drop_raw(doc["blocks"]);
  return doc.dump();
}

namespace {

// pandoc 2.17 cannot find its own data files inside the sandbox (the Word,
// OpenDocument, PowerPoint and EPUB writers fail there).
bool sandbox_lacks_data(const Outcome& out) {
  return !out.text && out.error.find("Could not find data file") != std::string::npos;
}

}  // namespace

Search Search::from_environment() {
  Search s;
  s.path_var = env("PATH");
  s.home = env("HOME");
  return s;
}

std::optional<std::string> find_pandoc(const Search& search) {
  std::vector<std::string> folders;
  if (search.path_var) {
    std::string_view rest = *search.path_var;
    for (;;) {
      auto colon = rest.find(':');
      folders.emplace_back(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  folders.insert(folders.end(), search.fixed.begin(), search.fixed.end());
  if (search.home && !search.home->empty()) {
    std::string home = *search.home;
    if (home.back() != '/') home.push_back('/');
    folders.push_back(home + ".local/bin");
    folders.push_back(home + ".cabal/bin");
  }
  for (auto& folder : folders) {
    if (folder.empty() || folder.front() != '/') continue;
    if (folder.back() != '/') folder.push_back('/');
    std::string candidate = folder + "pandoc";
    if (is_regular_file(candidate)) return candidate;
  }
  return std::nullopt;
}

Outcome run_pandoc(const Setup& setup, const std::vector<std::string>& args, const std::optional<std::string>& cwd,
                   const std::optional<std::string>& input) {
  auto program = find_pandoc(setup.search);
  if (!program) return fail(kNotInstalled);
  ChildRequest req;
  req.program = *program;
  req.args = args;
  req.cwd = cwd;
  req.input = input;
  req.time_limit = setup.time_limit;
  ChildResult r = run_child(req);
  if (!r.started || !r.failure.empty()) return fail(r.failure);
  if (r.timed_out) return fail("Pandoc was stopped: it ran for longer than the time allowed");
  if (r.too_much_output) return fail("Pandoc was stopped: its output was larger than the program accepts");
  if (r.exited_ok()) {
    // Input it did not take whole means the conversion saw part of the text.
    if (!r.write_failure.empty()) return fail(r.write_failure);
    return Outcome{utf8_lossy(r.out), {}};
  }
  // A child that failed early stops reading its input; its own message says
  // why, and is more use than the broken pipe it left the writer.
  std::string message = trim(utf8_lossy(r.err));
  if (message.empty() && !r.write_failure.empty()) return fail(r.write_failure);
  return fail(std::move(message));
}

std::string file_argument(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  return "./" + path;
}

bool is_format_name(const std::string& name) {
  bool need_word = true;
  for (char c : name) {
    if (word_char(c)) {
      need_word = false;
    } else if ((c == '+' || c == '-') && !need_word) {
      need_word = true;
    } else {
      return false;
    }
  }
  return !need_word;
}

Outcome run_pandoc_import(const Setup& setup, const std::string& path, const std::string& from) {
  if (!is_format_name(from)) return fail("Not a pandoc format name: " + from);
  return run_pandoc(setup, {"--sandbox", "-f", from, "-t", "gfm", "--wrap=none", "--", file_argument(path)}, std::nullopt,
                    std::nullopt);
}

Outcome run_pandoc_export(const Setup& setup, const std::string& text, const std::string& from, const std::string& to,
                          const std::string& path, const std::optional<std::string>& cwd) {
  if (!is_format_name(from)) return fail("Not a pandoc format name: " + from);
  if (!is_format_name(to)) return fail("Not a pandoc format name: " + to);
  // Read the text in the sandbox, make the document inert, then write it.
  Outcome ast = run_pandoc(setup, {"--sandbox", "-f", from, "-t", "json"}, cwd, text);
  if (!ast.text) return ast;
  // Formats that only name their images keep them (the sandbox stops pandoc
  // reading them); formats that would embed them get a note in their place.
  bool keep = refers_to_images(to);
  auto inert = inert_document(*ast.text, keep);
  if (!inert) return fail("pandoc gave an unreadable document");
  const std::vector<std::string> write = {"-f", "json", "-t", to, "-s", "-o", file_argument(path)};
  std::vector<std::string> sandboxed = write;
  sandboxed.insert(sandboxed.begin(), "--sandbox");
  Outcome out = run_pandoc(setup, sandboxed, cwd, *inert);
  // Without its images the document names nothing to read, so writing it
  // outside the sandbox reads only pandoc's own files.
  if (sandbox_lacks_data(out)) {
    if (keep) inert = inert_document(*ast.text, false);
    out = run_pandoc(setup, write, cwd, *inert);
  }
  if (out.text) out.text->clear();  // the file is the result; what pandoc printed is dropped
  return out;
}

std::optional<std::string> probe_pandoc_version(const Setup& setup) {
  auto program = find_pandoc(setup.search);
  if (!program) return std::nullopt;
  ChildRequest req;
  req.program = *program;
  req.args = {"--version"};
  req.time_limit = setup.time_limit;
  ChildResult r = run_child(req);
  if (!r.started || r.timed_out) return std::nullopt;
  if (r.out.empty()) return std::nullopt;
  std::string text = utf8_lossy(r.out);
  std::string_view line = text;
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return trim(line);
}

}  // namespace tolvane::commands::pandoc
