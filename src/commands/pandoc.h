// Conversions with the outside program pandoc: finding it, running it with
// fixed argument lists, and turning its result into an answer.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::commands::pandoc {

inline constexpr char kNotInstalled[] = "Pandoc is not installed";

// Where to look for the program: the search path, the usual install folders,
// then the user's own bin folders.
struct Search {
  std::optional<std::string> path_var;  // PATH, when set
  std::optional<std::string> home;      // HOME, when set
  std::vector<std::string> fixed{"/opt/homebrew/bin", "/usr/local/bin", "/opt/local/bin", "/usr/bin"};

  static Search from_environment();
};

struct Setup {
  Search search;
  std::chrono::milliseconds time_limit{std::chrono::minutes(10)};

  static Setup from_environment() { return Setup{Search::from_environment()}; }
};

// The full path of the first regular file named "pandoc" in the candidate
// folders (links followed). Relative and empty search-path entries are
// skipped: they would name whatever folder the host or the child runs in.
std::optional<std::string> find_pandoc(const Search& search);

struct Outcome {
  std::optional<std::string> text;  // the answer on success
  std::string error;                // the error text otherwise
};

// Runs pandoc with `args`; standard output on success, else the error text.
Outcome run_pandoc(const Setup& setup, const std::vector<std::string>& args, const std::optional<std::string>& cwd,
                   const std::optional<std::string>& input);

// Both conversions run sandboxed: a document names images and includes, and
// pandoc would otherwise read any file (or address) it names into the output.
// Export first reads the text into pandoc's document form and writes that
// with its images and file-naming metadata removed.

// A file converted to GitHub-flavoured Markdown.
Outcome run_pandoc_import(const Setup& setup, const std::string& path, const std::string& from);

// `text` written as a `to` document at `path`; on success `text` is set (and
// empty: the command answers null).
Outcome run_pandoc_export(const Setup& setup, const std::string& text, const std::string& from,
                          const std::string& to, const std::string& path, const std::optional<std::string>& cwd);

// A pandoc document (its JSON form) with only printed metadata kept and, unless
// `keep_images`, every image turned into its description and a note of the
// picture left out; none when it is not one.
std::optional<std::string> inert_document(const std::string& ast_json, bool keep_images = false);

// Whether a pandoc output format only refers to its images (HTML, LaTeX,
// reStructuredText, MediaWiki, Textile, Markdown) rather than embedding them.
bool refers_to_images(const std::string& format);

// The first line of `pandoc --version`, or none.
std::optional<std::string> probe_pandoc_version(const Setup& setup);

// A path pandoc can only read as a file: a relative path gets "./" in front,
// so that neither a leading "-" (an option) nor "scheme:" (an address pandoc
// would fetch) is read into it. Absolute paths are left as they are.
std::string file_argument(const std::string& path);

// A format name as pandoc writes its built-in ones: letters, digits and "_",
// with "+ext" or "-ext" extensions. Anything else (a script path pandoc would
// run as a custom reader or writer, an option) is refused.
bool is_format_name(const std::string& name);

}  // namespace tolvane::commands::pandoc
