// Reads a command's arguments from its JSON object by key, one kind at a time,
// and refuses the first one that is missing or of the wrong JSON type with the
// text the page shows. No kind converts between JSON types.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvane::commands {

// Thrown by `ArgReader`; the dispatcher turns it into the error answer.
class ArgRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "invalid args `key` for command `name`: reason"
std::string refusal_text(std::string_view key, std::string_view command, std::string_view reason);

class ArgReader {
 public:
  // `args` is normally an object. A binary value stands for arguments that
  // arrived as raw bytes; a discarded value for text that was not JSON.
  ArgReader(const nlohmann::json& args, std::string_view command);

  std::string text(std::string_view key) const;
  std::optional<std::string> optional_text(std::string_view key) const;
  bool flag(std::string_view key) const;
  bool flag_or_false(std::string_view key) const;  // `null` or absent reads as false
  double number(std::string_view key) const;
  std::vector<std::uint8_t> byte_list(std::string_view key) const;
  std::vector<std::string> text_list(std::string_view key) const;
  // A file path: the page's text of it turned back into the path's bytes.
  std::string path(std::string_view key) const;
  std::optional<std::string> optional_path(std::string_view key) const;

 private:
  // The value at `key`, or nullptr when absent; refuses a payload that has no keys.
  const nlohmann::json* find(std::string_view key) const;
  const nlohmann::json& require(std::string_view key) const;
  [[noreturn]] void refuse(std::string_view key, std::string_view reason) const;
  [[noreturn]] void mismatch(std::string_view key, const nlohmann::json& got, std::string_view expected) const;

  const nlohmann::json& args_;
  std::string command_;
};

// Parses the argument text the bridge delivers. Never throws: text that is not
// JSON yields a discarded value, which every key read then refuses.
nlohmann::json parse_args(std::string_view args_json);

}  // namespace tolvane::commands
