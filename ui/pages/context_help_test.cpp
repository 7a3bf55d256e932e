// Context help on the sheets: F1 and right-clicks on every control of every
// page and sub-dialog, the sheet's and the sub-dialogs' help buttons, for a
// printer that shows the help texts itself (PrinterFunction bit 27: the
// KX-M095) and one that opens its help file (the KX-M089).
#include "ui/pages/context_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/headless.h"
#include "resources/dialog_templates.h"
#include "resources/help_strings.h"
#include "settings/settings_record.h"
#include "ui/host/convert_devmode.h"
#include "ui/host/document_properties.h"
#include "ui/host/test_printer.h"
#include "ui/host/ui_tables.h"

namespace {

using platform::headless::DialogView;
using platform::headless::HelpCall;
using platform::headless::SheetView;
using settings::SettingsRecord;

constexpr DWORD kPrompt = DM_IN_PROMPT | DM_OUT_BUFFER | DM_IN_BUFFER;
constexpr const char16_t* kHelpFile = u"PenKitGL.hlp";

class ContextHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::SetMessageBoxesQuiet(true);
    platform::test::ClearMessageBoxes();
    platform::headless::ClearScripts();
    platform::headless::ClearHelpCalls();
  }
  void TearDown() override { platform::headless::ClearScripts(); }
};

LONG RunSheet(ui::testing::TestPrinter& p, platform::headless::SheetScript script) {
  SettingsRecord in{}, out{};
  LONG size = sizeof in;
  EXPECT_TRUE(DrvConvertDevMode(p.name.data(), nullptr, &in.pub, &size, CDM_DRIVER_DEFAULT));
  platform::headless::QueueSheetScript(std::move(script));
  return DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, &in.pub, kPrompt);
}

const QX_DIALOG_TEMPLATE* TemplateOf(int id) {
  for (const QX_RESOURCE& r : resources::DialogResources()) {
    if (r.id == id) return static_cast<const QX_DIALOG_TEMPLATE*>(r.data);
  }
  return nullptr;
}

std::u16string TextOf(UINT string) {
  for (const resources::HelpText& h : resources::HelpTexts()) {
    if (h.string == string) return h.text;
  }
  return {};
}

// What one help request left: the menus tracked, the text popups, the help
// file calls; forgotten afterwards.
struct Shown {
  std::vector<std::vector<std::u16string>> menus;
  std::vector<std::u16string> popups;
  std::vector<HelpCall> calls;
};
Shown TakeShown() {
  Shown s{platform::headless::PopupMenus(), platform::headless::HelpPopups(),
          platform::headless::HelpCalls()};
  platform::headless::ClearHelpCalls();
  return s;
}

// F1 on `id` showed its help: as a text popup, or as a popup of the help file's
// topic.
void ExpectExplained(int id, bool popup) {
  SCOPED_TRACE(id);
  UINT string = resources::HelpStringOf(id);
  ASSERT_NE(string, 0u);
  Shown s = TakeShown();
  EXPECT_TRUE(s.menus.empty());
  if (popup) {
    EXPECT_EQ(s.popups, std::vector<std::u16string>{TextOf(string)});
    EXPECT_TRUE(s.calls.empty());
  } else {
    EXPECT_TRUE(s.popups.empty());
    EXPECT_EQ(s.calls, (std::vector<HelpCall>{{kHelpFile, HELP_CONTEXTPOPUP, string}}));
  }
}

// F1 on every control of the dialog's template (labels aside) that is shown.
void HelpOnEveryControl(DialogView& d, int templateId, bool popup) {
  SCOPED_TRACE(templateId);
  const QX_DIALOG_TEMPLATE* t = TemplateOf(templateId);
  ASSERT_NE(t, nullptr);
  int explained = 0;
  for (std::size_t i = 0; i < t->count; ++i) {
    int id = t->items[i].id;
    if (id == resources::kNoId || !d.Help(id)) continue;
    ExpectExplained(id, popup);
    ++explained;
  }
  EXPECT_GT(explained, 0);
}

struct Printer {
  const char* model;
  bool popup;
};
// A printer name of its own for each printer a test installs.
std::u16string NameFor(const char* test, const std::string& model) {
  std::string name = std::string(test) + " " + model;
  return std::u16string(name.begin(), name.end());
}
constexpr Printer kPrinters[] = {{"095", true}, {"089", false}};

