// Parsing and running the scripts of `qx settings edit`.
#include "tools/qx/sheet_script.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <sstream>

#include "platform/base/text.h"

namespace qx {
namespace {

struct Verb {
  const char* name;
  int arguments;  // ID and value words the verb needs
  bool sheet;     // allowed on the sheet
  bool dialog;    // allowed in a dialog block
};
// A verb's argument count is checked against `words`, which holds at most the ID and the rest of
// the line, so no verb needs more than 2.
constexpr Verb kVerbs[] = {
    {"page", 1, true, false},  {"type", 1, true, true},   {"click", 1, true, true},
    {"select", 2, true, true}, {"choose", 2, true, true}, {"show", 1, true, true},
    {"apply", 0, true, false}, {"ok", 0, true, false},    {"cancel", 0, true, false},
    {"press", 1, false, true},
};

const Verb* FindVerb(const std::string& name) {
  for (const Verb& v : kVerbs) {
    if (name == v.name) return &v;
  }
  return nullptr;
}

bool Number(const std::string& word, int* value) {
  // The whole word must be a number, so "" and "12a" are rejected while "-1" is accepted.
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *value);
  return ec == std::errc() && end == word.data() + word.size();
}

// Reports the script's line number and adds to the counter shared by all queued scripts.
void Fail(const SheetAction& a, const char* why, int* failures) {
  std::fprintf(stderr, "settings edit: line %d: %s %s\n", a.line, a.verb.c_str(), why);
  ++*failures;
}

// An action on a dialog or page; false when the verb is not a control action.
bool ControlAction(platform::headless::DialogView& d, const SheetAction& a, int* failures) {
  int id = 0;
  // Without a numeric ID, no control is touched, nothing is counted and false is returned.
  if (a.words.empty() || !Number(a.words[0], &id)) return false;
  // For select, `rest` is the entry number, not text. For type and choose, it is everything after
  // the ID.
  std::u16string value = platform::Utf8ToWide(a.rest);
  bool ok = true;
  if (a.verb == "type") {
    ok = d.Type(id, value);
  } else if (a.verb == "click") {
    ok = d.Click(id);
  } else if (a.verb == "select") {
    int n = 0;
    // words[1] is the whole rest of the line, so "select 1010 2 x" fails because "2 x" is not a
    // number.
    ok = Number(a.words.size() > 1 ? a.words[1] : "", &n) && d.Select(id, n);
  } else if (a.verb == "choose") {
    ok = d.SelectText(id, value);
  } else if (a.verb == "show") {
    if (!d.Has(id)) {
      ok = false;
    } else {
      std::printf("%d: %s\n", id, platform::WideToUtf8(d.Text(id)).c_str());
    }
  } else if (a.verb == "press") {
    ok = d.Press(id);
  } else {
    return false;
  }
  if (!ok) Fail(a, "was refused (no such control, disabled, or the check failed)", failures);
  return true;
}

void RunSheet(platform::headless::SheetView& v, const std::vector<SheetAction>& actions,
              int* failures) {
  for (const SheetAction& a : actions) {
    // After ok or cancel closes the sheet, each remaining action is counted as a failure.
    if (v.Closed()) {
      Fail(a, "comes after the sheet closed", failures);
      continue;
    }
    if (a.verb == "page") {
      int n = 0;
      // Parsing guarantees that page has one word, so words[0] exists.
      if (!Number(a.words[0], &n) || !v.SelectPage(n)) Fail(a, "was refused", failures);
    } else if (a.verb == "apply") {
      if (!v.Apply()) Fail(a, "was refused", failures);
    } else if (a.verb == "ok") {
      if (!v.Ok()) Fail(a, "was refused", failures);
    } else if (a.verb == "cancel") {
      v.Cancel();
    } else {
      // The current page is fetched for each action, so a preceding page action takes effect.
      platform::headless::DialogView page = v.CurrentPage();
      ControlAction(page, a, failures);
    }
  }
}

}  // namespace

bool ParseSheetScript(const std::string& text, SheetScriptText* script, std::string* error) {
  std::string lines = text;
  for (char& c : lines) {
    if (c == ';') c = '\n';
  }
  std::istringstream in(lines);
  std::string line;
  std::vector<SheetAction>* target = &script->sheet;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    SheetAction a{number, {}, {}, {}};
    // Blank and '#' lines are skipped but still counted, so the numbers in messages match the
    // text.
    if (!(words >> a.verb) || a.verb[0] == '#') continue;
    if (a.verb == "dialog" || a.verb == "end") {
      bool opening = a.verb == "dialog";
      // A dialog inside a dialog, or an end outside one, is rejected, so blocks never nest.
      if (opening == (target != &script->sheet)) {
        *error = "line " + std::to_string(number) + ": unbalanced " + a.verb;
        return false;
      }
      if (opening) {
        script->dialogs.emplace_back();
        target = &script->dialogs.back();
      } else {
        target = &script->sheet;
      }
      continue;
    }
    const Verb* verb = FindVerb(a.verb);
    bool inDialog = target != &script->sheet;
    // The same verb is valid in one place and not the other: press only inside a dialog; page,
    // apply, ok and cancel only on the sheet.
    if (verb == nullptr || (inDialog ? !verb->dialog : !verb->sheet)) {
      *error = "line " + std::to_string(number) + ": unknown action " + a.verb;
      return false;
    }
    std::string word;
    // Example: "type 1010 hello world" gives words {"1010", "hello world"} and rest "hello world",
    // with one leading space removed.
    if (words >> word) a.words.push_back(word);
    std::getline(words, a.rest);
    if (!a.rest.empty() && a.rest[0] == ' ') a.rest.erase(0, 1);
    if (!a.rest.empty()) a.words.push_back(a.rest);
    if (static_cast<int>(a.words.size()) < verb->arguments) {
      *error = "line " + std::to_string(number) + ": " + a.verb + " needs " +
               std::to_string(verb->arguments) + " argument(s)";
      return false;
    }
    target->push_back(a);
  }
  if (target != &script->sheet) {
    *error = "a dialog block has no end";
    return false;
  }
  return true;
}

void QueueSheetScript(const SheetScriptText& script, int* failures) {
  for (const std::vector<SheetAction>& block : script.dialogs) {
    // Each dialog block is queued in order as its own script, holding a copy of its actions.
    // `failures` must stay valid until the scripts run.
    platform::headless::QueueDialogScript([block, failures](platform::headless::DialogView& d) {
      for (const SheetAction& a : block) ControlAction(d, a, failures);
    });
  }
  // The sheet actions are copied into the callback so that it does not depend on `script`
  // outliving the call.
  std::vector<SheetAction> actions = script.sheet;
  platform::headless::QueueSheetScript(
      [actions, failures](platform::headless::SheetView& v) { RunSheet(v, actions, failures); });
}

}  // namespace qx
