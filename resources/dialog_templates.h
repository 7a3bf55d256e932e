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
// Image-data sub-dialog: image print method, grey processing of images by
// the printer or the driver, everything as image data with grey processing by
// the system or the driver, image data in red.
constexpr WORD kImageDataDialog = 945;
constexpr WORD kImageShrink = 3501;
constexpr WORD kImageGrayPrinter = 3502;
constexpr WORD kImageGrayDriver = 3503;
constexpr WORD kImageAll = 3504;
constexpr WORD kImageAllSystem = 3505;
constexpr WORD kImageAllDriver = 3506;
constexpr WORD kImageRed = 3507;
// Stamp/date sub-dialog: the name, the text stamp's fields, the date stamp's.
constexpr WORD kStampDialog = 946;
constexpr WORD kStampName = 3601;
constexpr WORD kStampTextOn = 3602;
constexpr WORD kStampText = 3603;
constexpr WORD kStampTextPosition = 3604;
constexpr WORD kStampFrame = 3605;
constexpr WORD kStampTextFont = 3606;
constexpr WORD kStampTextSize = 3607;
constexpr WORD kStampAngle = 3608;
constexpr WORD kStampDensity = 3609;
constexpr WORD kStampOpaque = 3610;
constexpr WORD kStampTextRed = 3611;
constexpr WORD kStampTextColour = 3612;
constexpr WORD kStampDateOn = 3621;
constexpr WORD kStampDatePosition = 3622;
constexpr WORD kStampDateLayout = 3623;
constexpr WORD kStampDateFont = 3624;
constexpr WORD kStampDateSize = 3625;
constexpr WORD kStampDateRed = 3626;
constexpr WORD kStampDateColour = 3627;
// Print-method details: the job-binder file name and the return to normal
// printing after one job.
constexpr WORD kPrintMethodDialog = 947;
constexpr WORD kJobMergeName = 3651;
constexpr WORD kJobMergeReturn = 3652;
// User authentication: login user name and password.
constexpr WORD kAuthenticationDialog = 948;
constexpr WORD kAuthUser = 3661;
constexpr WORD kAuthPassword = 3662;
// Basic page: the print method (print, or save to the job binder), its
// details, and user authentication.
constexpr WORD kPrintMethod = 3701;
constexpr WORD kPrintMethodDetails = 3702;
constexpr WORD kAuthenticationButton = 3703;
// User-code page.
constexpr WORD kUserCodeEdit = 2789;
// Option-configuration dialog of the Initial settings page: the device
// options, the input and output trays, monochrome or colour, and the button
// that asks the device.
constexpr WORD kOptionConfigDialog = 970;
constexpr WORD kOptionCheck = 3901;   // + 0..9
constexpr WORD kInTrayCheck = 3911;   // + 0..9
constexpr WORD kOutTrayCheck = 3921;  // + 0..9
constexpr WORD kMonoRadio = 3931;
constexpr WORD kColorRadio = 3932;
constexpr WORD kAskDevice = 3940;
constexpr int kConfigChecks = 10;
// Custom-size registration dialog: the registered sizes, name, length, width
// and the add, change and delete buttons.
constexpr WORD kCustomSizesDialog = 971;
constexpr WORD kSizeList = 3951;
constexpr WORD kSizeName = 3952;
constexpr WORD kSizeLength = 3953;
constexpr WORD kSizeWidth = 3954;
constexpr WORD kSizeAdd = 3955;
constexpr WORD kSizeChange = 3956;
constexpr WORD kSizeDelete = 3957;
// Custom-size entry dialog: length and width.
constexpr WORD kCustomSizeDialog = 972;
constexpr WORD kFreeLength = 3961;
constexpr WORD kFreeWidth = 3962;
// User-code dialog and version dialog of the Initial settings page.
constexpr WORD kUserCodeDialog = 973;
constexpr WORD kUserCodeText = 3971;
constexpr WORD kVersionDialog = 974;

// Sorted by id.
std::span<const QX_RESOURCE> DialogResources();

}  // namespace resources
