// The property-sheet entry points without a dialog, on sample printers.
#include "ui/host/document_properties.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings_record.h"
#include "ui/host/convert_devmode.h"
#include "ui/host/test_printer.h"
#include "ui/host/ui_tables.h"

namespace {

using settings::SettingsRecord;

SettingsRecord Filled(unsigned char byte) {
  SettingsRecord r;
  std::memset(&r, byte, sizeof r);
  return r;
}

bool HasData(const std::u16string& printer, std::u16string_view name) {
  for (const auto& v : platform::ListPrinterData(printer)) {
    if (v.name == name) return true;
  }
  return false;
}

SettingsRecord DriverDefaults(ui::testing::TestPrinter& p) {
  SettingsRecord r{};
  LONG size = sizeof r;
  EXPECT_TRUE(DrvConvertDevMode(p.name.data(), nullptr, &r.pub, &size, CDM_DRIVER_DEFAULT));
  return r;
}

// Stores a whole record with `copies` as the printer's default settings.
void StoreDefaults(ui::testing::TestPrinter& p, short copies) {
  SettingsRecord r = DriverDefaults(p);
  r.pub.dmCopies = copies;
  const auto* b = reinterpret_cast<const unsigned char*>(&r);
  ASSERT_TRUE(platform::SetPrinterDevMode(p.name, {b, b + sizeof r}));
}

short CopiesOf(ui::testing::TestPrinter& p) {
  SettingsRecord out = Filled(0);
  EXPECT_EQ(
      DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, nullptr, DM_OUT_BUFFER), 1);
  return out.pub.dmCopies;
}

TEST(DocumentProperties, SizeQueryTouchesNothing) {
  ui::testing::TestPrinter p("012", u"props size");
  StoreDefaults(p, 5);  // stale "Version": a full answer would initialise the printer
  SettingsRecord out = Filled(0xAB), in = DriverDefaults(p);
  EXPECT_EQ(DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub, 0), 2420);
  EXPECT_EQ(
      DrvDocumentProperties(nullptr, p.handle, p.name.data(), nullptr, &in.pub, DM_OUT_BUFFER),
      2420);
  SettingsRecord untouched = Filled(0xAB);
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  EXPECT_FALSE(HasData(p.name, u"Version"));
  DOCUMENTPROPERTYHEADER h{48, 0, p.handle, p.name.data(), &in.pub, &out.pub, 0, 0};
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), 2420);
  EXPECT_EQ(h.cbOut, 2420u);
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, p.handle, p.name.data(), nullptr, &in.pub),
            2420);
}

// Two records without private parts and exactly a whole record's room: the
// caller gets the printer's defaults, whole, not its own input.
TEST(DocumentProperties, PublicOnlyRecordsGetDefaults) {
  ui::testing::TestPrinter p("012", u"props public");
  SettingsRecord in = DriverDefaults(p);
  in.pub.dmDriverExtra = 0;
  in.pub.dmCopies = 7;
  in.pub.dmFields = DM_COPIES;
  SettingsRecord out{};
  DOCUMENTPROPERTYHEADER h{48,      0,        p.handle, p.name.data(),
                           &in.pub, &out.pub, 2420,     DM_IN_BUFFER | DM_OUT_BUFFER};
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), 1);
  EXPECT_EQ(out.pub.dmCopies, 1);
  EXPECT_EQ(out.pub.dmDriverExtra, 2200);
  EXPECT_EQ(settings::GetU32(out.priv, settings::priv::kSignature), settings::kPrivSignature);
  // Any other room: the input is merged and the output shaped like it.
  for (DWORD room : {2419u, 3000u}) {
    SCOPED_TRACE(room);
    out = Filled(0xCD);
    h.cbOut = room;
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), 1);
    EXPECT_EQ(h.cbOut, 2420u);
    EXPECT_EQ(out.pub.dmCopies, 7);
    EXPECT_EQ(out.pub.dmSize, 220);
    EXPECT_EQ(out.pub.dmDriverExtra, 0);
    EXPECT_EQ(out.priv[0], 0xCD);  // nothing past the public part
  }
  // Through DrvDocumentProperties the room is a whole record.
  out = SettingsRecord{};
  EXPECT_EQ(DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub,
                                  DM_IN_BUFFER | DM_OUT_BUFFER),
            1);
  EXPECT_EQ(out.pub.dmCopies, 1);
}