TEST_F(ContextHelp, EveryControlOfEveryPage) {
  for (Printer printer : kPrinters) {
    SCOPED_TRACE(printer.model);
    ui::testing::TestPrinter p(printer.model, NameFor("every page", printer.model).c_str());
    RunSheet(p, [&](SheetView& v) {
      auto templates = ui::FivePageTemplates(std::string("KX-M") + printer.model);
      ASSERT_EQ(v.PageCount(), static_cast<int>(templates.size()));
      for (int page = 0; page < v.PageCount(); ++page) {
        ASSERT_TRUE(v.SelectPage(page));
        DialogView d = v.CurrentPage();
        HelpOnEveryControl(d, templates[static_cast<std::size_t>(page)], printer.popup);
      }
      v.Cancel();
    });
  }
}

// Each sub-dialog as its page opens it: the page, the control that opens it,
// its template.
struct SubDialog {
  int page;
  int opener;
  int dialog;
};
constexpr SubDialog kSubDialogs[] = {
    {1, 2909, resources::kFreeSpaceDialog},   {2, 1123, resources::kPenChangeDialog},
    {2, 2625, resources::kScreenColorDialog}, {3, 1125, resources::kLineAttributeDialog},
    {3, 2601, resources::kLineTypeDialog},    {3, 2796, resources::kImageDataDialog},
    {1, 2860, resources::kStampDialog},       {4, 2573, resources::kOptionConfigDialog},
    {4, 2852, resources::kCustomSizesDialog}, {4, 2788, resources::kUserCodeDialog},
    {4, 1023, resources::kVersionDialog},
};

TEST_F(ContextHelp, EveryControlOfEverySubDialog) {
  for (Printer printer : kPrinters) {
    SCOPED_TRACE(printer.model);
    ui::testing::TestPrinter p(printer.model, NameFor("every sub-dialog", printer.model).c_str());
    RunSheet(p, [&](SheetView& v) {
      for (SubDialog sub : kSubDialogs) {
        bool ran = false;
        platform::headless::QueueDialogScript([&](DialogView& d) {
          ran = true;
          HelpOnEveryControl(d, sub.dialog, printer.popup);
          EXPECT_FALSE(d.Ended());
          EXPECT_TRUE(d.Press(IDCANCEL));
        });
        ASSERT_TRUE(v.SelectPage(sub.page));
        if (sub.opener == 1123) {
          ASSERT_TRUE(v.CurrentPage().Select(1122, 0));
        }
        ASSERT_TRUE(v.CurrentPage().Click(sub.opener));
        EXPECT_TRUE(ran) << sub.dialog;
        platform::headless::ClearScripts();
      }
      v.Cancel();
    });
  }
}

// The Basic page's sub-dialogs, on a printer that offers each: the print
// method's details (job binder, PrinterFunction bit 0), user authentication
// (bit 21), the custom drawing size, and the settings-file dialog, whose own
// buttons explain themselves while the file dialog's controls, which share
// numbers with controls of the pages, are left to the file dialog.
TEST_F(ContextHelp, TheBasicPagesSubDialogs) {
  using Open = bool (*)(DialogView&);
  struct Case {
    Printer printer;
    Open open;
    int dialog;
  };
  const Case kCases[] = {
      {{"089", false},
       [](DialogView& page) {
         return page.Select(resources::kPrintMethod, 1) &&
                page.Click(resources::kPrintMethodDetails);
       },
       resources::kPrintMethodDialog},
      {{"095", true},
       [](DialogView& page) { return page.Click(resources::kAuthenticationButton); },
       resources::kAuthenticationDialog},
      {{"089", false},
       [](DialogView& page) { return page.SelectText(1105, u"不定形ｻｲｽﾞ..."); },
       resources::kCustomSizeDialog},
      {{"089", false},
       [](DialogView& page) { return page.Click(1106); },
       resources::kFileSaveTemplate},
      {{"095", true},
       [](DialogView& page) { return page.Click(1106); },
       resources::kFileSaveTemplate},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.printer.model) + " dialog " + std::to_string(c.dialog));
    ui::testing::TestPrinter p(
        c.printer.model,
        NameFor("basic sub-dialogs", c.printer.model + std::to_string(c.dialog)).c_str());
    bool ran = false;
    platform::headless::QueueDialogScript([&](DialogView& d) {
      ran = true;
      HelpOnEveryControl(d, c.dialog, c.printer.popup);
      if (c.dialog == resources::kFileSaveTemplate) {
        EXPECT_TRUE(d.Help(kFileDialogList));
        EXPECT_TRUE(d.ContextMenu(kFileDialogList, 0));
        Shown s = TakeShown();
        EXPECT_TRUE(s.menus.empty() && s.popups.empty() && s.calls.empty());
      }
      EXPECT_FALSE(d.Ended());
      EXPECT_TRUE(d.Press(IDCANCEL));
    });
    RunSheet(p, [&](SheetView& v) {
      DialogView page = v.CurrentPage();
      EXPECT_TRUE(c.open(page));
      EXPECT_TRUE(ran);
      v.Cancel();
    });
  }
}

