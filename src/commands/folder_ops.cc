#include "folder_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "lib/path_text.h"
#include "os_error.h"
#include "utf8.h"

namespace tolvane::commands::folders {
namespace {

std::uint64_t millis(const struct statx_timestamp& t) {
  struct timespec ts{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
  return millis_since_epoch(ts).value_or(0);
}

std::string child_path(const std::string& folder, std::string_view name) {
  std::string out = folder;
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

bool is_hidden(std::string_view name) { return !name.empty() && name.front() == '.'; }

bool is_skipped(std::string_view name) {
  return std::any_of(std::begin(kWalkSkipped), std::end(kWalkSkipped), [&](const char* s) { return name == s; });
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto low = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (low(a[i]) != low(b[i])) return false;
  }
  return true;
}

bool valid_utf8(std::string_view s) { return utf8_lossy(s) == s; }

// The entry's own metadata, relative to its open folder and without following
// a link, so the entry read is the one the folder listed.
bool entry_stat(int dir_fd, const char* name, struct statx& sx) {
  return ::statx(dir_fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MTIME | STATX_BTIME, &sx) ==
         0;
}

DirEntry make_entry(const std::string& folder, std::string_view raw_name, const struct statx& sx) {
  DirEntry e;
  // As the page's text of paths, so an entry opens and saves to its own bytes.
  e.name = path_text::to_page(raw_name);
  e.path = path_text::to_page(child_path(folder, raw_name));
  e.dir = S_ISDIR(sx.stx_mode);
  e.mtime = millis(sx.stx_mtime);
  e.ctime = (sx.stx_mask & STATX_BTIME) ? millis(sx.stx_btime) : 0;
  return e;
}

struct DirCloser {
  DIR* d;
  ~DirCloser() {
    if (d) ::closedir(d);
  }
};

// Reads entries until the end or the first entry the system cannot read.
template <typename Visit>
void each_entry(DIR* d, Visit&& visit) {
  for (;;) {
    errno = 0;
    struct dirent* ent = ::readdir(d);
    if (!ent) return;
    std::string_view name = ent->d_name;
    if (name == "." || name == "..") continue;
    if (!visit(ent->d_name)) return;
  }
}

}  // namespace

bool name_extension(const std::string& name, std::string& out) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  out = name.substr(dot + 1);
  return true;
}

bool list_folder(const std::string& path, bool hidden, std::vector<DirEntry>& out, std::string& error) {
  DirCloser d{::opendir(path.c_str())};
  if (!d.d) {
    error = os_error_text(errno);
    return false;
  }
  const int fd = ::dirfd(d.d);
  each_entry(d.d, [&](const char* name) {
    if (!hidden && is_hidden(name)) return true;
    struct statx sx;
    if (!entry_stat(fd, name, sx)) return true;
    out.push_back(make_entry(path, name, sx));
    return true;
  });
  return true;
}

std::vector<DirEntry> walk_tree(const std::string& path, bool hidden, const std::vector<std::string>& extensions,
                                std::size_t limit) {
  std::vector<DirEntry> found;
  if (limit == 0) return found;
  // Folders already walked, by device and inode: without links a tree cannot
  // loop, but a bind mount of a folder inside itself can.
  std::set<std::pair<dev_t, ino_t>> seen;
  std::vector<std::string> stack{path};
  bool root = true;
  while (!stack.empty()) {
    std::string folder = std::move(stack.back());
    stack.pop_back();
    // The root may be a link to a folder; below it a folder is only entered
    // if it still is one when opened (not swapped for a link meanwhile).
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (root ? 0 : O_NOFOLLOW);
    root = false;
    int fd = ::open(folder.c_str(), flags);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !seen.emplace(st.st_dev, st.st_ino).second) {
      ::close(fd);
      continue;
    }
    DirCloser d{::fdopendir(fd)};
    if (!d.d) {
      ::close(fd);
      continue;
    }
    bool full = false;
    each_entry(d.d, [&](const char* raw) {
      std::string_view name = raw;
      if (!hidden && is_hidden(name)) return true;
      if (is_skipped(name)) return true;
      struct statx sx;
      if (!entry_stat(fd, raw, sx)) return true;
      if (S_ISDIR(sx.stx_mode)) {
        stack.push_back(child_path(folder, name));
        return true;
      }
      if (!extensions.empty()) {
        std::string ext;
        if (!name_extension(std::string(name), ext) || !valid_utf8(ext)) return true;
        if (std::none_of(extensions.begin(), extensions.end(),
                         [&](const std::string& want) { return ascii_iequals(ext, want); }))
          return true;
      }
      found.push_back(make_entry(folder, name, sx));
      if (found.size() >= limit) {
        full = true;
        return false;
      }
      return true;
    });
    if (full) break;
  }
  return found;
}

nlohmann::ordered_json dir_entries_json(const std::vector<DirEntry>& entries) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& e : entries) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["name"] = e.name;
    o["path"] = e.path;
    o["dir"] = e.dir;
    o["mtime"] = e.mtime;
    o["ctime"] = e.ctime;
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace tolvane::commands::folders