// A stale printer ignores its stored defaults once and is initialised; from then
// on its "Version" is current and the stored defaults count.
TEST(DocumentProperties, InitialisationMakesStoredDefaultsCount) {
  ui::testing::TestPrinter p("012", u"props version");
  StoreDefaults(p, 5);
  EXPECT_EQ(CopiesOf(p), 1);
  EXPECT_TRUE(HasData(p.name, u"Version"));
  EXPECT_EQ(CopiesOf(p), 5);
}

// A connection to a printer of a server takes the stored defaults whatever its
// "Version" says, and is not initialised here.
TEST(DocumentProperties, RemotePrinterMergesStoredDefaults) {
  ui::testing::TestPrinter p("012", u"props remote");
  auto record = platform::FindPrinter(p.name);
  record->serverName = u"\\\\SERVER";
  ASSERT_TRUE(platform::UpdatePrinter(*record));
  StoreDefaults(p, 4);
  EXPECT_EQ(CopiesOf(p), 4);
  EXPECT_FALSE(HasData(p.name, u"Version"));
}

// Without a sheet host nothing is shown and nothing is reported as accepted.
TEST(DocumentProperties, NoSheetHost) {
  ui::testing::TestPrinter p("012", u"props no host");
  platform::UnregisterModule(u"compstui.dll");
  SettingsRecord out = Filled(0xAB), in = DriverDefaults(p);
  EXPECT_EQ(DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub,
                                  DM_IN_PROMPT | DM_OUT_BUFFER),
            -1);
  EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub), 0);
  SettingsRecord untouched = Filled(0xAB);
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  EXPECT_FALSE(PrinterProperties(nullptr, p.handle));
  static const platform::ModuleExport kHost[] = {
      {"CommonPropertySheetUIW", reinterpret_cast<FARPROC>(&CommonPropertySheetUIW)}};
  platform::RegisterModule(u"compstui.dll", kHost, 1, nullptr);
}

// The output must hold what is copied; otherwise nothing is.
TEST(DocumentProperties, CopyOutChecksRoom) {
  ui::testing::TestPrinter p("012", u"props copy out");
  SettingsRecord working = DriverDefaults(p);
  SettingsRecord out = Filled(0xAB);
  SetLastError(0);
  EXPECT_FALSE(ui::CopyOut(working.pub, nullptr, &out.pub, 2419));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(out.pub.dmSize, 0xABAB);
  SettingsRecord old = working;
  old.pub.dmSize = 188;
  old.pub.dmDriverExtra = 44;
  EXPECT_FALSE(ui::CopyOut(working.pub, &old.pub, &out.pub, 231));
  EXPECT_EQ(out.pub.dmSize, 0xABAB);
  EXPECT_TRUE(ui::CopyOut(working.pub, &old.pub, &out.pub, 232));
  EXPECT_EQ(out.pub.dmSize, 188);
  EXPECT_EQ(out.pub.dmDriverExtra, 44);
  EXPECT_TRUE(ui::CopyOut(working.pub, nullptr, &out.pub, 2420));
  EXPECT_EQ(std::memcmp(&out, &working, sizeof out), 0);
}

TEST(UiTables, Rows) {
  EXPECT_EQ(ui::FivePageTemplates("KX-M089 ZQ1")[0], 4077);
  EXPECT_EQ(ui::FourPageTemplates("KX-M012 MX12")[1], 4034);
  for (int t : ui::FourPageTemplates("KX-M999")) EXPECT_EQ(t, ui::kNoTemplate);
  const ui::UiModelRow* zq1 = ui::FindUiModelRow(u"KX-M089 ZQ1");
  ASSERT_NE(zq1, nullptr);
  EXPECT_EQ(zq1->values, (std::array<std::int16_t, 4>{1, 0, 0, 1}));
  EXPECT_EQ(ui::FindUiModelRow(u"KX-TEST"), nullptr);
}

}  // namespace
