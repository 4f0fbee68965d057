// reveal_path over a private session bus with a stand-in file manager: the
// item reaches the file manager as a file URI, never as program arguments.
#include <gio/gio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "test_support.h"

namespace tolvane::commands {
namespace {

using testing::Harness;
using testing::TempDir;

// Filled by `on_method` and read by the test on the same thread, since the handler runs while the
// test iterates the GLib main context. No lock is needed for that reason.
struct Seen {
  std::vector<std::string> uris;
  int calls = 0;
};

// Sends an empty reply whatever the method was, so a caller that waits for one is not left hanging
// until its timeout.
void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* params,
               GDBusMethodInvocation* invocation, gpointer data) {
  auto* seen = static_cast<Seen*>(data);
  if (std::string(method) == "ShowItems") {
    const char** uris = nullptr;
    const char* startup = nullptr;
    // This format allocates the array but borrows the strings from `params`. The strings are
    // therefore copied into `seen`, and only the array is freed.
    g_variant_get(params, "(^a&s&s)", &uris, &startup);
    for (const char** u = uris; u && *u; ++u) seen->uris.emplace_back(*u);
    g_free(uris);
    ++seen->calls;
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// Iterates the default GLib context without blocking, so the deadline is still checked when no
// events arrive. The last `done()` decides the result, so a condition met just at the 10 second
// limit counts.
bool pump_until(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < until) {
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

TEST(RevealPath, HandsTheItemToTheFileManagerAsAUri) {
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  // Must come before g_bus_get_sync: it points the session bus address at the private bus, and the
  // connection taken next is made to that address.
  g_test_dbus_up(bus);
  GDBusConnection* conn = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(conn, nullptr);

  static const char xml[] =
      "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
      "<arg type='as' name='uris' direction='in'/><arg type='s' name='startupId' direction='in'/>"
      "</method></interface></node>";
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
  Seen seen;
  GDBusInterfaceVTable vtable{on_method, nullptr, nullptr, {}};
  // The object is registered before the name is requested, so a call sent as soon as the name
  // appears already finds its handler.
  guint object = g_dbus_connection_register_object(conn, "/org/freedesktop/FileManager1", info->interfaces[0],
                                                   &vtable, &seen, nullptr, nullptr);
  bool owned = false;
  guint name = g_bus_own_name_on_connection(
      conn, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const char*, gpointer d) { *static_cast<bool*>(d) = true; }, nullptr, &owned, nullptr);
  // The name-acquired callback is delivered through the main context, so `owned` can only turn
  // true while this pumps.
  ASSERT_TRUE(pump_until([&] { return owned; }));

  TempDir dir;
  testing::spit(dir / "-R notes.md", "x");
  Harness h;
  register_file_commands(h.dispatcher);
  // A name that looks like an option, given relative to the current folder.
  char old_cwd[4096];
  ASSERT_NE(::getcwd(old_cwd, sizeof old_cwd), nullptr);
  // The working directory belongs to the whole process, so it is changed just around the call and
  // put back before the results are checked.
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  Answer a = h.call("reveal_path", nlohmann::json{{"path", "-R notes.md"}});
  ASSERT_EQ(::chdir(old_cwd), 0);
  EXPECT_EQ(a.kind, Answer::Kind::Json);
  EXPECT_EQ(a.text, "null");
  // The harness pumps its own job queue and not the GLib context, so the answer can be in before
  // the handler has run.
  ASSERT_TRUE(pump_until([&] { return seen.calls == 1; }));
  // The relative name must arrive absolute and escaped: the space in "-R notes.md" becomes %20,
  // while the leading hyphen stays as it is.
  EXPECT_EQ(seen.uris, std::vector<std::string>{"file://" + dir.path() + "/-R%20notes.md"});

  g_bus_unown_name(name);
  g_dbus_connection_unregister_object(conn, object);
  g_dbus_node_info_unref(info);
  // Released before the bus goes down, because g_test_dbus_down waits for the shared session
  // connection to be destroyed.
  g_object_unref(conn);
  g_test_dbus_down(bus);
  g_object_unref(bus);
}

}  // namespace
}  // namespace tolvane::commands
