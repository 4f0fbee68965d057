/*
 * Turns a command's JSON argument text into typed C++ values, or into a refusal that names the key
 * and the command. parse_args makes the JSON value, an ArgReader wraps it, and each typed reader
 * fetches its key through find, directly or by way of require, before checking the type. Failures
 * end in refuse, which throws, so code after a failed check is not reached. The reader keeps a
 * reference to the JSON value, which must outlive it, but its own copy of the command name.
 */
#include "args.h"

#include "lib/path_text.h"

namespace tolvane::commands {
namespace {

// Names a value for the "invalid type" message. Scalars are shown with their content, arrays and
// objects by kind only, so a large payload doesn't end up in the error text.
std::string describe(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case nlohmann::json::value_t::string: return "string " + v.dump();
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    case nlohmann::json::value_t::binary: return "bytes";
    case nlohmann::json::value_t::discarded: return "malformed JSON";
  }
  return "value";
}

}  // namespace

std::string refusal_text(std::string_view key, std::string_view command, std::string_view reason) {
  std::string s = "invalid args `";
  s.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return s;
}

ArgReader::ArgReader(const nlohmann::json& args, std::string_view command)
    : args_(args), command_(command) {}

void ArgReader::refuse(std::string_view key, std::string_view reason) const {
  throw ArgRefusal(refusal_text(key, command_, reason));
}

// With a number 1 where flag expects a boolean, the reason reads "invalid type: integer `1`,
// expected a boolean".
void ArgReader::mismatch(std::string_view key, const nlohmann::json& got, std::string_view expected) const {
  std::string reason = "invalid type: " + describe(got) + ", expected ";
  reason.append(expected);
  refuse(key, reason);
}

const nlohmann::json* ArgReader::find(std::string_view key) const {
  // Payloads without keys are told apart before the lookup, so that each gets its own message
  // instead of a plain "missing required key".
  if (args_.is_binary()) {
    refuse(key, "command " + command_ + " expected a value for key " + std::string(key) +
                    " but the IPC call used a bytes payload");
  }
  if (args_.is_discarded()) refuse(key, "the arguments are not valid JSON");
  // A missing argument object (null) reads as an empty one.
  if (args_.is_null()) return nullptr;
  if (!args_.is_object()) mismatch(key, args_, "a map");
  auto it = args_.find(key);
  // The pointer leads into args_ itself. A key that is present with the value null gives a pointer
  // to that null, not nullptr, so the optional readers test for both.
  return it == args_.end() ? nullptr : &*it;
}

const nlohmann::json& ArgReader::require(std::string_view key) const {
  const nlohmann::json* v = find(key);
  if (!v) refuse(key, "command " + command_ + " missing required key " + std::string(key));
  return *v;
}

std::string ArgReader::text(std::string_view key) const {
  // A null value passes require, since the key exists, and is then refused as the wrong type.
  const auto& v = require(key);
  if (!v.is_string()) mismatch(key, v, "a string");
  return v.get<std::string>();
}

std::optional<std::string> ArgReader::optional_text(std::string_view key) const {
  const auto* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) mismatch(key, *v, "a string");
  return v->get<std::string>();
}

bool ArgReader::flag(std::string_view key) const {
  const auto& v = require(key);
  if (!v.is_boolean()) mismatch(key, v, "a boolean");
  return v.get<bool>();
}

bool ArgReader::flag_or_false(std::string_view key) const {
  const auto* v = find(key);
  if (!v || v->is_null()) return false;
  if (!v->is_boolean()) mismatch(key, *v, "a boolean");
  return v->get<bool>();
}

double ArgReader::number(std::string_view key) const {
  const auto& v = require(key);
  // Integers and floating-point values both pass; integers beyond 2^53 may be rounded on their way
  // into a double.
  if (!v.is_number()) mismatch(key, v, "a number");
  return v.get<double>();
}

std::vector<std::uint8_t> ArgReader::byte_list(std::string_view key) const {
  const auto& v = require(key);
  if (!v.is_array()) mismatch(key, v, "a sequence of bytes");
  std::vector<std::uint8_t> out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto& e = v[i];
    bool ok = false;
    // The unsigned test comes first because is_number_integer is also true for unsigned values.
    // The parser stores 200 as unsigned and -1 as signed, so -1 reaches the second branch and
    // fails its range check.
    if (e.is_number_unsigned()) {
      ok = e.get<std::uint64_t>() <= 255;
    } else if (e.is_number_integer()) {
      auto n = e.get<std::int64_t>();
      ok = n >= 0 && n <= 255;
    } else {
      // Throws, so a value such as 5.0 is refused by its type and never reaches the range message
      // below.
      mismatch(key, e, "u8");
    }
    if (!ok) refuse(key, "invalid value: integer `" + e.dump() + "`, expected u8");
    // The range check has already limited the value to 0 to 255, so neither conversion can change
    // it.
    out.push_back(static_cast<std::uint8_t>(e.get<std::uint64_t>()));
  }
  return out;
}

std::vector<std::string> ArgReader::text_list(std::string_view key) const {
  const auto& v = require(key);
  if (!v.is_array()) mismatch(key, v, "a sequence of strings");
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const auto& e : v) {
    if (!e.is_string()) mismatch(key, e, "a string");
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::string ArgReader::path(std::string_view key) const { return path_text::from_page(text(key)); }

std::optional<std::string> ArgReader::optional_path(std::string_view key) const {
  auto t = optional_text(key);
  if (!t) return std::nullopt;
  return path_text::from_page(*t);
}

nlohmann::json parse_args(std::string_view args_json) {
  // Empty text becomes null, which find treats as having no keys: optional readers return their
  // defaults and required ones report a missing key. Passed to the parser, it would count as
  // malformed JSON instead.
  if (args_json.empty()) return nlohmann::json();  // no arguments at all
  return nlohmann::json::parse(args_json.begin(), args_json.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace tolvane::commands
