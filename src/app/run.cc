#include "app/run.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/folder_commands.h"
#include "commands/pandoc_commands.h"
#include "commands/print_commands.h"
#include "lib/assets.h"
#include "lib/config.h"
#include "lib/local_files.h"
#include "lib/startup_marks.h"
#include "lib/text.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/gtk_print.h"
#include "windows/app_context.h"
#include "windows/page_calls.h"
#include "windows/page_mail.h"
#include "windows/peek_commands.h"
#include "windows/window_commands.h"
#include "windows/windows.h"

#if defined(TOLVANE_HAVE_MENU) && __has_include("menu/install.h")
#include "menu/install.h"
#define TOLVANE_INSTALL_MENU 1
#endif

namespace tolvane::app {

namespace {

constexpr std::size_t kConfigStack = 8u << 20;

[[noreturn]] void stop(const std::string& message, int code = 101) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(code);
}

// Everything compiled in that the application is built from.
struct Configuration {
  std::string key;
  std::string asset_token;
  const assets::Table* table = nullptr;
  std::vector<std::string> scope_roots;
  std::string data_dir;
  std::string error;
};

void* build_configuration(void* out) {
  auto* c = static_cast<Configuration*>(out);
  c->key = text::random_key();
  c->asset_token = text::random_key();
  if (c->key.empty() || c->asset_token.empty()) {
    c->error = "no randomness available for the page bridge's key";
    return nullptr;
  }
  c->table = &assets::embedded();
  if (!assets::find(*c->table, "/app.html")) {
    c->error = "the embedded pages lack /app.html";
    return nullptr;
  }
  c->scope_roots = local_files::default_roots(g_get_home_dir());
  c->data_dir = std::string(g_get_user_data_dir()) + "/" + std::string(config::kPackageName);
  return nullptr;
}

Configuration configure() {
  Configuration c;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kConfigStack);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, build_configuration, &c);
  pthread_attr_destroy(&attr);
  if (rc != 0) stop(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  pthread_join(thread, nullptr);
  if (!c.error.empty()) stop("failed to build the configuration: " + c.error, 101);
  return c;
}

// Start-up state that lives for the whole run.
struct App {
  GtkApplication* gtk = nullptr;
  std::unique_ptr<platform::GtkPlatform> platform;
  std::unique_ptr<windows::Host> host;
  std::unique_ptr<commands::Dispatcher> dispatcher;
  std::unique_ptr<windows::PageCalls> calls;
  std::unique_ptr<windows::AppContext> context;
  bool set_up = false;
  int exit_code = 0;
};

void on_startup(GApplication*, gpointer data) {
  auto* app = static_cast<App*>(data);
  startup_marks::note("startup");
  app->platform->init();
  startup_marks::note("context");
  // Closing the last window must not end the program.
  g_application_hold(G_APPLICATION(app->gtk));
#ifdef TOLVANE_INSTALL_MENU
  // The menu bar module: `void tolvane::menu::install(windows::AppContext&)`.
  menu::install(*app->context);
#endif
  // Launching has finished once the loop turns: then the setup step runs,
  // after any files handed over with the launch were queued.
  g_idle_add_full(G_PRIORITY_HIGH_IDLE, +[](gpointer data) -> gboolean {
    auto* app = static_cast<App*>(data);
    startup_marks::note("setup");
    if (auto err = windows::setup(*app->host)) stop("Failed to setup app: " + *err, 1);
    app->set_up = true;
    return G_SOURCE_REMOVE;
  }, app, nullptr);
}

void on_activate(GApplication*, gpointer data) {
  auto* app = static_cast<App*>(data);
  if (!app->set_up) return;  // the setup step opens the first window
  // Reopen: only when no window is visible; errors are dropped.
  if (!app->platform->any_window_visible())
    (void)windows::create_document_window(*app->host, std::nullopt, false, true);
}

void on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer data) {
  auto* app = static_cast<App*>(data);
  for (gint i = 0; i < count; ++i) {
    // Only local files; other addresses are skipped, errors dropped. The
    // path goes on as its bytes, whatever its encoding (the page gets it as
    // text through lib/path_text.h).
    gchar* path = g_file_get_path(files[i]);
    if (!path) continue;
    (void)windows::open_path(*app->host, path);
    g_free(path);
  }
}

// Without a GPU render node WebKit's DMA-BUF renderer paints nothing (virtual
// machines, Xvfb); fall back to its shared-memory path there. A value the
// user set is kept.
void choose_renderer() {
  if (g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER")) return;
  bool render_node = false;
  if (GDir* dir = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) {
      std::string path = std::string("/dev/dri/") + name;
      if (std::strncmp(name, "renderD", 7) == 0 && access(path.c_str(), R_OK | W_OK) == 0) render_node = true;
    }
    g_dir_close(dir);
  }
  if (!render_node) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

}  // namespace

