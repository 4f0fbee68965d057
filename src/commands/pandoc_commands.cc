/*
 * Each handler decodes its arguments, runs one pandoc call and answers once with its result.
 * `setup` is called inside the handler after the arguments are read, so a refused call never
 * searches for pandoc.
 */
#include "pandoc_commands.h"

#include "args.h"

namespace tolvane::commands {
namespace {

// A successful export leaves `text` set but empty, so its presence alone marks success, and the
// page gets null rather than "".
Answer null_or_error(const pandoc::Outcome& out) {
  return out.text ? Answer::json(nullptr) : Answer::error(out.error);
}

}  // namespace

void register_pandoc_commands(Dispatcher& d) { register_pandoc_commands(d, &pandoc::Setup::from_environment); }

void register_pandoc_commands(Dispatcher& d, std::function<pandoc::Setup()> setup) {
  d.add_async("pandoc_import", [setup](const nlohmann::json& args, const Caller&, Respond respond) {
    ArgReader a(args, "pandoc_import");
    const std::string path = a.path("path");
    const std::string from = a.text("from");
    pandoc::Outcome out = pandoc::run_pandoc_import(setup(), path, from);
    respond(out.text ? Answer::json(*out.text) : Answer::error(out.error));
  });
  d.add_async("pandoc_export", [setup](const nlohmann::json& args, const Caller&, Respond respond) {
    ArgReader a(args, "pandoc_export");
    const std::string text = a.text("text");
    const std::string from = a.text("from");
    const std::string to = a.text("to");
    const std::string path = a.path("path");
    const std::optional<std::string> cwd = a.optional_path("cwd");
    respond(null_or_error(pandoc::run_pandoc_export(setup(), text, from, to, path, cwd)));
  });
  // No pandoc, a timeout and empty output all answer null here; the page gets no error text to
  // tell them apart.
  d.add_async("pandoc_version", [setup](const nlohmann::json&, const Caller&, Respond respond) {
    auto version = pandoc::probe_pandoc_version(setup());
    respond(version ? Answer::json(*version) : Answer::json(nullptr));
  });
}

}  // namespace tolvane::commands
