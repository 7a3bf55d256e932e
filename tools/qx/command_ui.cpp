// qx ui: the settings window for people. The printer's document sheet (or its
// printer sheet) runs as `qx settings edit` runs it, and a small web server on
// the loopback address puts it before a person in their browser: one tab per
// page, the page procedures' checks and messages as they are. OK writes the
// settings where the sheet was opened for (a file, the user's own default record
// or the printer's); the server stops with the sheet.
#include <fcntl.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "platform/platform.h"
#include "settings/byte_order.h"
#include "settings/settings_record.h"
#include "tools/qx/byte_files.h"
#include "tools/qx/command.h"
#include "tools/qx/default_printer.h"
#include "tools/qx/print_job.h"
#include "tools/qx/ui_library.h"
#include "tools/qx/ui_page.h"
#include "tools/qx/ui_session.h"

extern char** environ;

namespace qx {

namespace {

struct UiOptions {
  std::string printer, settings;
  bool printerSheet = false;
  bool user = false;
  bool noOpen = false;
  int port = 0;
  int idle = 1800;
};

// Requests larger than this are refused (413); an action is a few hundred bytes.
constexpr std::size_t kMaxBody = 16 * 1024;
// How long a request waits for the sheet before it is told the sheet is busy.
constexpr std::chrono::milliseconds kReplyWait{20000};

// 128 random bits in hexadecimal: the part of the address that makes it this
// session's, so that another local user's browser cannot drive the sheet.
std::string NewToken() {
  std::random_device random;
  std::string token;
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 4; ++i) {
    std::uint32_t bits = random();
    for (int k = 0; k < 8; ++k) token += kDigits[(bits >> (4 * k)) & 15];
  }
  return token;
}

// A stored record whose sizes account for its bytes; anything else is not
// handed to the driver.
bool SaneRecord(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < 72) return false;
  std::size_t size = settings::LoadU16(bytes.data() + 68);
  std::size_t extra = settings::LoadU16(bytes.data() + 70);
  return size >= 72 && size + extra == bytes.size();
}

// Opens the address with the desktop's opener when there is a desktop.
void OpenInBrowser(const std::string& url) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string opener = "xdg-open";
  char* argv[] = {opener.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ) == 0) {
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  }
  posix_spawn_file_actions_destroy(&actions);
}

void Send(httplib::Response& res, int status, const std::string& body, const char* type) {
  res.status = status;
  res.set_content(body, type);
}

void SendJson(httplib::Response& res, const UiReply& reply) {
  Send(res, reply.status, reply.body, "application/json; charset=utf-8");
}

void SendError(httplib::Response& res, int status, const std::string& message) {
  SendJson(res, {status, nlohmann::json{{"error", message}}.dump()});
}

// The server's rules before any route: loopback peers only, the session's
// token first in the path, and a Host (and Origin, when sent) of this server,
// so that a page of another site cannot reach it through a renamed host.
class Gate {
 public:
  Gate(std::string token, int port) : token_(std::move(token)), port_(std::to_string(port)) {}
  bool Admit(const httplib::Request& req, httplib::Response& res) const {
    if (req.remote_addr != "127.0.0.1") {
      SendError(res, 403, "only this computer may use the settings window");
      return false;
    }
    std::string host = req.get_header_value("Host");
    if (host != "127.0.0.1:" + port_ && host != "localhost:" + port_) {
      SendError(res, 403, "unknown host " + host);
      return false;
    }
    if (req.has_header("Origin") && req.get_header_value("Origin") != "http://" + host) {
      SendError(res, 403, "requests from other pages are refused");
      return false;
    }
    const std::string prefix = "/" + token_ + "/";
    if (req.path.compare(0, prefix.size(), prefix) != 0) {
      SendError(res, 404, "unknown session: open the address qx ui printed");
      return false;
    }
    return true;
  }

 private:
  std::string token_, port_;
};

