// The UI library's dialog templates: the property pages, the printer-sheet
// pages and the sub-dialogs, served as RT_DIALOG resources.
#pragma once

#include <span>

#include "platform/modules/modules.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"

namespace resources {

// Ids of the controls every document page carries.
constexpr WORD kSummaryBox = 2596;
constexpr WORD kStatusLine = 2592;
constexpr WORD kRestoreDefaults = 2590;
constexpr WORD kSummaryGroup = 2597;
constexpr WORD kNoId = 0xFFFF;  // labels that nobody addresses

// Sub-dialogs without a fixed number elsewhere.
constexpr WORD kPenChangeDialog = 920;
constexpr WORD kPenChangeDialogMono = 955;
constexpr WORD kLineTypeDialog = 930;
constexpr WORD kHelpButton = 3000;
// Line-type dialog: check boxes and edits for dotted, dashed, dash-dot,
// dash-dot-dot, then end-point correction.
constexpr WORD kLineCheck = 3001;  // + 0..3
constexpr WORD kLineValue = 3011;  // + 0..3
constexpr WORD kLineChange = 3020;
// Pen-change dialog.
constexpr WORD kPenColorCombo = 3101;
constexpr WORD kPenWidthCheck = 3102;
constexpr WORD kPenWidthEdit = 3103;
constexpr WORD kPenDensityCheck = 3104;
constexpr WORD kPenDensityCombo = 3105;
// Screen-colour dialog: the user colours in use, name, R, G, B, and the
// add, change, delete and choose buttons.
constexpr WORD kScreenColorDialog = 921;
constexpr WORD kColorList = 3401;
constexpr WORD kColorName = 3402;
constexpr WORD kColorRed = 3403;  // + 0..2: red, green, blue
constexpr WORD kColorAdd = 3406;
constexpr WORD kColorChange = 3407;
constexpr WORD kColorDelete = 3408;
constexpr WORD kColorChoose = 3409;
// Line-attribute dialog: on/off, line ends, line joins.
constexpr WORD kLineAttributeDialog = 931;
constexpr WORD kPenAttribute = 3301;
constexpr WORD kPenTerm = 3302;
constexpr WORD kPenConn = 3303;
// Custom-size print settings dialog: placement and the four margins (top,
// left, right, bottom).
constexpr WORD kFreeSpaceDialog = 934;
constexpr WORD kPlaceLeft = 3201;   // + 0..2: left, centre, right
constexpr WORD kMarginEdit = 3211;  // + 0..3
// The settings-file dialog's own part of the file dialog ("FILESAVE"): save,
// recall and delete.
constexpr WORD kFileSaveTemplate = 940;
constexpr WORD kFileSaveButton = 2564;
constexpr WORD kFileRecallButton = 2565;
constexpr WORD kFileDeleteButton = 2566;
// User-code page.
constexpr WORD kUserCodeEdit = 2789;

// Sorted by id.
std::span<const QX_RESOURCE> DialogResources();

}  // namespace resources
