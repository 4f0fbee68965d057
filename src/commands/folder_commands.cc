/*
 * Decodes folder requests, runs the listing or the walk and answers with JSON entries, by return
 * value for one folder and through a callback for a tree.
 */
#include "folder_commands.h"

#include <exception>

#include "args.h"
#include "folder_ops.h"

namespace tolvane::commands {
namespace {

using nlohmann::json;

Answer list_dir(const json& args, const Caller&) {
  ArgReader a(args, "list_dir");
  const std::string path = a.path("path");
  const bool hidden = a.flag("hidden");
  std::vector<folders::DirEntry> entries;
  std::string error;
  // Only a folder that cannot be opened fails here; an entry whose metadata cannot be read is left
  // out.
  if (!folders::list_folder(path, hidden, entries, error)) return Answer::error(error);
  return Answer::json(folders::dir_entries_json(entries));
}

// Runs on a worker thread, so a large tree never holds up the windows.
void walk_dir(const json& args, const Caller&, Respond respond) {
  ArgReader a(args, "walk_dir");
  const std::string path = a.path("path");
  const bool hidden = a.flag("hidden");
  const std::vector<std::string> extensions = a.text_list("extensions");
  try {
    // A root that cannot be opened gives an empty array, not an error, and a walk cut off at 5000
    // entries looks like a complete one.
    respond(Answer::json(folders::dir_entries_json(folders::walk_tree(path, hidden, extensions))));
  } catch (const std::exception& e) {
    respond(Answer::error(std::string("The folder walk failed: ") + e.what()));
  }
}

}  // namespace

void register_folder_commands(Dispatcher& d) {
  d.add_sync("list_dir", list_dir);
  d.add_async("walk_dir", walk_dir);
}

}  // namespace tolvane::commands
