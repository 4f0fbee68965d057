// Every page call: built-in services with their permission check, host
// commands through the dispatcher, events in both directions.
#include "windows/page_calls.h"

#include <gtest/gtest.h>

#include "lib/path_text.h"
#include "platform/fake/fake_platform.h"
#include "windows/window_commands.h"
#include "windows/windows.h"

namespace tolvane::windows {
namespace {

using commands::Answer;
using platform::FakePlatform;

// The members build in the order they are declared, and that order matters: host takes the fake,
// the dispatcher posts its jobs to the fake's main queue, and calls takes both host and
// dispatcher. Moving one up would hand a later object a reference to something not yet built.
class PageCallsTest : public ::testing::Test {
 protected:
  // Handlers go in before setup, so a window event raised while the first windows are built
  // already reaches on_window_event. setup builds "main" and the extra document window gets the
  // label "doc-1"; the tests rely on both labels.
  PageCallsTest()
      : host(fake),
        dispatcher([this](std::function<void()> job) { fake.post_main(std::move(job)); }),
        calls(host, dispatcher) {
    fake.set_window_event_handler(
        [this](const std::string& l, platform::WindowEvent e) { return on_window_event(host, l, e); });
    fake.set_call_handler([this](const std::string& l, const std::string& n, const std::string& a, platform::Reply r) {
      calls.handle(l, n, a, std::move(r));
    });
    register_window_commands(dispatcher, host);
    EXPECT_FALSE(setup(host));
    EXPECT_TRUE(create_document_window(host, std::nullopt, false, true).ok());
  }
  // Sends one page call and pumps the fake's queue until the reply callback has run, since a host
  // command may answer from a posted job. An empty string means no reply yet. After 100 rounds it
  // gives up and returns the empty string, so a lost reply fails the comparison instead of hanging
  // the test.
  std::string call(const std::string& label, const std::string& name, const std::string& args = "{}") {
    std::string reply;
    fake.simulate_call(label, name, args, [&](std::string r) { reply = std::move(r); });
    for (int i = 0; i < 100 && reply.empty(); ++i) fake.run_posted();
    return reply;
  }

