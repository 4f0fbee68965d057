// An http(s) address as the page fetch handles it: parsed, normalised
// (lower-case scheme and host, default port dropped, "/" for an empty path)
// and checked before every request.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tolvane::commands {

class WebUrl {
 public:
  // Parses `text`; on failure answers nothing and sets `error` to the parser's message.
  static std::optional<WebUrl> parse(const std::string& text, std::string& error);

  WebUrl(WebUrl&&) noexcept;
  WebUrl& operator=(WebUrl&&) noexcept;
  ~WebUrl();

  // Resolves a redirect target (absolute or relative) against this address.
  bool resolve(const std::string& location, std::string& error);

  // The address as written out; user information is masked in `redacted`.
  std::string text() const;
  std::string redacted() const;

  // Plain http or https, no explicit port, no user name, no password.
  bool allowed() const;

 private:
  struct Handle;
  explicit WebUrl(std::unique_ptr<Handle> h);
  void normalise();
  std::unique_ptr<Handle> h_;
};

// WHATWG-style clean-up before parsing: leading and trailing spaces and
// controls dropped, tabs and newlines removed, spaces, controls and bytes
// above 0x7E percent-encoded.
std::string prepare_url_text(const std::string& text);

}  // namespace tolvane::commands
