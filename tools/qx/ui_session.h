// The settings window of `qx ui`: a property sheet of the settings UI library
// worked by a person through a web page. The sheet runs on its own thread
// under the headless driver; the page's requests (read the sheet, do one user
// action) queue here and the sheet's thread takes them one at a time whenever
// the sheet waits for its user: on the sheet, in a modal sub-dialog or before a
// message box. Every reply is the sheet as it stands once the action has run
// its course, so the page procedures behave exactly as under a script.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ui/headless.h"

namespace qx {

struct UiReply {
  int status;        // HTTP status
  std::string body;  // JSON
};

class UiSession {
 public:
  // The sheet ends with Cancel when nobody has asked anything for `idle`.
  // `printer` names the sheet while it has no title of its own.
  UiSession(std::string printer, std::chrono::seconds idle)
      : printer_(std::move(printer)), idle_(idle) {}
  UiSession(const UiSession&) = delete;
  UiSession& operator=(const UiSession&) = delete;

  // From the server's threads. `State` is the sheet now; `Act` does one user
  // action (a JSON object, see ui_session.cpp) and answers with the sheet
  // after it. A reply that the sheet does not give within `wait` is 503.
  UiReply State(std::chrono::milliseconds wait);
  UiReply Act(const std::string& body, std::chrono::milliseconds wait);

  // From the sheet's thread. Install() makes message boxes and modal dialogs
  // wait for the page and queues the sheet's script; call it right before the
  // sheet opens. Finish() ends the session with the sheet's outcome ("ok",
  // "cancel" or "failed" with a message); later requests get it with 410.
  void Install();
  void Finish(const std::string& result, const std::string& message);
  bool Finished();

 private:
  struct Request;
  struct Layer {
    enum Kind { kSheet, kDialog, kBox };
    Kind kind = kSheet;
    platform::headless::SheetView* sheet = nullptr;
    HWND dialog = nullptr;
    std::u16string text, caption;
    UINT type = 0;
    int answer = 0;
  };

  UiReply Submit(std::shared_ptr<Request> request, std::chrono::milliseconds wait);
  std::shared_ptr<Request> Take();
  void Reply(const std::shared_ptr<Request>& r, UiReply reply);
  void Serve(std::size_t layer);
  bool Ended(const Layer& l) const;
  void Abandon(Layer& l);
  // Checks an action against the sheet; an error reply when it does not fit.
  bool Check(const nlohmann::json& a, std::size_t layer, UiReply* error) const;
  bool Perform(const nlohmann::json& a, std::size_t layer);
  nlohmann::json StateJson() const;
  int AskPerson(const std::u16string& text, const std::u16string& caption, UINT type);

  const std::string printer_;
  const std::chrono::seconds idle_;
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<std::shared_ptr<Request>> queue_;
  bool finished_ = false;
  std::string finalBody_;
  // The sheet's thread alone touches these.
  std::vector<Layer> layers_;
  std::shared_ptr<Request> pending_;
  bool abandoned_ = false;
  long serial_ = 1;
};

}  // namespace qx