// A right-click: the menu "ﾍﾙﾌﾟ" on the popup printer, whose entry shows the
// text and whose dismissal shows nothing; the help file's topic elsewhere.
TEST_F(ContextHelp, RightClick) {
  const UINT copies = resources::HelpStringOf(1110);
  struct Case {
    const char* model;
    int pick;
    std::vector<std::vector<std::u16string>> menus;
    std::vector<std::u16string> popups;
    std::vector<HelpCall> calls;
  };
  const Case kCases[] = {
      {"095", 0, {{u"ﾍﾙﾌﾟ"}}, {TextOf(copies)}, {}},
      {"095", -1, {{u"ﾍﾙﾌﾟ"}}, {}, {}},
      {"089", 0, {}, {}, {{kHelpFile, HELP_CONTEXTPOPUP, copies}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.model) + " pick " + std::to_string(c.pick));
    ui::testing::TestPrinter p(c.model,
                               NameFor("right-click", c.model + std::to_string(c.pick)).c_str());
    RunSheet(p, [&](SheetView& v) {
      EXPECT_TRUE(v.CurrentPage().ContextMenu(1110, c.pick));
      Shown s = TakeShown();
      EXPECT_EQ(s.menus, c.menus);
      EXPECT_EQ(s.popups, c.popups);
      EXPECT_EQ(s.calls, c.calls);
      // A label nobody addresses has no help: nothing opens.
      EXPECT_TRUE(v.CurrentPage().ContextMenu(resources::kNoId, 0));
      s = TakeShown();
      EXPECT_TRUE(s.menus.empty() && s.popups.empty() && s.calls.empty());
      v.Cancel();
    });
  }
}

// The help buttons explain the control that has the focus; with none focused
// the help file opens at its contents, and the popup printer says how help is
// reached.
TEST_F(ContextHelp, HelpButtons) {
  const UINT copies = resources::HelpStringOf(1110);
  const UINT dashed = resources::HelpStringOf(resources::kLineCheck + 1);
  const std::u16string button = TextOf(resources::HelpStringOf(resources::kHelpButton));
  for (Printer printer : kPrinters) {
    SCOPED_TRACE(printer.model);
    ui::testing::TestPrinter p(printer.model, NameFor("help buttons", printer.model).c_str());
    auto expect = [&](UINT string) {
      Shown s = TakeShown();
      if (printer.popup) {
        EXPECT_EQ(s.popups, std::vector<std::u16string>{string ? TextOf(string) : button});
        EXPECT_TRUE(s.calls.empty());
      } else {
        EXPECT_EQ(s.calls, (std::vector<HelpCall>{string ? HelpCall{kHelpFile, HELP_CONTEXT, string}
                                                         : HelpCall{kHelpFile, HELP_FINDER, 0}}));
        EXPECT_TRUE(s.popups.empty());
      }
    };
    platform::headless::QueueDialogScript([&](DialogView& d) {
      EXPECT_TRUE(d.Click(resources::kHelpButton));
      expect(0);
      ASSERT_TRUE(d.Focus(resources::kLineCheck + 1));
      EXPECT_TRUE(d.Click(resources::kHelpButton));
      expect(dashed);
      EXPECT_FALSE(d.Ended());  // help leaves the dialog open
      EXPECT_TRUE(d.Press(IDCANCEL));
    });
    RunSheet(p, [&](SheetView& v) {
      v.Help();
      expect(0);
      ASSERT_TRUE(v.CurrentPage().Focus(1110));
      v.Help();
      expect(copies);
      ASSERT_TRUE(v.SelectPage(3));
      ASSERT_TRUE(v.CurrentPage().Click(2601));
      v.Cancel();
    });
  }
}

// The printer sheet's pages explain their controls too.
TEST_F(ContextHelp, PrinterSheet) {
  ui::testing::TestPrinter p("089", u"help on the printer sheet");
  platform::headless::QueueSheetScript([](SheetView& v) {
    ASSERT_EQ(v.PageCount(), 2);
    DialogView code = v.CurrentPage();
    EXPECT_TRUE(code.Help(resources::kUserCodeEdit));
    ExpectExplained(resources::kUserCodeEdit, false);
    ASSERT_TRUE(v.SelectPage(1));
    DialogView version = v.CurrentPage();
    EXPECT_TRUE(version.ContextMenu(2777, 0));
    ExpectExplained(2777, false);
    v.Cancel();
  });
  EXPECT_FALSE(PrinterProperties(nullptr, p.handle));
}

}  // namespace
