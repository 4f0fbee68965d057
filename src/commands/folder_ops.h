// Folder listings for the page: one folder's direct entries, or every file of
// a whole tree. Entries describe themselves, never what a link points to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvane::commands::folders {

struct DirEntry {
  std::string name;  // file name as the page's text of paths (lib/path_text.h)
  std::string path;  // the folder path and the name, as the same text
  bool dir = false;  // a real folder; a symbolic link never is one
  std::uint64_t mtime = 0;
  std::uint64_t ctime = 0;  // birth time; 0 where the file system keeps none
};

// The walk stops once its answer holds this many entries.
inline constexpr std::size_t kWalkLimit = 5000;

// Names the walk never looks into or lists, hidden or not.
inline constexpr const char* kWalkSkipped[] = {"node_modules", ".git", ".Trash"};

// The direct entries of `path` (a link given as `path` is followed), in the
// order the system returns them. On failure `error` holds the system's text.
bool list_folder(const std::string& path, bool hidden, std::vector<DirEntry>& out, std::string& error);

// Every entry under `path` that is not a folder, in discovery order (a
// folder's own files, then its subfolders, the one met last first). Links are
// listed as files and never entered; a folder reached twice (through a bind
// mount, say) is walked once. Folders that cannot be read are passed over.
std::vector<DirEntry> walk_tree(const std::string& path, bool hidden, const std::vector<std::string>& extensions,
                                std::size_t limit = kWalkLimit);

// The extension of a file name: the text after its last ".", none when there
// is no "." or the only one starts the name (".profile").
bool name_extension(const std::string& name, std::string& out);

// The JSON answer of both commands: an array of objects keyed name, path,
// dir, mtime, ctime in that order.
nlohmann::ordered_json dir_entries_json(const std::vector<DirEntry>& entries);

}  // namespace tolvane::commands::folders