  FakePlatform fake;
  Host host;
  commands::Dispatcher dispatcher;
  PageCalls calls;
};

// Bytes travel as base64 under their own key, so a page can tell them from a JSON value. The three
// bytes 00 FF 07 split into the six-bit groups 0, 15, 60 and 7, which are the letters A, P, 8 and
// H, with no padding. Quotes inside an error must be escaped or the envelope would not parse.
TEST(Envelope, CarriesValuesBytesAndPlainErrors) {
  EXPECT_EQ(envelope(Answer::json(nlohmann::json{{"a", 1}})), R"({"ok":true,"value":{"a":1}})");
  EXPECT_EQ(envelope(Answer::raw({0, 255, 7})), R"({"ok":true,"bytes":"AP8H"})");
  EXPECT_EQ(envelope(Answer::error("No such file \"x\"")), R"({"ok":false,"error":"No such file \"x\""})");
}

// The label in the arguments names "main", but the call comes from "doc-1", which has no pending
// path and so gets null. That "main" then still receives "/a.md" shows the first call took nothing
// on its behalf. Command names must match in case as well.
TEST_F(PageCallsTest, HostCommandsGetTheCallingViewNeverTheMessage) {
  host.docs.with([](DocsData& d) { return d.pending_paths["main"] = "/a.md"; });
  EXPECT_EQ(call("doc-1", "take_pending_path", R"({"label":"main"})"), R"({"ok":true,"value":null})");
  EXPECT_EQ(call("main", "take_pending_path"), R"({"ok":true,"value":"/a.md"})");
  EXPECT_EQ(call("main", "Take_Pending_Path"), R"({"ok":false,"error":"Command Take_Pending_Path not found"})");
}

// The same operation passes or fails by the caller's label: "doc-1" may set its title, "peek" may
// not. Quitting is refused even to a document window. A refusal comes back as an ordinary error
// envelope that quotes the full name, prefix included.
TEST_F(PageCallsTest, BuiltInServicesFollowThePermissionList) {
  EXPECT_EQ(call("doc-1", "shell:window.set_title", R"({"title":"notes.md"})"), R"({"ok":true,"value":null})");
  EXPECT_EQ(fake.windows.at("doc-1").title, "notes.md");
  EXPECT_EQ(call("doc-1", "shell:app.quit"), R"({"ok":false,"error":"Command shell:app.quit not allowed"})");
  EXPECT_EQ(call("peek", "shell:window.set_title", R"({"title":"x"})"),
            R"({"ok":false,"error":"Command shell:window.set_title not allowed"})");
  // The version is a literal here, so a change to the reported version has to be made in this line
  // too.
  EXPECT_EQ(call("main", "shell:app.version"), R"({"ok":true,"value":"0.1.0"})");
}

TEST_F(PageCallsTest, WellKnownFoldersResolveFromTheEnvironment) {
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  // The home folder is compared only where HOME holds an absolute path, so a build machine without
  // one skips this check. dump() quotes and escapes the folder just as the reply does.
  if (!home.empty() && home[0] == '/')
    EXPECT_EQ(call("main", "shell:path.resolve_directory", R"({"directory":"home"})"),
              R"({"ok":true,"value":)" + nlohmann::json(home).dump() + "}");
  EXPECT_EQ(call("main", "shell:path.resolve_directory", R"({"directory":"nowhere"})"),
            R"({"ok":false,"error":"Unknown directory nowhere"})");
}

TEST_F(PageCallsTest, EveryAllowedServiceAnswers) {
  // Each row is a call and its exact reply. Worth keeping in mind: a trailing slash is ignored by
  // basename, a name without a folder has the dirname ".", extname gives only the last part
  // without its dot, and an absolute later part in join discards what came before it. Argument
  // errors name the operation without the "shell:" prefix.
  struct Case { const char* name; const char* args; const char* reply; } cases[] = {
      {"shell:path.basename", R"({"path":"/home/u/notes.md"})", R"({"ok":true,"value":"notes.md"})"},
      {"shell:path.basename", R"({"path":"/home/u/notes.md","ext":".md"})", R"({"ok":true,"value":"notes"})"},
      {"shell:path.basename", R"({"path":"/home/u/"})", R"({"ok":true,"value":"u"})"},
      {"shell:path.dirname", R"({"path":"/home/u/notes.md"})", R"({"ok":true,"value":"/home/u"})"},
      {"shell:path.dirname", R"({"path":"notes.md"})", R"({"ok":true,"value":"."})"},
      {"shell:path.extname", R"({"path":"a/b.tar.gz"})", R"({"ok":true,"value":"gz"})"},
      {"shell:path.extname", R"({"path":"a/README"})", R"({"ok":true,"value":""})"},
      {"shell:path.is_absolute", R"({"path":"/a"})", R"({"ok":true,"value":true})"},
      {"shell:path.is_absolute", R"({"path":"a"})", R"({"ok":true,"value":false})"},
      {"shell:path.join", R"({"paths":["/a","b/../c","d.md"]})", R"({"ok":true,"value":"/a/c/d.md"})"},
      {"shell:path.join", R"({"paths":["/a","/etc"]})", R"({"ok":true,"value":"/etc"})"},
      {"shell:path.normalize", R"({"path":"/a/./b/../c/"})", R"({"ok":true,"value":"/a/c"})"},
      {"shell:path.resolve", R"({"paths":["/x","y"]})", R"({"ok":true,"value":"/x/y"})"},
      {"shell:path.join", R"({"paths":"/a"})", R"({"ok":false,"error":"invalid args `paths` for command `path.join`"})"},
      {"shell:path.basename", R"({})", R"({"ok":false,"error":"invalid args `path` for command `path.basename`"})"},
      {"shell:app.bundle_type", "{}", R"({"ok":true,"value":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(call("main", c.name, c.args), c.reply) << c.name << " " << c.args;
  // The version text depends on the machine, so only the start of the reply is checked; rfind with
  // position 0 matches nowhere but at the beginning.
  EXPECT_EQ(call("main", "shell:app.platform_version").rfind(R"({"ok":true,"value":")", 0), 0u);
}

// The empty opened_uris list is the stronger half of the refusal: the address never got as far as
// the platform. The error wording is left open, and the https call shows that the same route does
// work.
TEST_F(PageCallsTest, TheOpenerRefusesFileAddresses) {
  EXPECT_EQ(call("main", "shell:opener.open_url", R"({"url":"file:///etc/passwd"})").rfind(R"({"ok":false)", 0), 0u);
  EXPECT_TRUE(fake.opened_uris.empty());
  EXPECT_EQ(call("main", "shell:opener.open_url", R"({"url":"https://example.com"})"), R"({"ok":true,"value":null})");
  EXPECT_EQ(fake.opened_uris, (std::vector<std::string>{"https://example.com"}));
}

// A name that is not UTF-8 (Latin-1 "caf\xE9") reaches the page as U+FFFD and
// an invisible mark carrying the byte, and comes back as the same bytes.
TEST_F(PageCallsTest, PathsThatAreNotUtf8CrossBothWays) {
  const std::string bytes = "/tmp/caf\xE9.md";
  // The byte E9 becomes U+E0100 + (E9 - 80) = U+E0169. As a surrogate pair that is D0169 split
  // into 340 and 169, giving DB40 and DD69. The doubled backslashes keep the escapes as text, so
  // this string can also be pasted into the JSON arguments further down.
  const std::string page = "/tmp/caf\\ufffd\\udb40\\udd69.md";  // U+FFFD U+E0169 as JSON escapes
  const std::string shown = nlohmann::json(path_text::to_page(bytes)).dump(-1, ' ', true);
  EXPECT_EQ(shown, "\"" + page + "\"");

  host.docs.with([&](DocsData& d) { return d.pending_paths["main"] = bytes; });
  EXPECT_EQ(nlohmann::json::parse(call("main", "take_pending_path"))["value"], path_text::to_page(bytes));
  fake.open_answer = {bytes};
  EXPECT_EQ(nlohmann::json::parse(call("main", "shell:dialog.open", "{}"))["value"], path_text::to_page(bytes));
  fake.save_answer = bytes;
  EXPECT_EQ(nlohmann::json::parse(call("main", "shell:dialog.save", "{}"))["value"], path_text::to_page(bytes));

  // The way back: the page sends its own spelling of the path, and the registry must hold the
  // original bytes, or the file could not be found on disk.
  call("main", "set_window_state", R"({"path":")" + page + R"(","dirty":false,"blank":false})");
  EXPECT_EQ(host.docs.with([](DocsData& d) { return d.windows.at("main").path; }), bytes);
}

// The page passes no button text, so the "Cancel" label checked at the end is a default filled in
// by the service. Both answers are successful replies; declining is the value false, not an error.
TEST_F(PageCallsTest, ConfirmAnswersTrueOnlyForOk) {
  fake.dialog_answer = false;
  EXPECT_EQ(call("main", "shell:dialog.confirm", R"({"message":"Sure?"})"), R"({"ok":true,"value":false})");
  fake.dialog_answer = true;
  EXPECT_EQ(call("main", "shell:dialog.confirm", R"({"message":"Sure?"})"), R"({"ok":true,"value":true})");
  ASSERT_EQ(fake.messages.size(), 2u);
  EXPECT_EQ(fake.messages[0].message, "Sure?");
  EXPECT_EQ(fake.messages[0].cancel_label, "Cancel");
}

// One emit serves two audiences. The host listener gets the sender's label and the parsed value,
// while "doc-1" gets the payload as JSON text, hence the extra quotes. "main" emitted without
// listening, so exactly one message is sent.
TEST_F(PageCallsTest, EmittedEventsReachHostListenersAndListeningPages) {
  std::vector<std::pair<std::string, nlohmann::json>> heard;
  host.events.listen("menu-state", [&](const std::string& sender, const nlohmann::json& payload) {
    heard.emplace_back(sender, payload);
  });
  call("doc-1", "shell:event.listen", R"({"event":"menu-state"})");
  EXPECT_EQ(call("main", "shell:event.emit", R"({"event":"menu-state","payload":"window=main&on=a"})"),
            R"({"ok":true,"value":null})");
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first, "main");
  EXPECT_EQ(heard[0].second, "window=main&on=a");
  ASSERT_EQ(fake.sent.size(), 1u);
  EXPECT_EQ(fake.sent[0].label, "doc-1");
  EXPECT_EQ(fake.sent[0].payload, "\"window=main&on=a\"");

  call("doc-1", "shell:event.unlisten", R"({"event":"menu-state"})");
  call("main", "shell:event.emit", R"({"event":"menu-state","payload":null})");
  // Still one message: after unlisten, the second emit reaches no page.
  EXPECT_EQ(fake.sent.size(), 1u);
}

// With a listener present, close answers ok yet leaves the window open and only sends the event,
// so the page can ask about unsaved work first. destroy skips that question and removes the
// window, which is how a page finishes a close it has agreed to.
TEST_F(PageCallsTest, ClosingAskedByThePageGoesThroughItsCloseHandler) {
  call("main", "shell:event.listen", R"({"event":"window:close-requested"})");
  EXPECT_EQ(call("main", "shell:window.close"), R"({"ok":true,"value":null})");
  EXPECT_TRUE(fake.windows.count("main"));
  EXPECT_EQ(fake.sent.back().event, "window:close-requested");
  EXPECT_EQ(call("main", "shell:window.destroy"), R"({"ok":true,"value":null})");
  EXPECT_FALSE(fake.windows.count("main"));
}

}  // namespace
}  // namespace tolvane::windows