void Routes(httplib::Server& server, const std::string& token, UiSession& session) {
  const std::string base = "/" + token + "/";
  auto page = [](const char* text, const char* type) {
    return [text, type](const httplib::Request&, httplib::Response& res) {
      Send(res, 200, text, type);
    };
  };
  server.Get(base, page(kUiPageHtml, "text/html; charset=utf-8"));
  server.Get(base + "sheet.css", page(kUiPageCss, "text/css; charset=utf-8"));
  server.Get(base + "sheet.js", page(kUiPageJs, "text/javascript; charset=utf-8"));
  server.Get(base + "state", [&session](const httplib::Request&, httplib::Response& res) {
    SendJson(res, session.State(kReplyWait));
  });
  server.Post(base + "action", [&session](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
      SendError(res, 415, "an action is sent as application/json");
      return;
    }
    SendJson(res, session.Act(req.body, kReplyWait));
  });
}

void Configure(httplib::Server& server, const Gate& gate) {
  // A browser opens several connections and keeps them a while.
  server.new_task_queue = [] { return new httplib::ThreadPool(8); };
  server.set_keep_alive_timeout(2);
  server.set_payload_max_length(kMaxBody);
  server.set_read_timeout(10, 0);
  server.set_write_timeout(10, 0);
  server.set_keep_alive_max_count(1000);
  server.set_default_headers({
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Frame-Options", "DENY"},
      {"Content-Security-Policy",
       "default-src 'self'; connect-src 'self'; img-src 'self' data:; frame-ancestors 'none'"},
  });
  server.set_pre_routing_handler([&gate](const httplib::Request& req, httplib::Response& res) {
    return gate.Admit(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                : httplib::Server::HandlerResponse::Handled;
  });
  server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    if (res.status == 413) {
      SendError(res, 413, "the request is too large");
    } else if (res.status == 404) {
      SendError(res, 404, "unknown request " + req.method + " " + req.path);
    } else {
      SendError(res, res.status, "the request was refused");
    }
  });
}

// Where OK writes the document settings: the file given, the user's own
// default record, or the printer's default record.
struct Target {
  std::u16string printer;
  std::string file;
  bool user = false;
  std::optional<std::vector<unsigned char>> input;
};

bool FindTarget(const UiOptions& o, Target* t, std::string* error) {
  if (!o.settings.empty()) {
    std::vector<unsigned char> bytes;
    std::string absent;  // a file that does not exist yet is written on OK
    if (ReadByteFile(o.settings, &bytes, &absent)) {
      if (bytes.size() != settings::kRecordSize || !SaneRecord(bytes)) {
        *error = o.settings + " is not a 2,420-byte settings record of the driver";
        return false;
      }
      t->input = bytes;
    }
    t->file = o.settings;
  }
  std::string name = o.printer;
  if (name.empty() && t->input) {
    const auto* record = reinterpret_cast<const DEVMODEW*>(t->input->data());
    name = platform::WideToUtf8(platform::WideView(record->dmDeviceName, 32));
  }
  if (!ResolvePrinter(name, &t->printer, error)) return false;
  t->user = o.user;
  // The user's sheet starts from the printer's record until the user has one.
  std::vector<unsigned char> own;
  if (o.user && UserSettings(t->printer, &own)) {
    t->input = own;
  } else if (o.settings.empty()) {
    std::optional<platform::PrinterRecord> p = platform::FindPrinter(t->printer);
    if (p && SaneRecord(p->devMode)) t->input = p->devMode;
  }
  return true;
}

