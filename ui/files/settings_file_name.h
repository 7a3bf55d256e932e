// The name rules of the save/recall dialog for settings files, and its list of
// the most recent files.
#pragma once

#include <string>
#include <vector>

namespace ui {

// Message ids of the dialog.
constexpr int kMessageFileMissing = 1141;
constexpr int kMessagePathTooLong = 1145;
constexpr int kMessageWrongExtension = 1148;

enum class SettingsFileAction { kSave, kRecall, kDelete };

// The path the dialog works on, or the message it shows instead (0: none).
struct SettingsFileName {
  std::u16string path;
  int message = 0;
};

// An extension is a "." among the last four characters; one other than ".rst"
// (any case) is refused; without one ".rst" is appended (a path of 512
// characters and more is refused). A save needs at most 260 characters and a path
// that does not begin with "\" or "/"; a recall at most 260 characters.
SettingsFileName CheckSettingsFileName(std::u16string path, SettingsFileAction action);

constexpr std::size_t kRecentSettingsFiles = 5;

// Puts `path` into the list of recent files unless it is there already; a full
// list drops its oldest (first) entry.
void AddRecentSettingsFile(std::vector<std::u16string>& recent, const std::u16string& path);

}  // namespace ui
