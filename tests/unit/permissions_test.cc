/*
 * Checks the rules that decide what a page may do, and the script that is handed to it. One rule
 * takes a window label and an operation, the other judges an address for the opener, and the
 * script test looks for filled-in values. These are plain functions of their arguments, with no
 * fake platform or shared state, so the cases can run in any order.
 */
#include "lib/permissions.h"

#include <gtest/gtest.h>

#include "lib/bridge_script.h"

namespace tolvane::permissions {
namespace {

// Both the label and the operation have to pass. "main" must match exactly and in case; document
// labels match by the prefix "doc-", so "doc-" alone is accepted while "xdoc-1" is not.
TEST(Permissions, DocumentWindowsMayUseTheListedOperationsOnly) {
  struct Case { const char* label; const char* op; bool allowed; };
  const Case cases[] = {
      {"main", "window.set_title", true},
      {"doc-7", "window.set_title", true},
      {"doc-", "window.start_dragging", true},
      {"doc-7", "window.destroy", true},
      {"doc-7", "dialog.message", true},
      {"doc-7", "event.emit", true},
      {"doc-7", "app.quit", false},          // quitting through the built-in service
      {"doc-7", "app.exit", false},
      {"doc-7", "window.set_fullscreen", false},
      {"doc-7", "window.set_size", false},
      // Services no page uses are not offered: images, menus, status-bar
      // items, resources, web views and most read-only window queries.
      {"doc-7", "image.new", false},
      {"doc-7", "menu.new", false},
      {"doc-7", "tray.new", false},
      {"doc-7", "resources.close", false},
      {"doc-7", "webview.get_all_webviews", false},
      {"doc-7", "window.outer_position", false},
      {"doc-7", "window.scale_factor", false},
      {"peek", "window.set_title", false},    // not a document window
      {"Main", "window.set_title", false},
      {"", "app.name", false},
      {"xdoc-1", "app.name", false},
  };
  for (const Case& c : cases) EXPECT_EQ(allowed(c.label, c.op), c.allowed) << c.label << " " << c.op;
}

// The scheme is compared without regard to case. It is not enough by itself: "http:/x" has a
// listed scheme but only one slash and is refused, while mailto and tel need no slashes.
TEST(Permissions, TheOpenerTakesOnlyWebMailAndPhoneAddresses) {
  for (const char* url : {"http://a.example", "https://a.example/x", "HTTPS://A.EXAMPLE", "mailto:a@b.c", "tel:+1555"})
    EXPECT_TRUE(opener_url_allowed(url)) << url;
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "tolvane://localhost/app", "smb://host/x", "",
                          "http:/x", "ftp://x"})
    EXPECT_FALSE(opener_url_allowed(url)) << url;
}

TEST(BridgeScript, CarriesTheKeyAndTheSharedObjectName) {
  std::string s = bridge::script("k3y", "t0ken");
  EXPECT_EQ(bridge::object_name(), "__tolvaneHost");
  EXPECT_NE(s.find("\"k3y\""), std::string::npos);
  EXPECT_NE(s.find("\"__tolvaneHost\""), std::string::npos);
  EXPECT_EQ(s.find("__TOLVANE_RUN_KEY__"), std::string::npos);
  EXPECT_NE(s.find("\"t0ken\""), std::string::npos);
  EXPECT_EQ(s.find("__TOLVANE_ASSET_TOKEN__"), std::string::npos);
  // This looks for the character anywhere in the script, so even an "@" in a script comment would
  // fail the test.
  EXPECT_EQ(s.find('@'), std::string::npos) << "a placeholder was left unfilled";
}

}  // namespace
}  // namespace tolvane::permissions
