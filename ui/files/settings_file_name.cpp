// The name rules of the save/recall dialog and its recent-file list.
#include "ui/files/settings_file_name.h"

#include <algorithm>

namespace ui {
namespace {

// Lowers only ASCII capitals, so ".RST", ".rSt" and the like match and no other characters are
// changed.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool IsRst(std::u16string_view extension) {
  constexpr std::u16string_view kRst = u".rst";
  if (extension.size() != kRst.size()) return false;
  for (std::size_t i = 0; i < kRst.size(); ++i) {
    if (Lower(extension[i]) != kRst[i]) return false;
  }
  return true;
}

}  // namespace

SettingsFileName CheckSettingsFileName(std::u16string path, SettingsFileAction action) {
  SettingsFileName result;
  // The dot search starts at most four characters from the end. For "C:\\plans\\roll.r" the dot is
  // found inside that window, but its tail ".r" is refused. For "C:\\plans.d\\roll" the dot lies
  // before the window, so no extension is found and ".rst" is appended.
  std::size_t from = path.size() > 4 ? path.size() - 4 : 0;
  std::size_t dot = path.find(u'.', from);
  if (dot != std::u16string::npos) {
    // The tail runs from the dot to the end, so it can only equal ".rst" when the dot is exactly
    // four characters from the end.
    if (!IsRst(std::u16string_view(path).substr(dot))) {
      result.message = kMessageWrongExtension;
      return result;
    }
  } else {
    if (path.size() >= 512) {
      result.message = kMessageWrongExtension;
      return result;
    }
    path += u".rst";
  }
  // A delete skips both the length limit and the leading-separator rule below.
  if (action != SettingsFileAction::kDelete && path.size() > 260) {
    // A recall that is over the limit reports the file as missing rather than the path as too
    // long.
    result.message =
        action == SettingsFileAction::kSave ? kMessagePathTooLong : kMessageFileMissing;
    return result;
  }
  // path is never empty here: an empty input has already become ".rst", and a found dot means at
  // least one character.
  if (action == SettingsFileAction::kSave && (path[0] == u'\\' || path[0] == u'/')) {
    result.message = kMessageFileMissing;
    return result;
  }
  result.path = std::move(path);
  return result;
}

void AddRecentSettingsFile(std::vector<std::u16string>& recent, const std::u16string& path) {
  // A repeated path returns early and is not moved to the end, so the order of first insertion is
  // kept.
  if (std::find(recent.begin(), recent.end(), path) != recent.end()) return;
  if (recent.size() >= kRecentSettingsFiles) {
    // Drops as many front entries as needed for the size to be exactly the limit after the push;
    // with five entries this removes one.
    recent.erase(recent.begin(), recent.begin() + (recent.size() - kRecentSettingsFiles + 1));
  }
  recent.push_back(path);
}

}  // namespace ui
