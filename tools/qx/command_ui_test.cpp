// qx ui as a browser meets it: the server's rules (loopback, the session's
// token, its own host, bounded requests, stale actions) and the sheet worked
// through the JSON interface up to a message box, then cancelled; the user's
// own default settings opened and written by OK; and a sheet that nobody works
// ends by itself.
#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/base/devmode.h"
#include "platform/base/root.h"
#include "platform/base/system.h"
#include "platform/spooler/spooler.h"
#include "tests/support/qx_run.h"
#include "tests/support/temp_root.h"

namespace {

using nlohmann::json;

constexpr int kOk = 1, kCancel = 2;  // the buttons' numbers

// `qx ui` in the background: its address, and its exit status when it ends.
class UiProcess {
 public:
  UiProcess(const std::string& root, const std::string& arguments) {
    std::string command = "QX_ROOT=" + qxtest::ShellQuote(root) + " " +
                          qxtest::ShellQuote(qxtest::BuildDir() + "/bin/qx") + " ui --no-open " +
                          arguments + " 2>/dev/null";
    pipe_ = popen(command.c_str(), "r");
    char line[256] = {};
    if (pipe_ && std::fgets(line, sizeof line, pipe_)) {
      // "http://127.0.0.1:PORT/TOKEN/"
      std::string text(line);
      const std::string scheme = "http://127.0.0.1:";
      std::size_t slash = text.find('/', scheme.size());
      if (text.rfind(scheme, 0) == 0 && slash != std::string::npos) {
        port = std::atoi(text.substr(scheme.size(), slash - scheme.size()).c_str());
        base = text.substr(slash, text.find('\n') - slash);
      }
    }
  }
  ~UiProcess() { (void)Wait(); }
  // The rest of its output and its exit status.
  int Wait(std::string* rest = nullptr) {
    if (pipe_ == nullptr) return -1;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe_)) {
      if (rest) *rest += buffer;
    }
    int status = pclose(pipe_);
    pipe_ = nullptr;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int port = 0;
  std::string base;

 private:
  FILE* pipe_ = nullptr;
};

json Body(const httplib::Result& r) { return r ? json::parse(r->body, nullptr, false) : json(); }

