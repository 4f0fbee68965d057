// Path text helpers that work on the text alone, without the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane::commands {

// The last component once trailing "/" and "." components are ignored
// ("a/b/" and "a/b/." give "b"). None for "", "/", "." or a path ending in "..".
std::optional<std::string> final_name(std::string_view path);

// The path without its last component ("a/b" gives "a", "b" gives "", "/b"
// gives "/"). None when there is no last component to drop.
std::optional<std::string> parent_path(std::string_view path);

// `dir` joined with `name`; an empty `dir` leaves `name` relative.
std::string join_path(std::string_view dir, std::string_view name);

}  // namespace tolvane::commands
