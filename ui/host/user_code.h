// The UI side of user identification: where the UI library keeps the user code
// and the user ID (qxw4gl.ini, the printer data, or the job-control library),
// how it reads them back into the settings record, and the provisioning keys an
// installer leaves for printer initialisation.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "settings/description.h"
#include "settings/settings_record.h"

namespace ui {

// UserCodeFlag bits.
constexpr std::uint8_t kUserCodeUse = 0x1;
constexpr std::uint8_t kUserCodeConfirmed = 0x2;
constexpr std::uint8_t kUserCodeFixed = 0x4;

// The user-code edit field and the INI value take at most 8 characters.
constexpr std::size_t kUserCodeChars = 8;
constexpr std::size_t kUserIdChars = 8;

// Where a printer keeps its user identification.
struct UserCodeTarget {
  HANDLE printer;
  std::u16string printerName;  // the section of qxw4gl.ini
  std::uint32_t function;      // PrinterFunction
  bool local;                  // no server name
};

// Stores a confirmed (or withdrawn) user code: with PrinterFunction 0x400 in
// the job-control library; otherwise the INI keys, and on a local printer or a
// code fixed by the administrator (0x4) the printer data as well.
void StoreUserCode(const UserCodeTarget& t, std::uint8_t flag, std::string_view code);
// The user ID: "CSUSER", or the job-control library with 0x400.
void StoreUserId(const UserCodeTarget& t, std::u16string_view userId);
// The user code of the printer data carried into the INI keys (at a new
// connection and at printer initialisation); nothing when the printer data has
// none.
void TakeOverUserCode(const UserCodeTarget& t);
// The provisioning keys of the printer's section (PrinterFunction 0x200000):
// "SetUSERCODE", "SetAuthenticationMode", "SetAuthenticationSecureMode",
// "SetAuthenticationNetworkKey", "SetAuthenticationUserName".
void ApplyProvisioning(const UserCodeTarget& t, const settings::Description& d);

// Reads the stored user code (PrinterFunction 0x4) and user ID (0x2) into the
// record's UserCodeFlag, UserCode and UserId.
void ReadUserCodeValues(const UserCodeTarget& t, settings::SettingsRecord& s);
void ReadUserId(const UserCodeTarget& t, settings::SettingsRecord& s);

// Authentication names: on short-name devices (PrinterType 3 and a model other
// than 5, 8, 9, 37, 51 and 89) at most 32 printable ASCII characters without a
// blank, else at most 128; never a double quote or a colon.
bool UsesShortNames(const settings::Description& d);
bool IsValidAuthenticationName(std::u16string_view name, bool shortNames);

}  // namespace ui