TEST(QxUi, ServesOnlyItsSessionAndWorksTheSheet) {
  std::string dir = qxtest::MakeTempDir("ui");
  std::string root = dir + "/root", record = dir + "/ui.rec";
  ASSERT_EQ(qxtest::RunQx(root, {"printer", "add", "ZQ1", "--desc",
                                 qxtest::SourceDir() + "/printers/KX-M089.ppd"})
                .status,
            0);
  UiProcess ui(root, "--printer ZQ1 --idle 60 --settings " + qxtest::ShellQuote(record));
  ASSERT_NE(ui.port, 0);
  httplib::Client c("127.0.0.1", ui.port);
  auto post = [&](const json& action, const char* type = "application/json") {
    return c.Post((ui.base + "action").c_str(), action.dump(), type);
  };

  struct Refusal {
    const char* name;
    std::string path;
    httplib::Headers headers;
    int status;
  };
  const std::string host = "127.0.0.1:" + std::to_string(ui.port);
  const Refusal kRefusals[] = {
      {"no token", "/state", {}, 404},
      {"another token", "/0123456789abcdef0123456789abcdef/state", {}, 404},
      {"the token without its slash", ui.base.substr(0, ui.base.size() - 1), {}, 404},
      {"unknown request", ui.base + "nothing", {}, 404},
      {"another host",
       ui.base + "state",
       {{"Host", "evil.example:" + std::to_string(ui.port)}},
       403},
      {"another site's page", ui.base + "state", {{"Origin", "http://evil.example"}}, 403},
  };
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    auto got = c.Get(r.path.c_str(), r.headers);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, r.status);
    EXPECT_TRUE(Body(got).contains("error")) << got->body;
  }
  auto page = c.Get(ui.base.c_str());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");

  json state = Body(c.Get((ui.base + "state").c_str()));
  ASSERT_TRUE(state.contains("serial")) << state.dump();
  EXPECT_EQ(state["sheet"]["pages"][0], "基本");
  EXPECT_EQ(state["layer"], 0);

  // Bad requests: wrong type, too large, not JSON, unknown verb, no argument.
  auto wrongType = post(json{{"do", "apply"}}, "text/plain");
  ASSERT_TRUE(wrongType);
  EXPECT_EQ(wrongType->status, 415);
  auto large =
      c.Post((ui.base + "action").c_str(), std::string(64 * 1024, ' '), "application/json");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 413);
  long serial = state["serial"];
  struct Bad {
    const char* name;
    std::string body;
    int status;
  };
  const Bad kBad[] = {
      {"not JSON", "{", 400},
      {"unknown verb", json{{"do", "jump"}, {"serial", serial}, {"layer", 0}}.dump(), 400},
      {"no id", json{{"do", "click"}, {"serial", serial}, {"layer", 0}}.dump(), 400},
      {"stale serial", json{{"do", "apply"}, {"serial", serial - 1}, {"layer", 0}}.dump(), 409},
      {"layer not in front", json{{"do", "apply"}, {"serial", serial}, {"layer", 1}}.dump(), 409},
  };
  for (const Bad& b : kBad) {
    SCOPED_TRACE(b.name);
    auto got = c.Post((ui.base + "action").c_str(), b.body, "application/json");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, b.status) << got->body;
  }

  // 100 copies: leaving the page shows message 5363 in front of the sheet.
  state =
      Body(post({{"do", "type"}, {"id", 1110}, {"text", "100"}, {"serial", serial}, {"layer", 0}}));
  EXPECT_EQ(state["done"], true);
  state = Body(post({{"do", "page"}, {"index", 1}, {"serial", state["serial"]}, {"layer", 0}}));
  ASSERT_TRUE(state["box"].is_object()) << state.dump();
  EXPECT_EQ(state["layer"], 1);
  EXPECT_EQ(state["box"]["caption"], "印刷部数 設定ｴﾗｰ");
  EXPECT_EQ(state["box"]["text"], "設定範囲は、1 ～ 99 です。");
  // The sheet behind the box takes nothing; the box takes only its buttons.
  auto behind = post({{"do", "cancel"}, {"serial", state["serial"]}, {"layer", 0}});
  ASSERT_TRUE(behind);
  EXPECT_EQ(behind->status, 409);
  auto noSuchButton =
      post({{"do", "answer"}, {"answer", 6}, {"serial", state["serial"]}, {"layer", 1}});
  ASSERT_TRUE(noSuchButton);
  EXPECT_EQ(noSuchButton->status, 400);
  state = Body(post({{"do", "answer"}, {"answer", 1}, {"serial", state["serial"]}, {"layer", 1}}));
  EXPECT_TRUE(state["box"].is_null());
  EXPECT_EQ(state["sheet"]["current"], 0);
  json copies;
  for (const json& control : state["sheet"]["page"]["controls"]) {
    if (control["id"] == 1110) copies = control;
  }
  EXPECT_EQ(copies["text"], "1");
  EXPECT_EQ(copies["label"], "印刷部数(&C):");

  // A box over a sub-dialog: a pen width of 200 mm is refused in front of the
  // pen-change dialog, which stays open with the bound in its edit.
  auto act = [&](json action) {
    action["serial"] = state["serial"];
    action["layer"] = state["layer"];
    state = Body(post(action));
    return state.value("done", true);
  };
  auto text = [](const json& dialog, int id) {
    for (const json& control : dialog["controls"]) {
      if (control["id"] == id) return control["text"].get<std::string>();
    }
    return std::string("(none)");
  };
  EXPECT_TRUE(act({{"do", "page"}, {"index", 2}}));
  EXPECT_TRUE(act({{"do", "select"}, {"id", 1122}, {"index", 0}}));
  EXPECT_TRUE(act({{"do", "click"}, {"id", 1123}}));
  ASSERT_EQ(state["dialogs"].size(), 1u) << state.dump();
  EXPECT_EQ(state["dialogs"][0]["caption"], "ﾍﾟﾝ変更");
  EXPECT_EQ(state["layer"], 1);
  EXPECT_TRUE(act({{"do", "click"}, {"id", 3102}}));
  EXPECT_TRUE(act({{"do", "type"}, {"id", 3103}, {"text", "200"}}));
  act({{"do", "press"}, {"id", kOk}});
  ASSERT_TRUE(state["box"].is_object()) << state.dump();
  EXPECT_EQ(state["layer"], 2);
  EXPECT_EQ(state["box"]["caption"], "ﾍﾟﾝ幅 設定ｴﾗｰ");
  EXPECT_EQ(state["box"]["text"], "設定範囲は、0.00 ～ 100.00 です。");
  EXPECT_TRUE(act({{"do", "answer"}, {"answer", kOk}}));
  ASSERT_EQ(state["dialogs"].size(), 1u);
  EXPECT_EQ(state["layer"], 1);
  EXPECT_EQ(text(state["dialogs"][0], 3103), "100.00");
  act({{"do", "press"}, {"id", kCancel}});
  EXPECT_EQ(state["layer"], 0);
  EXPECT_TRUE(state["dialogs"].empty());

  // Cancel ends the sheet and the server; nothing is written.
  state = Body(post({{"do", "cancel"}, {"serial", state["serial"]}, {"layer", 0}}));
  EXPECT_EQ(state["closed"], true);
  EXPECT_EQ(state["result"], "cancel");
  std::string rest;
  EXPECT_EQ(ui.Wait(&rest), 1);
  EXPECT_EQ(rest, "cancelled\n");
  EXPECT_FALSE(std::ifstream(record).good());
  EXPECT_FALSE(c.Get((ui.base + "state").c_str()));
}

