// The path operations of the built-in services: text only, nothing is read
// from the disk (`resolve` starts from the host's working folder).
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tolvane::windows {

struct PathAnswer {
  nlohmann::json value;
  std::string error;  // set when the arguments do not fit
};

// `op` is one of basename, dirname, extname, is_absolute, join, normalize,
// resolve; none for any other name.
std::optional<PathAnswer> path_operation(const std::string& op, const nlohmann::json& args);

}  // namespace tolvane::windows
