// Bringing a printer's stored data to this version: the form-to-tray table, the
// printer-sticky record and the forms this driver once added.
#include "ui/host/upgrade_printer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/byte_order.h"
#include "settings/sticky_data.h"
#include "ui/host/test_printer.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Wide(std::u16string_view text) {
  Bytes b;
  for (char16_t c : text) {
    b.push_back(static_cast<unsigned char>(c & 0xFF));
    b.push_back(static_cast<unsigned char>(c >> 8));
  }
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::optional<platform::PrinterDataValue> Data(const std::u16string& printer,
                                               std::u16string_view name) {
  for (const auto& v : platform::ListPrinterData(printer)) {
    if (v.name == name) return v;
  }
  return std::nullopt;
}

void SetData(const std::u16string& printer, const char16_t* name, DWORD type, const Bytes& bytes) {
  ASSERT_TRUE(platform::SetPrinterData(printer, {name, type, bytes}));
}

bool Upgrade(ui::testing::TestPrinter& p) {
  DRIVER_UPGRADE_INFO_1W info{p.name.data(), nullptr};
  return DrvUpgradePrinter(1, reinterpret_cast<LPBYTE>(&info));
}

// The old form: per entry the tray, form and third texts, then an empty text.
const Bytes kOldTable = Wide(std::u16string(u"Tray1\0A4\0x\0Tray2\0A3\0\0\0", 22));
// The current form: a size word, each entry with its 16-bit flag 0, a closing 0.
// 2 + (6+3+2)*2 + 2 + (6+3+1)*2 + 2 + 2 = 50 bytes.
const Bytes kCurrentTable = Cat({{50, 0},
                                 Wide(std::u16string(u"Tray1\0A4\0x\0\0", 12)),
                                 Wide(std::u16string(u"Tray2\0A3\0\0\0", 11)),
                                 {0, 0}});

TEST(UpgradePrinter, OldTrayFormTable) {
  ui::testing::TestPrinter p("012", u"upgrade trays");
  SetData(p.name, u"TrayFormTable", REG_BINARY, kOldTable);
  EXPECT_TRUE(Upgrade(p));
  EXPECT_EQ(Data(p.name, u"TrayFormTable")->bytes, kCurrentTable);
  EXPECT_EQ(Data(p.name, u"TrayFormSize")->bytes, (Bytes{50, 0, 0, 0}));
  // Readers now take it, with both entries.
  auto entries = settings::ReadTrayFormTable(p.handle);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[1].tray, u"Tray2");
  EXPECT_EQ((*entries)[1].form, u"A3");
  // A current table is left alone.
  EXPECT_TRUE(Upgrade(p));
  EXPECT_EQ(Data(p.name, u"TrayFormTable")->bytes, kCurrentTable);
}

TEST(UpgradePrinter, OldTableWalk) {
  struct Case {
    const char* name;
    Bytes table;
    bool wellFormed;
  };
  const Case kCases[] = {
      {"two entries", kOldTable, true},
      {"only the closing text", Bytes{0, 0}, true},
      {"text past the end", Wide(std::u16string(u"Tray1\0A4", 8)), false},
      {"no closing text", Wide(std::u16string(u"T\0A4\0x\0", 7)), false},
      {"words after the closing text", Wide(std::u16string(u"T\0A4\0x\0\0Z", 10)), false},
      {"odd size", Bytes{0, 0, 0}, false},
      {"empty", Bytes{}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes current;
    EXPECT_EQ(ui::ConvertOldTrayFormTable(c.table.data(), c.table.size(), &current), c.wellFormed);
  }
}

TEST(UpgradePrinter, MalformedTableStays) {
  ui::testing::TestPrinter p("012", u"upgrade bad trays");
  Bytes bad = Wide(std::u16string(u"Tray1\0A4", 8));
  SetData(p.name, u"TrayFormTable", REG_BINARY, bad);
  EXPECT_FALSE(Upgrade(p));
  EXPECT_EQ(Data(p.name, u"TrayFormTable")->bytes, bad);
  EXPECT_FALSE(Data(p.name, u"TrayFormSize"));
}

// A record of an earlier version is carried into the current 108-byte form: as
// many bytes as its size field says, the rest zero.
TEST(UpgradePrinter, OldStickyRecord) {
  ui::testing::TestPrinter p("012", u"upgrade sticky");
  Bytes old(100, 0x5A);
  settings::StoreU16(old.data(), 1023);
  settings::StoreU16(old.data() + 2, 60);
  SetData(p.name, u"PrinterDataSize", REG_DWORD, {100, 0, 0, 0});
  SetData(p.name, u"PrinterData", REG_BINARY, old);
  EXPECT_TRUE(Upgrade(p));
  Bytes record = Data(p.name, u"PrinterData")->bytes;
  ASSERT_EQ(record.size(), 108u);
  EXPECT_EQ(settings::LoadU16(record.data()), 1024);
  EXPECT_EQ(settings::LoadU16(record.data() + 2), 108);
  // Bytes 4 to 35 come from the old record; the checksum and the installable
  // selections (36 to 103) are the description's, as the read recomputes them;
  // the font-order selector beyond the old size is zero.
  EXPECT_EQ(record[4], 0x5A);
  EXPECT_EQ(record[35], 0x5A);
  EXPECT_EQ(record[104], 0);
  EXPECT_EQ(record[107], 0);
  EXPECT_EQ(Data(p.name, u"PrinterDataSize")->bytes, (Bytes{108, 0, 0, 0}));
}

// Forms named like one of the description's papers go when "Forms?" says the
// driver added them; the value is reset.
TEST(UpgradePrinter, FormsCleanUp) {
  ui::testing::TestPrinter p("012", u"upgrade forms");
  ASSERT_TRUE(platform::AddForm({u"B5", FORM_USER, {182000, 257000}, {0, 0, 182000, 257000}}));
  ASSERT_TRUE(platform::AddForm({u"My paper", FORM_USER, {100000, 100000}, {}}));
  auto has = [](std::u16string_view name) {
    for (const auto& f : platform::ListForms()) {
      if (f.name == name) return true;
    }
    return false;
  };
  EXPECT_TRUE(Upgrade(p));  // no "Forms?": nothing deleted
  EXPECT_TRUE(has(u"B5"));
  SetData(p.name, u"Forms?", REG_DWORD, {1, 0, 0, 0});
  EXPECT_TRUE(Upgrade(p));
  EXPECT_FALSE(has(u"B5"));
  EXPECT_TRUE(has(u"My paper"));
  EXPECT_EQ(Data(p.name, u"Forms?")->bytes, (Bytes{0, 0, 0, 0}));
}

TEST(UpgradePrinter, BadCalls) {
  DRIVER_UPGRADE_INFO_1W info{const_cast<WCHAR*>(u"no such printer"), nullptr};
  SetLastError(0);
  EXPECT_FALSE(DrvUpgradePrinter(1, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(DrvUpgradePrinter(2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_FALSE(DrvUpgradePrinter(1, nullptr));
}

}  // namespace