// Runs the sheet on this thread; the result for the page and the exit status.
int RunSheet(const UiOptions& o, const Target& t, UiSession& session) {
  UiLibrary ui(t.printer);
  if (!ui.Loaded()) {
    session.Finish("failed", "the printer's settings library cannot be loaded");
    return Fail("ui: the printer's settings library cannot be loaded");
  }
  session.Install();
  if (o.printerSheet) {
    bool ok = ui.PrinterProperties() != FALSE;
    session.Finish(ok ? "ok" : "cancel", "");
    std::printf("%s\n", ok ? "ok" : "cancelled");
    return ok ? 0 : kExitFailure;
  }
  std::vector<unsigned char> input = t.input.value_or(std::vector<unsigned char>());
  auto* in = input.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(input.data());
  settings::SettingsRecord result{};
  constexpr DWORD kPrompt = 0x4, kOutBuffer = 0x2, kInBuffer = 0x8, kUserDefault = 0x40;
  DWORD mode = kPrompt | kOutBuffer | (in ? kInBuffer : 0) | (t.user ? kUserDefault : 0);
  LONG answer = ui.DocumentProperties(&result.pub, in, mode);
  if (answer < 0) {
    session.Finish("failed", "the sheet could not be shown");
    return Fail("ui: the sheet could not be shown");
  }
  if (answer != 1) {
    session.Finish("cancel", "");
    std::printf("cancelled\n");
    return kExitFailure;
  }
  bool written = false;
  std::string where, why;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&result);
  if (!t.file.empty()) {
    written = WriteByteFile(t.file, &result, sizeof result, &why);
    where = t.file;
  } else if (t.user) {
    written = StoreUserSettings(t.printer, std::vector<unsigned char>(bytes, bytes + sizeof result),
                                &why);
    where = "your default settings of " + platform::WideToUtf8(t.printer);
  } else {
    written = platform::SetPrinterDevMode(t.printer,
                                          std::vector<unsigned char>(bytes, bytes + sizeof result));
    where = "the default settings of " + platform::WideToUtf8(t.printer);
  }
  if (!written) {
    if (why.empty()) why = "cannot write " + where;
    session.Finish("failed", why);
    return Fail("ui: " + why);
  }
  session.Finish("ok", where);
  std::printf("ok\n");
  return 0;
}

int RunUi(const UiOptions& o) {
  if (o.port < 0 || o.port > 65535) return Fail("ui: --port takes 0 to 65535");
  if (o.idle < 1) return Fail("ui: --idle takes a number of seconds");
  Target target;
  std::string error;
  if (!FindTarget(o, &target, &error)) return Fail("ui: " + error);

  httplib::Server server;
  int port = o.port;
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  if (port <= 0) return Fail("ui: cannot listen on 127.0.0.1:" + std::to_string(o.port));
  const std::string token = NewToken();
  Gate gate(token, port);
  UiSession session{platform::WideToUtf8(target.printer), std::chrono::seconds(o.idle)};
  Configure(server, gate);
  Routes(server, token, session);
  std::thread listener([&server] { server.listen_after_bind(); });

  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + token + "/";
  std::printf("%s\n", url.c_str());
  std::fflush(stdout);
  if (!o.noOpen) OpenInBrowser(url);

  int status = RunSheet(o, target, session);
  std::fflush(stdout);
  // The page has its last answer; the server stops with the sheet.
  for (int i = 0; i < 500 && !server.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.stop();
  listener.join();
  return status;
}

}  // namespace

CommandRun SetupUiCommand(CLI::App& sub) {
  auto o = std::make_shared<UiOptions>();
  sub.add_option("--printer", o->printer,
                 "installed printer (default: the printer a --settings record names, else the "
                 "bundled ZQ1 printer)");
  CLI::Option* file =
      sub.add_option("--settings", o->settings,
                     "record file to start from and to write on OK (default: the printer's default "
                     "settings)");
  CLI::Option* sheet =
      sub.add_flag("--printer-sheet", o->printerSheet, "show the printer sheet instead");
  sub.add_flag("--user", o->user,
               "the user's own default settings of the printer (starting from the printer's "
               "until the user has their own)")
      ->excludes(file)
      ->excludes(sheet);
  sub.add_option("--port", o->port, "port on 127.0.0.1 (default: a free one)");
  sub.add_option("--idle", o->idle,
                 "seconds without a request (an open page asks once a minute) before the sheet is "
                 "cancelled")
      ->capture_default_str();
  sub.add_flag("--no-open", o->noOpen, "print the address without opening a browser");
  return [o] { return RunUi(*o); };
}

}  // namespace qx
