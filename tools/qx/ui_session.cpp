// The session between the settings page and the sheet's thread.
//
// An action is a JSON object:
//   {"serial": N, "layer": L, "do": VERB, ...}
// where N is the serial of the state the page shows (a page that acts on an
// older state is told so with 409) and L the layer the action is meant for:
// 0 the sheet, then one layer per open modal dialog or message box; only the
// layer in front takes actions. The verbs:
//   sheet:        page (index), apply, ok, cancel, and the control verbs
//   modal dialog: the control verbs and press (id: OK, Cancel ...)
//   control verbs on the current page or dialog: type (id, text),
//                 click (id), select (id, index)
//   message box:  answer (answer: the button's number)
#include "tools/qx/ui_session.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <thread>

#include "platform/base/text.h"
#include "platform/ui/messagebox.h"

namespace qx {

using nlohmann::json;
using platform::headless::DialogView;
using platform::headless::SheetView;

// One page request as it travels from a server thread to the sheet's thread. It is shared between
// both: the server thread waits on the promise's future, the sheet's thread fulfils it, and the
// shared_ptr keeps the promise alive even after the server thread stopped waiting.
struct UiSession::Request {
  bool action = false;
  json body;
  std::promise<UiReply> reply;
  // Guards the promise against a second set_value, which would throw.
  bool answered = false;  // the sheet's thread alone sets it
  // Whether the action took; unknown while it still runs (an action that opens
  // a dialog or a box is answered with the sheet showing it).
  std::optional<bool> done;
  // The page stopped waiting (503): the action is dropped when it comes up.
  std::atomic<bool> gaveUp{false};
};

namespace {

// Longest text an edit takes from the page, in bytes of UTF-8.
constexpr std::size_t kMaxText = 4096;

// clang-format off
constexpr const char* kKindNames[] = {
    "static", "edit", "combo", "list", "check", "radio", "group", "button", "slider", "spin",
};
// Captions of the message box buttons, by their numbers.
struct ButtonCaption {
  int id;
  const char16_t* caption;
};
// Searched linearly by StateJson; a button number missing here is shown as "?".
constexpr ButtonCaption kButtonCaptions[] = {
    {IDOK, u"OK"},             {IDCANCEL, u"ｷｬﾝｾﾙ"},      {IDABORT, u"中止(&A)"},
    {IDRETRY, u"再試行(&R)"},  {IDIGNORE, u"無視(&I)"},   {IDYES, u"はい(&Y)"},
    {IDNO, u"いいえ(&N)"},     {IDTRYAGAIN, u"再実行(&T)"}, {IDCONTINUE, u"続行(&C)"},
};
// clang-format on

std::string Utf8(const std::u16string& text) { return platform::WideToUtf8(text); }

// Compact output (indent -1); invalid UTF-8 in a string is replaced instead of making dump throw.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Every error body has the form {"error": message}, with the HTTP status beside it in the reply.
UiReply Error(int status, const std::string& message) {
  return {status, Dump(json{{"error", message}})};
}

json ControlJson(const platform::headless::ControlState& c) {
  json items = json::array();
  for (const std::u16string& item : c.items) items.push_back(Utf8(item));
  return json{
      {"id", c.id},
      {"kind", c.kind < std::size(kKindNames) ? kKindNames[c.kind] : "static"},
      {"label", Utf8(c.label)},
      {"text", Utf8(c.text)},
      {"x", c.x},
      {"y", c.y},
      {"cx", c.cx},
      {"cy", c.cy},
      {"checked", c.checked},
      {"enabled", c.enabled},
      {"readOnly", (c.style & QX_READONLY) != 0},
      {"multiline", (c.style & QX_MULTILINE) != 0},
      {"hidden", (c.style & QX_HIDDEN) != 0},
      {"selection", c.selection},
      {"items", items},
  };
}

json DialogJson(const DialogView& d) {
  json controls = json::array();
  for (const platform::headless::ControlState& c : d.Controls()) controls.push_back(ControlJson(c));
  return json{{"caption", Utf8(d.Caption())},
              {"width", d.Width()},
              {"height", d.Height()},
              {"controls", controls}};
}

// True only when the member exists, is an integer and lies in the inclusive range; for example
// {"layer": 2} passes with 0..1000, while {"layer": "2"} or {"layer": 1001} fails.
bool IsInt(const json& a, const char* name, long low, long high) {
  auto it = a.find(name);
  if (it == a.end() || !it->is_number_integer()) return false;
  long v = it->get<long>();
  return v >= low && v <= high;
}

bool Has(std::initializer_list<const char*> verbs, const std::string& verb) {
  return std::any_of(verbs.begin(), verbs.end(), [&](const char* v) { return verb == v; });
}

// Function-local static so the id lives for the process; Install sets it and AskPerson compares
// against it to serve only boxes raised on the sheet's thread.
std::thread::id& SheetThread() {
  static std::thread::id id;
  return id;
}

}  // namespace

UiReply UiSession::State(std::chrono::milliseconds wait) {
  return Submit(std::make_shared<Request>(), wait);
}

// Parsing without exceptions marks malformed text as discarded, so bad input is refused with 400
// before anything is queued.
UiReply UiSession::Act(const std::string& body, std::chrono::milliseconds wait) {
  auto r = std::make_shared<Request>();
  r->action = true;
  r->body = json::parse(body, nullptr, false);
  if (r->body.is_discarded() || !r->body.is_object()) {
    return Error(400, "an action is a JSON object");
  }
  return Submit(r, wait);
}

UiReply UiSession::Submit(std::shared_ptr<Request> request, std::chrono::milliseconds wait) {
  std::future<UiReply> reply = request->reply.get_future();
  {
    std::lock_guard<std::mutex> guard(lock_);
    // After Finish no request is queued; it gets the final body with 410 at once.
    if (finished_) return {410, finalBody_};
    queue_.push_back(request);
  }
  // Notified after the lock is released so the woken sheet thread does not block on it.
  ready_.notify_all();
  if (reply.wait_for(wait) != std::future_status::ready) {
    // The request stays in the queue; the flag makes Serve drop it if it is an action, while a
    // state request is still answered into the abandoned promise.
    request->gaveUp = true;
    return Error(503, "the sheet is busy; ask again");
  }
  return reply.get();
}

std::shared_ptr<UiSession::Request> UiSession::Take() {
  std::unique_lock<std::mutex> guard(lock_);
  // Waits at most idle_; an empty queue at the end returns nullptr, which Serve takes as the
  // person having gone away.
  if (!ready_.wait_for(guard, idle_, [this] { return !queue_.empty(); })) return nullptr;
  std::shared_ptr<Request> r = queue_.front();
  queue_.pop_front();
  return r;
}

void UiSession::Reply(const std::shared_ptr<Request>& r, UiReply reply) {
  if (r == nullptr || r->answered) return;
  r->answered = true;
  r->reply.set_value(std::move(reply));
}

bool UiSession::Finished() {
  std::lock_guard<std::mutex> guard(lock_);
  return finished_;
}

void UiSession::Install() {
  // Must run on the sheet's thread, since AskPerson serves only boxes raised on this thread.
  SheetThread() = std::this_thread::get_id();
  platform::ui::SetMessageBoxAnswerer([this](const std::u16string& text,
                                             const std::u16string& caption,
                                             UINT type) { return AskPerson(text, caption, type); });
  platform::headless::QueueSheetScript([this](SheetView& v) {
    Layer sheet;
    sheet.sheet = &v;
    layers_.push_back(sheet);
    // Every push or pop of a layer bumps the serial so that actions made against the previous
    // state are refused as stale.
    ++serial_;
    Serve(layers_.size() - 1);
    layers_.pop_back();
  });
}

void UiSession::Finish(const std::string& result, const std::string& message) {
  // The hooks are removed first so no new layer can start while the waiting requests are answered.
  platform::ui::SetMessageBoxAnswerer(nullptr);
  platform::headless::ClearScripts();
  std::deque<std::shared_ptr<Request>> waiting;
  {
    std::lock_guard<std::mutex> guard(lock_);
    finished_ = true;
    finalBody_ = Dump(json{{"closed", true}, {"result", result}, {"message", message}});
    // The queue is swapped out under the lock and answered outside it; requests queued later see
    // finished_ and get 410.
    waiting.swap(queue_);
  }
  // An action whose reply was still held back gets the final body too, with 200.
  Reply(pending_, {200, finalBody_});
  pending_.reset();
  for (const std::shared_ptr<Request>& r : waiting) Reply(r, {200, finalBody_});
}

int UiSession::AskPerson(const std::u16string& text, const std::u16string& caption, UINT type) {
  std::vector<int> buttons = platform::ui::MessageBoxButtons(type);
  // Only boxes raised on the sheet's thread with a known button set wait for the page; anything
  // else gets 0 at once.
  if (std::this_thread::get_id() != SheetThread() || buttons.empty()) return 0;
  Layer box;
  box.kind = Layer::kBox;
  box.text = text;
  box.caption = caption;
  box.type = type;
  layers_.push_back(box);
  ++serial_;
  Serve(layers_.size() - 1);
  // The answer is read before the pop; a nonzero value set by Perform or Abandon is what ended the
  // layer.
  int answer = layers_.back().answer;
  layers_.pop_back();
  // Bumped again on the pop so that actions made while the box was in front are stale afterwards.
  ++serial_;
  return answer;
}

bool UiSession::Ended(const Layer& l) const {
  switch (l.kind) {
    case Layer::kSheet:
      return l.sheet->Closed();
    case Layer::kDialog:
      return DialogView(l.dialog).Ended();
    case Layer::kBox:
      return l.answer != 0;
  }
  return true;
}

// Nobody came back: the layer ends as Cancel ends it (a dialog left open is
// cancelled by the headless driver when its script returns).
void UiSession::Abandon(Layer& l) {
  // A dialog layer gets no action here.
  if (l.kind == Layer::kSheet) l.sheet->Cancel();
  if (l.kind == Layer::kBox) {
    std::vector<int> buttons = platform::ui::MessageBoxButtons(l.type);
    bool cancel = std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end();
    // Cancel when the box offers it, else its first button; the list is not empty because
    // AskPerson only pushes boxes with buttons.
    l.answer = cancel ? IDCANCEL : buttons.front();
  }
}

// Runs the loop for the layer in front until it ends; nested layers run their own Serve inside
// Perform, so the layers form a stack on this thread's call stack.
void UiSession::Serve(std::size_t layer) {
  while (!Ended(layers_[layer])) {
    // Once set, abandoned_ stays set, so every enclosing layer is also abandoned as its loop
    // resumes.
    if (abandoned_) {
      Abandon(layers_[layer]);
      return;
    }
    // The previous action is answered here, at the first turn after it ran, so its reply shows
    // whatever it opened. If the action ended this layer the loop exits first and the enclosing
    // layer's Serve, or Finish, answers it.
    if (pending_) {
      json state = StateJson();
      if (pending_->done) state["done"] = *pending_->done;
      Reply(pending_, {200, Dump(state)});
      pending_.reset();
    }
    std::shared_ptr<Request> r = Take();
    if (r == nullptr) {
      abandoned_ = true;
      continue;
    }
    // State requests are answered at once, without serial or layer checks.
    if (!r->action) {
      Reply(r, {200, Dump(StateJson())});
      continue;
    }
    if (r->gaveUp) continue;
    UiReply error{};
    if (!Check(r->body, layer, &error)) {
      Reply(r, error);
      continue;
    }
    // Set before Perform because a dialog or box opened by the action runs a nested Serve that
    // answers pending_ at its first turn; done is still unset then, so that reply carries no
    // "done".
    pending_ = r;
    // Bumped before the action runs, so any further action based on the old state is stale.
    ++serial_;
    r->done = Perform(r->body, layer);
  }
}

bool UiSession::Check(const json& a, std::size_t layer, UiReply* error) const {
  auto verb = a.find("do");
  if (verb == a.end() || !verb->is_string()) {
    *error = Error(400, "an action names what to do in \"do\"");
    return false;
  }
  // The serial and the layer are checked for type and range before their values are compared
  // below.
  if (!IsInt(a, "serial", 0, 0x7FFFFFFF) || !IsInt(a, "layer", 0, 1000)) {
    *error =
        Error(400, "an action carries the \"serial\" and \"layer\" of the state it was made on");
    return false;
  }
  // Example: with serial_ 7 an action carrying serial 6 is refused with 409 and never runs.
  if (a["serial"].get<long>() != serial_) {
    *error = Error(409, "stale: the sheet has changed since this action was made; load it again");
    return false;
  }
  if (a["layer"].get<std::size_t>() != layer) {
    *error = Error(409, "stale: this part of the sheet is not in front");
    return false;
  }
  const std::string v = verb->get<std::string>();
  const Layer& l = layers_[layer];
  bool control = Has({"type", "click", "select"}, v);
  // Verbs allowed per kind of front layer: the sheet takes its own verbs and the control verbs, a
  // dialog the control verbs and press, a box only answer.
  bool known = l.kind == Layer::kSheet    ? control || Has({"page", "apply", "ok", "cancel"}, v)
               : l.kind == Layer::kDialog ? control || v == "press"
                                          : v == "answer";
  if (!known) {
    *error = Error(400, "unknown action \"" + v + "\" here");
    return false;
  }
  bool ok = true;
  if (control || v == "press") ok = IsInt(a, "id", 0, 0xFFFF);
  if (ok && v == "type") {
    auto text = a.find("text");
    // The limit counts bytes of the UTF-8 text, before conversion to UTF-16.
    ok = text != a.end() && text->is_string() &&
         text->get_ref<const std::string&>().size() <= kMaxText;
  }
  if (ok && (v == "select" || v == "page")) ok = IsInt(a, "index", 0, 0xFFFF);
  if (ok && v == "answer") {
    std::vector<int> buttons = platform::ui::MessageBoxButtons(l.type);
    // The answer must be one of the buttons this box shows, so Perform can store it without
    // further checks.
    ok = IsInt(a, "answer", 1, 99) &&
         std::find(buttons.begin(), buttons.end(), a["answer"].get<int>()) != buttons.end();
  }
  if (!ok) *error = Error(400, "the action \"" + v + "\" lacks a valid argument");
  return ok;
}

bool UiSession::Perform(const json& a, std::size_t layer) {
  const std::string v = a["do"].get<std::string>();
  Layer& l = layers_[layer];
  if (l.kind == Layer::kBox) {
    // Check guarantees a nonzero answer, so Ended turns true and the box's Serve returns.
    l.answer = a["answer"].get<int>();
    return true;
  }
  // A click may open a modal dialog: it waits for the page in its own layer.
  platform::headless::QueueDialogScript([this](DialogView& d) {
    Layer dialog;
    dialog.kind = Layer::kDialog;
    dialog.dialog = d.Handle();
    layers_.push_back(dialog);
    ++serial_;
    Serve(layers_.size() - 1);
    layers_.pop_back();
    ++serial_;
  });
  bool done = false;
  if (l.kind == Layer::kSheet && v == "page") {
    done = l.sheet->SelectPage(a["index"].get<int>());
  } else if (v == "apply") {
    done = l.sheet->Apply();
  } else if (v == "ok") {
    done = l.sheet->Ok();
  } else if (v == "cancel") {
    l.sheet->Cancel();
    done = true;
  } else {
    // Control verbs act on the sheet's current page or on the dialog of this layer.
    DialogView d = l.kind == Layer::kSheet ? l.sheet->CurrentPage() : DialogView(l.dialog);
    int id = a["id"].get<int>();
    if (v == "type") {
      done = d.Type(id, platform::Utf8ToWide(a["text"].get_ref<const std::string&>()));
    } else if (v == "click") {
      done = d.Click(id);
    } else if (v == "select") {
      done = d.Select(id, a["index"].get<int>());
    } else if (v == "press") {
      d.Press(id);
      done = true;
    }
  }
  platform::headless::ClearScripts();  // the dialog script when no dialog opened
  return done;
}

json UiSession::StateJson() const {
  // "layer" is the index of the front layer, the one an action must name.
  json state{{"serial", serial_}, {"closed", false}, {"layer", layers_.size() - 1}};
  json dialogs = json::array();
  state["sheet"] = nullptr;
  state["box"] = nullptr;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    const Layer& l = layers_[i];
    if (l.kind == Layer::kSheet) {
      json pages = json::array();
      for (int p = 0; p < l.sheet->PageCount(); ++p) pages.push_back(Utf8(l.sheet->PageTitle(p)));
      std::string title = Utf8(l.sheet->Title());
      // A sheet with an empty title is shown under the printer's name.
      state["sheet"] = json{{"title", title.empty() ? printer_ : title},
                            {"pages", pages},
                            {"current", l.sheet->Current()},
                            {"applyEnabled", l.sheet->ApplyEnabled()},
                            {"page", DialogJson(l.sheet->CurrentPage())}};
    } else if (l.kind == Layer::kDialog) {
      json d = DialogJson(DialogView(l.dialog));
      d["layer"] = i;
      dialogs.push_back(d);
    } else {
      json buttons = json::array();
      for (int b : platform::ui::MessageBoxButtons(l.type)) {
        std::u16string caption = u"?";
        for (const ButtonCaption& c : kButtonCaptions) {
          if (c.id == b) caption = c.caption;
        }
        buttons.push_back(json{{"answer", b}, {"caption", Utf8(caption)}});
      }
      // "icon" carries the four bits above the lowest four bits of the box type.
      state["box"] = json{{"layer", i},
                          {"caption", Utf8(l.caption)},
                          {"text", Utf8(l.text)},
                          {"icon", (l.type >> 4) & 0xF},
                          {"buttons", buttons}};
    }
  }
  state["dialogs"] = dialogs;
  return state;
}

}  // namespace qx
