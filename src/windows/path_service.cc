/*
 * Answers path commands by checking JSON arguments and then working on them with std::filesystem's
 * lexical path functions. path_operation settles the operation name first, so an unknown name
 * gives nullopt before its arguments are looked at. Arguments that do not fit give a PathAnswer
 * with its error set.
 */
#include "windows/path_service.h"

#include <filesystem>

namespace tolvane::windows {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> text_arg(const nlohmann::json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// One element that is not a string rejects the whole list. An empty array is accepted, and `join`
// then answers "." through normal().
std::optional<std::vector<std::string>> list_arg(const nlohmann::json& args) {
  auto it = args.find("paths");
  if (it == args.end() || !it->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& p : *it) {
    if (!p.is_string()) return std::nullopt;
    out.push_back(p.get<std::string>());
  }
  return out;
}

// "a/b/" names b: trailing separators never make an empty last component.
fs::path trimmed(const std::string& text) {
  std::string t = text;
  while (t.size() > 1 && t.back() == '/') t.pop_back();
  return fs::path(t);
}

// Works on the text alone, so ".." removes the component before it even where that is a symlink on
// disk. "a/b/../" becomes "a/" and then "a".
std::string normal(const fs::path& p) {
  if (p.empty()) return ".";
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "." : s;
}

PathAnswer bad(const std::string& op, const char* key) {
  return PathAnswer{nullptr, "invalid args `" + std::string(key) + "` for command `path." + op + "`"};
}

}  // namespace

std::optional<PathAnswer> path_operation(const std::string& op, const nlohmann::json& args) {
  if (op == "join" || op == "resolve") {
    auto parts = list_arg(args);
    if (!parts) return bad(op, "paths");
    fs::path p = op == "resolve" ? fs::current_path() : fs::path();
    for (const std::string& part : *parts) p /= part;  // an absolute part starts over
    return PathAnswer{normal(p), {}};
  }
  if (op != "basename" && op != "dirname" && op != "extname" && op != "is_absolute" && op != "normalize")
    return std::nullopt;
  auto path = text_arg(args, "path");
  if (!path) return bad(op, "path");
  // Without the trim, "a/b/" would have an empty filename and the parent "a/b"; with it they are
  // "b" and "a".
  fs::path p = trimmed(*path);
  if (op == "is_absolute") return PathAnswer{p.is_absolute(), {}};
  if (op == "normalize") return PathAnswer{normal(p), {}};
  if (op == "dirname") {
    fs::path parent = p.parent_path();
    // A bare "f.txt" has an empty parent, answered as "."; the parent of "/" is "/" itself.
    return PathAnswer{parent.empty() ? "." : parent.string(), {}};
  }
  std::string name = p.filename().string();
  if (op == "extname") {
    // extension() keeps its dot, hence substr(1): "a.tar.gz" gives "gz", while ".bashrc" has no
    // extension and gives "".
    std::string ext = p.extension().string();
    return PathAnswer{ext.empty() ? "" : ext.substr(1), {}};
  }
  // basename, without the given extension when the name ends with it
  if (auto ext = text_arg(args, "ext"); ext && !ext->empty() && name.size() > ext->size() &&
                                        name.compare(name.size() - ext->size(), ext->size(), *ext) == 0)
    name.resize(name.size() - ext->size());
  // "a.txt" with ext ".txt" gives "a". A name equal to the extension stays whole, because the size
  // test is strict.
  return PathAnswer{name, {}};
}

}  // namespace tolvane::windows
