// The UI library's model and page tables.
#include "ui/host/ui_tables.h"

#include <span>

namespace ui {
namespace {

// Driver-name prefixes of the supported models. The sample printers' drivers
// carry their descriptions' NickNames.
// clang-format off
constexpr UiModelRow kUiModels[] = {
    {u"KX-M012", {1, 0, 0, 1}},
    {u"KX-M044", {1, 0, 0, 1}},
    {u"KX-M059", {1, 0, 0, 1}},
    {u"KX-M089", {1, 0, 0, 1}},  // the ZQ1
    {u"KX-M095", {1, 0, 0, 1}},
    {u"KX-M103", {1, 0, 0, 1}},
};
// clang-format on

template <std::size_t N>
struct PageRow {
  std::string_view prefix;
  std::array<int, N> templates;
};

// Pages of the models with their own paper list.
// clang-format off
constexpr PageRow<kFivePages> kFivePageRows[] = {
    {"KX-M089", {4077, 4034, 4019, 4035, 4036}},
    {"KX-M095", {4077, 4034, 4019, 4035, 4036}},
    {"KX-M103", {4077, 4034, 4019, 4035, 4036}},
};
// Pages of the older models: their own Basic and Extended functions pages
// around the Edit and Pen settings pages.
constexpr PageRow<kFourPages> kFourPageRows[] = {
    {"KX-M012", {4001, 4034, 4019, 4002}},
    {"KX-M044", {4001, 4034, 4019, 4002}},
    {"KX-M059", {4001, 4034, 4019, 4002}},
};
// clang-format on

template <std::size_t N>
std::array<int, N> Templates(std::span<const PageRow<N>> rows, std::string_view modelName) {
  for (const PageRow<N>& row : rows) {
    if (modelName.substr(0, row.prefix.size()) == row.prefix) return row.templates;
  }
  std::array<int, N> none;
  none.fill(kNoTemplate);
  return none;
}

}  // namespace

const UiModelRow* FindUiModelRow(std::u16string_view driverName) {
  for (const UiModelRow& row : kUiModels) {
    if (driverName.substr(0, row.prefix.size()) == row.prefix) return &row;
  }
  return nullptr;
}

std::array<int, kFivePages> FivePageTemplates(std::string_view modelName) {
  return Templates<kFivePages>(kFivePageRows, modelName);
}

std::array<int, kFourPages> FourPageTemplates(std::string_view modelName) {
  return Templates<kFourPages>(kFourPageRows, modelName);
}

}  // namespace ui
