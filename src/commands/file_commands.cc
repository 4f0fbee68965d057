// The file commands offered to the page. All run on the main thread, one at a
// time, and answer before the dispatcher returns.
#include <nlohmann/json.hpp>

#include "args.h"
#include "lib/text.h"
#include "desktop_ops.h"
#include "dispatcher.h"
#include "file_ops.h"
#include "utf8.h"

namespace tolvane::commands {
namespace {

using nlohmann::json;
namespace ops = fileops;

// For commands with nothing to report: success is JSON null, so the page can tell it from an error
// by kind alone.
Answer null_or_error(const ops::Status& s) { return s.ok() ? Answer::json(nullptr) : Answer::error(s.error); }

// Answers an object with the text, the modification time and, where needed, the original bytes. If
// either the read or the time lookup fails, the answer is that error and no partial object.
Answer read_file(const json& args, const Caller&) {
  ArgReader a(args, "read_file");
  const std::string path = a.path("path");
  std::string bytes;
  if (auto s = ops::read_all(path, bytes); !s.ok()) return Answer::error(s.error);
  std::uint64_t mtime = 0;
  if (auto s = ops::mtime_millis(path, mtime); !s.ok()) return Answer::error(s.error);
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  std::string decoded = utf8_lossy(bytes);
  // Must be compared before decoded is moved away. A difference means that decoding changed
  // something: a lone 0xE9 byte, for example, is not valid UTF-8 and cannot survive as text.
  const bool exact = decoded == bytes;
  out["text"] = std::move(decoded);
  out["mtime"] = mtime;
  // Bytes the text cannot carry go along as they are, so the page can write
  // the lines nobody edits back unchanged (and read UTF-16 as such).
  if (!exact) {
    out["bytes"] = text::base64({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }
  return Answer::json(out);
}

// Answers with Kind::Bytes instead of JSON text, so the content is neither decoded nor encoded on
// the way.
Answer read_bytes(const json& args, const Caller&) {
  ArgReader a(args, "read_bytes");
  const std::string path = a.path("path");
  std::string bytes;
  if (auto s = ops::read_all(path, bytes); !s.ok()) return Answer::error(s.error);
  return Answer::raw(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Without an encoding the text is written as it stands. The encoding and base64 checks come before
// the write, so a refusal leaves the file untouched. The answer is the modification time that
// atomic_write reports.
Answer write_file(const json& args, const Caller&) {
  ArgReader a(args, "write_file");
  const std::string path = a.path("path");
  std::string content = a.text("text");
  // "base64": `text` holds the file's bytes, for content that is not UTF-8.
  if (const auto encoding = a.optional_text("encoding")) {
    if (*encoding != "base64") {
      return Answer::error(refusal_text("encoding", "write_file", "unknown encoding \"" + *encoding + "\""));
    }
    // "aGk=" becomes the two bytes of "hi"; an empty result marks malformed input and is refused.
    auto bytes = text::base64_decode(content);
    if (!bytes) return Answer::error(refusal_text("text", "write_file", "not base64"));
    content = std::move(*bytes);
  }
  std::uint64_t mtime = 0;
  if (auto s = ops::atomic_write(path, content, &mtime); !s.ok()) return Answer::error(s.error);
  return Answer::json(mtime);
}

Answer write_bytes(const json& args, const Caller&) {
  ArgReader a(args, "write_bytes");
  const std::string path = a.path("path");
  const std::vector<std::uint8_t> bytes = a.byte_list("bytes");
  // A view into bytes, not a copy, so bytes must stay alive until the write returns.
  std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return null_or_error(ops::atomic_write(path, data, nullptr));
}

// A failed lookup answers null and its reason is lost, whereas read_file turns the same failure
// into an error.
Answer file_mtime(const json& args, const Caller&) {
  ArgReader a(args, "file_mtime");
  std::uint64_t mtime = 0;
  if (!ops::mtime_millis(a.path("path"), mtime).ok()) return Answer::json(nullptr);
  return Answer::json(mtime);
}

Answer file_info(const json& args, const Caller&) {
  ArgReader a(args, "file_info");
  ops::Info info;
  if (auto s = ops::file_info(a.path("path"), info); !s.ok()) return Answer::error(s.error);
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["size"] = info.size;
  out["created"] = info.created;
  out["modified"] = info.modified;
  return Answer::json(out);
}

Answer path_exists(const json& args, const Caller&) {
  ArgReader a(args, "path_exists");
  return Answer::json(ops::exists(a.path("path")));
}

// Builds the handler for a command that takes two paths. Op is a template argument, so each
// instance calls its own function directly. The lambda keeps the name pointer without copying the
// characters, so pass a string literal or something else that outlives the dispatcher.
template <ops::Status (*Op)(const std::string&, const std::string&)>
SyncHandler from_to(const char* name) {
  return [name](const json& args, const Caller&) {
    ArgReader a(args, name);
    // Both paths are read before Op runs, so an exception about either one leaves the files alone.
    const std::string from = a.path("from");
    const std::string to = a.path("to");
    return null_or_error(Op(from, to));
  };
}

// desktop::trash reports only true or false, so the message is composed here from the path.
Answer trash_path(const json& args, const Caller&) {
  ArgReader a(args, "trash_path");
  const std::string path = a.path("path");
  if (!desktop::trash(path)) return Answer::error("Could not move " + path + " to the Trash");
  return Answer::json(nullptr);
}

// An empty string from desktop::reveal means success. Since the file manager replies later, null
// can mean just that the request was sent.
Answer reveal_path(const json& args, const Caller&) {
  ArgReader a(args, "reveal_path");
  std::string err = desktop::reveal(a.path("path"));
  return err.empty() ? Answer::json(nullptr) : Answer::error(err);
}

Answer make_dir(const json& args, const Caller&) {
  ArgReader a(args, "make_dir");
  return null_or_error(ops::make_dirs(a.path("path")));
}

}  // namespace

// Each command is synchronous, so a slow disk operation holds up the calling thread until it ends.
// The name given here is the one dispatch looks up; the handlers repeat it for ArgReader, so a
// rename has to change both.
void register_file_commands(Dispatcher& d) {
  d.add_sync("read_file", read_file);
  d.add_sync("read_bytes", read_bytes);
  d.add_sync("write_file", write_file);
  d.add_sync("write_bytes", write_bytes);
  d.add_sync("file_mtime", file_mtime);
  d.add_sync("file_info", file_info);
  d.add_sync("path_exists", path_exists);
  d.add_sync("copy_file", from_to<ops::copy_file>("copy_file"));
  d.add_sync("move_file", from_to<ops::move_file>("move_file"));
  d.add_sync("rename_path", from_to<ops::rename_path>("rename_path"));
  d.add_sync("trash_path", trash_path);
  d.add_sync("reveal_path", reveal_path);
  d.add_sync("make_dir", make_dir);
}

}  // namespace tolvane::commands