// The copies a user's own default record of a printer holds, -1 without one.
// Reads the root of the qx runs as the user, through level 9.
int UserCopies(const std::string& root, const char16_t* user, const char16_t* printer) {
  platform::test::SetRootPath(root);
  platform::test::SetUserName(user);
  int copies = -1;
  HANDLE h = nullptr;
  if (OpenPrinterW(printer, &h, nullptr)) {
    DWORD needed = 0;
    (void)GetPrinterW(h, 9, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed >= sizeof(PRINTER_INFO_9W) && GetPrinterW(h, 9, buffer.data(), needed, &needed)) {
      const DEVMODEW* record = reinterpret_cast<const PRINTER_INFO_9W*>(buffer.data())->pDevMode;
      if (record) copies = record->dmCopies;
    }
    ClosePrinter(h);
  }
  platform::test::SetUserName(nullptr);
  platform::test::SetRootPath(qxtest::TempRoot());
  return copies;
}

// The text of a control of the sheet's current page.
std::string SheetText(const json& state, int id) {
  for (const json& control : state["sheet"]["page"]["controls"]) {
    if (control["id"] == id) return control.value("text", "");
  }
  return "(none)";
}

// `qx ui --user` runs as the user $QX_USER names.
class UserUi {
 public:
  UserUi(const std::string& root, const char* user, const std::string& arguments) {
    setenv("QX_USER", user, 1);
    process_ = std::make_unique<UiProcess>(root, "--user --idle 60 " + arguments);
    unsetenv("QX_USER");
  }
  UiProcess& operator*() { return *process_; }
  UiProcess* operator->() { return process_.get(); }

 private:
  std::unique_ptr<UiProcess> process_;
};

