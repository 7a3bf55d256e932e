// Fuzz target: any UTF-16 text as the keys of the device information store, one
// "KEY=VALUE" a line, as qxw4gl.ini or the device-information library may hold
// them. Whatever is taken stays within the store's bounds, and the INI form of
// what was taken reads back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/host/device_info_store.h"

namespace {

void CheckBounds(const ui::DeviceInfo& info) {
  if (info.options.size() > ui::kMaxDeviceOptions || info.trays.size() > ui::kMaxInputTrays)
    std::abort();
  for (const ui::DeviceOption& o : info.options) {
    if (o.name.size() > ui::kDeviceOptionNameChars) std::abort();
  }
  if (info.modelName.size() >= ui::kModelNameBytes / 2 ||
      info.systemVersion.size() >= ui::kVersionBytes / 2 ||
      info.kxgl2Version.size() >= ui::kVersionBytes / 2) {
    std::abort();
  }
  for (const std::u16string* text : {&info.modelName, &info.systemVersion, &info.kxgl2Version}) {
    for (char16_t c : *text) {
      if (c < 0x20) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::u16string text((size - 1) / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data + 1, text.size() * 2);
  ui::DeviceInfoPlace place;
  place.printerFunction = (data[0] & 1) ? ui::kFunctionTrays : 0;
  ui::DeviceInfoKeys keys;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    std::size_t equals = line.find(u'=');
    if (equals != std::u16string::npos)
      keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    start = end + 1;
  }
  ui::DeviceInfo info;
  std::u16string rejected;
  (void)ui::ApplyDeviceInfoKeys(place, keys, &info, &rejected);
  CheckBounds(info);
  // What was taken writes out a form that is taken whole.
  ui::DeviceInfoKeys form = ui::DeviceInfoKeyList(place, info);
  ui::DeviceInfo again;
  if (!ui::ApplyDeviceInfoKeys(place, form, &again, &rejected) || !(again == info)) std::abort();
  return 0;
}
