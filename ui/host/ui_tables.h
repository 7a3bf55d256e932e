// The UI library's tables keyed by printer model: the model table (by the
// printer's driver name) and the two document page tables (by the
// description's NickName).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace ui {

// A row of the model table: a driver-name prefix and four small numbers; the
// third selects the version page variant, the fourth the context-help file.
struct UiModelRow {
  std::u16string_view prefix;
  std::array<std::int16_t, 4> values;
};
// The first row whose prefix the driver name starts with, or null.
const UiModelRow* FindUiModelRow(std::u16string_view driverName);

// The document pages: five (Basic, Edit, Pen settings, Print quality, Initial
// settings) for printers with their own paper list (PrinterFunction 0x80000),
// else four (Basic, Options, Pen settings, Extended functions).
constexpr std::size_t kFivePages = 5;
constexpr std::size_t kFourPages = 4;
// An invalid template: page creation fails for a model that no row names.
constexpr int kNoTemplate = -1;
// The dialog templates of a model's pages, in page order; kNoTemplate for each
// page of a model without a row.
std::array<int, kFivePages> FivePageTemplates(std::string_view modelName);
std::array<int, kFourPages> FourPageTemplates(std::string_view modelName);

}  // namespace ui