// --user: the sheet opens on the user's own record, or on the printer's until
// the user has one, and OK writes the user's record only.
TEST(QxUi, UserSheetWritesTheUsersOwnRecord) {
  std::string dir = qxtest::MakeTempDir("ui-user");
  std::string root = dir + "/root", record = dir + "/printer.rec";
  ASSERT_EQ(qxtest::RunQx(root, {"printer", "add", "ZQ1", "--desc",
                                 qxtest::SourceDir() + "/printers/KX-M089.ppd"})
                .status,
            0);
  // The printer's own record: 2 copies.
  ASSERT_EQ(qxtest::RunQx(root, {"settings", "defaults", "--printer", "ZQ1", "-o", record}).status,
            0);
  ASSERT_EQ(qxtest::RunQx(root, {"settings", "set", record, "dmCopies=2", "-o", record}).status, 0);
  std::string bytes = qxtest::ReadFileBytes(record);
  platform::test::SetRootPath(root);
  ASSERT_TRUE(
      platform::SetPrinterDevMode(u"ZQ1", std::vector<unsigned char>(bytes.begin(), bytes.end())));
  platform::test::SetRootPath(qxtest::TempRoot());

  auto work = [](UiProcess& ui, const std::function<void(httplib::Client&, json&)>& steps) {
    httplib::Client c("127.0.0.1", ui.port);
    json state = Body(c.Get((ui.base + "state").c_str()));
    steps(c, state);
  };
  auto act = [&](httplib::Client& c, const std::string& base, json& state, json action) {
    action["serial"] = state["serial"];
    action["layer"] = state["layer"];
    state = Body(c.Post((base + "action").c_str(), action.dump(), "application/json"));
  };
  {
    UserUi ui(root, "kimura", "--printer ZQ1");
    ASSERT_NE(ui->port, 0);
    work(*ui, [&](httplib::Client& c, json& state) {
      ASSERT_TRUE(state["box"].is_null()) << state.dump();
      EXPECT_EQ(SheetText(state, 1110), "2");  // the printer's, as kimura has none
      act(c, ui->base, state, {{"do", "type"}, {"id", 1110}, {"text", "3"}});
      act(c, ui->base, state, {{"do", "ok"}});
      EXPECT_EQ(state["closed"], true) << state.dump();
      EXPECT_EQ(state["result"], "ok");
    });
    std::string rest;
    EXPECT_EQ(ui->Wait(&rest), 0);
    EXPECT_EQ(rest, "ok\n");
  }
  EXPECT_EQ(UserCopies(root, u"kimura", u"ZQ1"), 3);
  EXPECT_EQ(UserCopies(root, u"sato", u"ZQ1"), -1);
  platform::test::SetRootPath(root);
  EXPECT_EQ(platform::FindPrinter(u"ZQ1")->devMode,
            std::vector<unsigned char>(bytes.begin(), bytes.end()));
  platform::test::SetRootPath(qxtest::TempRoot());

  // kimura's next sheet starts from kimura's record; sato's from the printer's.
  struct Opened {
    const char* user;
    const char* copies;
  };
  for (const Opened& o : {Opened{"kimura", "3"}, Opened{"sato", "2"}}) {
    SCOPED_TRACE(o.user);
    UserUi ui(root, o.user, "--printer ZQ1");
    ASSERT_NE(ui->port, 0);
    work(*ui, [&](httplib::Client& c, json& state) {
      EXPECT_EQ(SheetText(state, 1110), o.copies);
      act(c, ui->base, state, {{"do", "cancel"}});
    });
    EXPECT_EQ(ui->Wait(), 1);
  }
  EXPECT_EQ(UserCopies(root, u"sato", u"ZQ1"), -1);

  // --user is for the document sheet and the stored records only.
  for (const char* other : {"--settings x.rec", "--printer-sheet"}) {
    SCOPED_TRACE(other);
    EXPECT_NE(qxtest::RunQxLine(root, std::string("ui --no-open --user ") + other).status, 0);
  }
}

TEST(QxUi, AnUnattendedSheetEndsByItself) {
  std::string dir = qxtest::MakeTempDir("ui-idle");
  UiProcess ui(dir + "/root", "--idle 1 --printer-sheet");
  ASSERT_NE(ui.port, 0);
  std::string rest;
  EXPECT_EQ(ui.Wait(&rest), 1);
  EXPECT_EQ(rest, "cancelled\n");
}

}  // namespace
