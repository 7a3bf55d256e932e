// DevQueryPrintEx: the job's form, the tray it asks for, and the spooler's
// form-to-tray table.
#include "ui/host/dev_query_print.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "settings/features.h"
#include "settings/paper_geometry.h"
#include "settings/paper_tables.h"
#include "settings/settings_defaults.h"
#include "settings/sticky_data.h"
#include "ui/host/description_holder.h"
#include "ui/host/host_state.h"
#include "ui/host/message_format.h"

namespace ui {
namespace {

using settings::Description;
using settings::Option;
using settings::SettingsRecord;

constexpr std::size_t kTrayChars = 64;
constexpr int kFormatChars = 64;
constexpr short kManualFeed = 4;
constexpr short kManualFeedEnvelope = 6;
constexpr short kAutoSelect = 7;
constexpr short kNoTray = 15;
constexpr short kFirstSlotSource = 255;

BOOL Refuse(DEVQUERYPRINT_INFO& info, std::u16string_view format,
            std::initializer_list<MessageArg> args) {
  info.cchNeeded = FormatLibraryMessage(info.pszErrorStr, info.cchErrorStr, format,
                                        std::span<const MessageArg>(args.begin(), args.size()));
  return FALSE;
}

BOOL RefuseWith(DEVQUERYPRINT_INFO& info, UINT id) { return Refuse(info, u"%!", {{id, nullptr}}); }

std::u16string SlotName(Option o) {
  std::string_view text = o.Translation().empty() ? o.Name() : o.Translation();
  std::u16string name = settings::AnsiToWide(text);
  if (name.size() > kTrayChars) name.resize(kTrayChars);
  return name;
}

// The tray the job asks for by its default source; none for a source that names
// no tray.
std::optional<std::u16string> RequestedTray(const Description& d, short source) {
  settings::Feature slots = d.Predefined(settings::kInputSlot);
  if (!slots) return std::nullopt;
  Option o;
  if (source > kFirstSlotSource) {
    o = slots.OptionAt(source - kFirstSlotSource);
  } else if (source == kAutoSelect) {
    o = slots.FirstOption();
  }
  if (!o) return std::nullopt;
  return SlotName(o);
}

// The bits of dmFields that the job itself carries: what it asks for.
DWORD JobFields(const DEVMODEW& job, const SettingsRecord& merged) {
  constexpr WORD kFieldsEnd = 76;
  return job.dmSize >= kFieldsEnd ? job.dmFields : merged.pub.dmFields;
}

BOOL Query(DEVQUERYPRINT_INFO& info, const Description& d, SettingsRecord& s) {
  DWORD asked = JobFields(*info.pDevMode, s);
  // The form comes from the merged paper, but only a job that names a paper
  // (by code or form name) has one; the defaults do not stand in for it.
  SettingsRecord withAsked = s;
  if (!settings::IsCustomPaperCode(s.pub.dmPaperSize)) {
    withAsked.pub.dmFields =
        (s.pub.dmFields & ~(DM_PAPERSIZE | DM_FORMNAME)) | (asked & (DM_PAPERSIZE | DM_FORMNAME));
  }
  settings::PaperForm form = settings::BuildPaperForm(withAsked, d);
  if (!form.present) return RefuseWith(info, kMessagePaperNotLoaded);

  std::optional<std::u16string> tray;
  if (asked & DM_DEFAULTSOURCE) {
    short source = s.pub.dmDefaultSource;
    if (source == kManualFeed || source == kManualFeedEnvelope) {
      if (settings::MatchPageSizeOption(d, form) >= 0) return TRUE;
      return RefuseWith(info, kMessagePaperSizeNotSupported);
    }
    if (source != kNoTray) tray = RequestedTray(d, source);
  }

  std::optional<std::vector<settings::TrayFormEntry>> table =
      settings::ReadTrayFormTable(info.hPrinter);
  if (!table) return TRUE;
  for (const settings::TrayFormEntry& entry : *table) {
    if (!tray || entry.tray == *tray) return TRUE;
  }
  WCHAR format[kFormatChars] = {};
  LoadStringW(LibraryModule(), kMessageFormNotInTray, format, kFormatChars);
  return Refuse(info, format, {{0, form.name.c_str()}, {0, tray ? tray->c_str() : nullptr}});
}

}  // namespace
}  // namespace ui

BOOL WINAPI DevQueryPrintEx(DEVQUERYPRINT_INFO* info) {
  if (info == nullptr || info->pDevMode == nullptr) return TRUE;
  void* block = ui::AcquireDescription(info->hPrinter, true);
  if (block == nullptr) return TRUE;
  settings::Description d(block);
  auto* s =
      static_cast<settings::SettingsRecord*>(std::calloc(1, sizeof(settings::SettingsRecord)));
  BOOL result = TRUE;
  if (s) {
    settings::SetDefaults(*s, nullptr, d);
    if (settings::MergeRecord(*s, info->pDevMode, d)) result = ui::Query(*info, d, *s);
    std::free(s);
  }
  ui::ReleaseDescription(block);
  return result;
}
