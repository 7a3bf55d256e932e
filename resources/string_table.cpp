// The string table.
#include "resources/string_table.h"

namespace resources {

namespace {

// clang-format off
constexpr QX_STRING kStrings[] = {
    // Printer data values holding the printer's user code.
    {93, u"UserCodeFlag"},
    {94, u"UserCode"},
    // Why a job may not print as set up.
    {208, u"Paper size not supported on the device"},
    {209, u"Paper not loaded in the device"},
    {216, u"%s not loaded in tray %s"},
};
// clang-format on

}  // namespace

std::span<const QX_STRING> StringTable() { return kStrings; }

}  // namespace resources