void run(int argc, char** argv) {
  // Benchmarks only: report the first painted frame of `main`, then end.
  // With the value "document" or "library", the first frame that shows that
  // screen (a window may hold its first screen back after its page loaded).
  const char* bench_mode = g_getenv("TOLVANE_BENCH_FIRST_PAINT");
  bool bench = bench_mode != nullptr;
  if (bench) startup_marks::enable();
  startup_marks::note("main");
  auto* app = new App();
  choose_renderer();

  // Tests only (never offered to users): WebDriver automation of the windows.
  const char* automation = g_getenv("TOLVANE_AUTOMATION");
  bool automated = automation && std::strcmp(automation, "1") == 0;

  Configuration c = configure();

  GApplicationFlags flags = G_APPLICATION_HANDLES_OPEN;
  if (automated) flags = GApplicationFlags(flags | G_APPLICATION_NON_UNIQUE);
  app->gtk = gtk_application_new(std::string(config::kAppId).c_str(), flags);
  if (!app->gtk) stop("failed to build the application: invalid application id");

  platform::GtkPlatform::Options options;
  options.key = c.key;
  options.asset_token = c.asset_token;
  options.table = c.table;
  options.scope_roots = c.scope_roots;
  options.data_dir = c.data_dir;
  options.automation = automated;
  options.automation_name = std::string(config::kPackageName);
  app->platform = std::make_unique<platform::GtkPlatform>(app->gtk, options);

  // Registrations, in order: the dialog service and link opener (served as
  // built-in calls of the page bridge), the registry, the menu (at startup),
  // the window-event handler, the command handler, the setup step.
  app->host = std::make_unique<windows::Host>(*app->platform);
  auto* platform = app->platform.get();
  app->dispatcher = std::make_unique<commands::Dispatcher>([platform](std::function<void()> job) {
    platform->post_main(std::move(job));
  });
  app->calls = std::make_unique<windows::PageCalls>(*app->host, *app->dispatcher);
  app->context = std::unique_ptr<windows::AppContext>(new windows::AppContext{
      app->gtk, *app->host, *app->dispatcher, *app->calls, [app](int code) {
        app->exit_code = code;
        g_application_quit(G_APPLICATION(app->gtk));
      }});
  std::string bench_mark;
  if (bench && std::strcmp(bench_mode, "document") == 0) bench_mark = "tq-document-shown";
  if (bench && std::strcmp(bench_mode, "library") == 0) bench_mark = "tq-library-shown";
  app->platform->set_window_event_handler([app, bench, bench_mark](const std::string& label, platform::WindowEvent e) {
    if (bench && label == "main" && e == platform::WindowEvent::PageLoadFinished)
      app->platform->when_painted(
          label,
          [](const std::string& steps) {
            startup_marks::note("painted");
            std::printf("first-paint\nsteps %s\nhost %s\n", steps.c_str(), startup_marks::json().c_str());
            std::fflush(stdout);
            std::_Exit(0);
          },
          bench_mark);
    return windows::on_window_event(*app->host, label, e);
  });
  commands::register_file_commands(*app->dispatcher);
  commands::register_folder_commands(*app->dispatcher);
  commands::register_pandoc_commands(*app->dispatcher);
  commands::register_fetch_page(*app->dispatcher);
  commands::register_print_commands(
      *app->dispatcher, [platform](std::function<void()> job) { platform->post_main(std::move(job)); },
      [platform](const commands::PrintRequest& r, commands::PrintReport done) {
        return platform::print_view(*platform, r.label, r.save_path, r.width_pt, r.height_pt, std::move(done));
      });
  windows::register_window_commands(*app->dispatcher, *app->host);
  windows::register_peek_commands(*app->dispatcher, *app->host);
  app->platform->set_drop_handler([app](const std::string& label, const std::vector<std::string>& paths) {
    windows::files_dropped(*app->host, label, paths);
  });
  app->platform->set_call_handler([app](const std::string& label, const std::string& name, const std::string& args,
                                        platform::Reply reply) {
    app->calls->handle(label, name, args, std::move(reply));
  });
  app->platform->set_automation_window_factory([app] {
    return windows::create_document_window(*app->host, std::nullopt, false, true).label;
  });

  g_signal_connect(app->gtk, "startup", G_CALLBACK(on_startup), app);
  g_signal_connect(app->gtk, "activate", G_CALLBACK(on_activate), app);
  g_signal_connect(app->gtk, "open", G_CALLBACK(on_open), app);

  int status = g_application_run(G_APPLICATION(app->gtk), argc, argv);
  std::fflush(nullptr);
  std::_Exit(status != 0 ? status : app->exit_code);
}

}  // namespace tolvane::app
