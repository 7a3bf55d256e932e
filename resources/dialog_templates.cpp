// The dialog templates. Pages are 300 x 250 dialog units: the page's own
// controls in the upper part, the summary box on the right, the status line
// and the restore-defaults button at the bottom.
#include "resources/dialog_templates.h"

#include <iterator>

namespace resources {
namespace {

// clang-format off
#define QX_COMMON_PAGE_ITEMS                                                                 \
  {kSummaryGroup,    QX_GROUP,      u"設定内容表示",   180,   5, 115, 200, 0},                     \
  {kSummaryBox,      QX_EDIT,       nullptr,          185,  15, 105, 185, QX_READONLY | QX_MULTILINE}, \
  {kStatusLine,      QX_EDIT,       nullptr,            5, 232, 200,  12, QX_READONLY},          \
  {kRestoreDefaults, QX_PUSHBUTTON, u"標準に戻す(&D)", 230, 230,  65,  14, 0}

// Basic page.
constexpr QX_DIALOG_ITEM kBasic[] = {
    {1105, QX_COMBOBOX,    u"図面ｻｲｽﾞ(&P):",              5,   5, 170, 80, 0},
    {1111, QX_EDIT,        u"変倍率(&Z):",                 5,  25,  60, 12, 0},
    {kNoId, QX_STATIC,     u"%",                          70,  27,  10, 10, 0},
    {2855, QX_CHECKBOX,    u"用紙ｻｲｽﾞを指定する(&T)",       5,  42, 170, 12, 0},
    {1104, QX_COMBOBOX,    u"用紙ｻｲｽﾞ(&U):",               5,  57, 170, 80, 0},
    {1102, QX_RADIOBUTTON, u"縦(&R)",                      5,  77,  40, 12, QX_GROUPSTART},
    {1103, QX_RADIOBUTTON, u"横(&L)",                     50,  77,  40, 12, 0},
    {2688, QX_CHECKBOX,    u"ｲﾒｰｼﾞ回転(&K)",              95,  77,  80, 12, 0},
    {1110, QX_EDIT,        u"印刷部数(&C):",               5,  95,  60, 12, 0},
    {1112, QX_COMBOBOX,    u"給紙ﾄﾚｲ(&S):",                5, 112, 170, 80, 0},
    {2687, QX_COMBOBOX,    u"用紙種類(&Y):",               5, 132, 170, 80, 0},
    {1004, QX_COMBOBOX,    u"排紙先(&B):",                 5, 152, 170, 80, 0},
    {1106, QX_PUSHBUTTON,  u"設定の保存/呼び出し(&Q)...",   5, 175, 120, 14, 0},
    {kPrintMethod, QX_COMBOBOX, u"印刷方法(&M):",           5, 192, 110, 80, 0},
    {kPrintMethodDetails, QX_PUSHBUTTON, u"詳細(&O)...",  120, 192,  55, 14, 0},
    {kAuthenticationButton, QX_PUSHBUTTON, u"ﾕｰｻﾞｰ認証(&A)...", 5, 210, 120, 14, 0},
    QX_COMMON_PAGE_ITEMS,
};

// Edit page.
constexpr QX_DIALOG_ITEM kEdit[] = {
    {kNoId, QX_GROUP,      u"ﾊｰﾄﾞｸﾘｯﾌﾟ",                   5,   5, 170, 30, 0},
    {1012, QX_RADIOBUTTON, u"標準ｻｲｽﾞ(&T)",               10,  17,  70, 12, QX_GROUPSTART},
    {1013, QX_RADIOBUTTON, u"用紙ｻｲｽﾞ(&Z)",               90,  17,  70, 12, 0},
    {kNoId, QX_GROUP,      u"位置移動",                    5,  38, 170, 30, 0},
    {1118, QX_EDIT,        u"X方向(&X):",                 10,  50,  50, 12, 0},
    {1119, QX_EDIT,        u"Y方向(&Y):",                 90,  50,  50, 12, 0},
    {kNoId, QX_STATIC,     u"mm",                        145,  52,  20, 10, 0},
    {2859, QX_CHECKBOX,    u"ｽﾀﾝﾌﾟ/日付(&K)",              5,  72,  80, 12, 0},
    {2863, QX_COMBOBOX,    nullptr,                       90,  72,  85, 80, 0},
    {2860, QX_PUSHBUTTON,  u"新規(&N)...",                 5,  87,  52, 14, 0},
    {2861, QX_PUSHBUTTON,  u"編集(&E)...",                62,  87,  52, 14, 0},
    {2862, QX_PUSHBUTTON,  u"削除(&S)...",               119,  87,  52, 14, 0},
    {2803, QX_CHECKBOX,    u"ｾﾝﾀﾘﾝｸﾞ(&C)",                 5, 105,  70, 12, 0},
    {2804, QX_COMBOBOX,    u"対象範囲(&G):",              80, 105,  95, 80, 0},
    {kNoId, QX_GROUP,      u"縮尺補正",                    5, 122, 170, 30, 0},
    {1120, QX_EDIT,        u"水平方向(&H):",              10, 134,  50, 12, 0},
    {1121, QX_EDIT,        u"垂直方向(&V):",              90, 134,  50, 12, 0},
    {kNoId, QX_STATIC,     u"%",                         145, 136,  20, 10, 0},
    {2909, QX_PUSHBUTTON,  u"不定形ｻｲｽﾞ印字設定(&F)...",    5, 157, 120, 14, 0},
    {2787, QX_CHECKBOX,    u"本体ｽﾀﾝﾌﾟ(&P)",               5, 175,  80, 12, 0},
    {1036, QX_CHECKBOX,    u"ﾐﾗｰ(&R)",                    90, 175,  80, 12, 0},
    QX_COMMON_PAGE_ITEMS,
};

// Pen settings page.
constexpr QX_DIALOG_ITEM kPens[] = {
    {1122, QX_LISTBOX,     u"ﾍﾟﾝ番号\t画面色\tRGB値\tﾍﾟﾝ幅\tﾍﾟﾝ濃度", 5, 5, 170, 140, 0},
    {1123, QX_PUSHBUTTON,  u"ﾍﾟﾝ変更(&P)...",              5, 150,  80, 14, 0},
    {2625, QX_PUSHBUTTON,  u"画面色作成(&C)...",           90, 150,  85, 14, 0},
    {kNoId, QX_GROUP,      u"ﾍﾟﾝ濃度変更",                 5, 170, 170, 30, 0},
    {1126, QX_PUSHBUTTON,  u"100%(黒) (&B)",              10, 182,  75, 14, 0},
    {1127, QX_PUSHBUTTON,  u"指定なし(ﾊｰﾌﾄｰﾝ) (&H)",        90, 182,  80, 14, 0},
    QX_COMMON_PAGE_ITEMS,
};

// Print quality page.
constexpr QX_DIALOG_ITEM kQuality[] = {
    {kNoId, QX_GROUP,      u"ﾌｫﾝﾄ設定",                    5,   5, 170, 75, 0},
    {1113, QX_COMBOBOX,    u"ﾌｫﾝﾄ選択(&F):",              10,  17, 160, 80, 0},
    {2599, QX_CHECKBOX,    u"文字を黒で印刷(&B)",          10,  35, 160, 12, 0},
    {2916, QX_CHECKBOX,    u"文字位置補正(&H)",            10,  50, 160, 12, 0},
    {2915, QX_CHECKBOX,    u"太字を強調して印刷する(&Y)",   10,  65, 160, 12, 0},
    {1109, QX_COMBOBOX,    u"解像度(&K):",                 5,  85, 170, 80, 0},
    {1125, QX_PUSHBUTTON,  u"線属性の設定(&S)...",         5, 105, 120, 14, 0},
    {2601, QX_PUSHBUTTON,  u"線種の設定(&P)...",           5, 122, 120, 14, 0},
    {2796, QX_PUSHBUTTON,  u"ｲﾒｰｼﾞﾃﾞｰﾀの設定(&I)...",       5, 139, 120, 14, 0},
    QX_COMMON_PAGE_ITEMS,
};

// Initial settings page.
constexpr QX_DIALOG_ITEM kInitial[] = {
    {2748, QX_EDIT,        u"ﾕｰｻﾞｰID(&U):",                5,   5,  90, 12, 0},
    {2788, QX_PUSHBUTTON,  u"ﾕｰｻﾞｰｺｰﾄﾞ(&Y)...",           100,   5,  75, 14, 0},
    {1115, QX_COMBOBOX,    u"印刷後のｴﾐｭﾚｰｼｮﾝ設定(&E):",    5,  25, 170, 80, 0},
    {2812, QX_CHECKBOX,    u"手差し選択時、用紙ｻｲｽﾞを変更して印刷する(&T)", 5, 45, 170, 12, 0},
    {2801, QX_CHECKBOX,    u"用紙を横長に置いて印刷する(&Q)", 5,  60, 170, 12, 0},
    {2806, QX_CHECKBOX,    u"EMFｽﾌﾟｰﾙする(&M)",             5,  75, 170, 12, 0},
    {2852, QX_PUSHBUTTON,  u"不定形ｻｲｽﾞ登録(&F)...",        5,  95, 120, 14, 0},
    {2573, QX_PUSHBUTTON,  u"ｵﾌﾟｼｮﾝ構成(&O)...",            5, 112, 120, 14, 0},
    {1023, QX_PUSHBUTTON,  u"ﾊﾞｰｼﾞｮﾝ情報(&V)...",           5, 129, 120, 14, 0},
    QX_COMMON_PAGE_ITEMS,
};

// The older models' own Basic and Extended functions pages carry only the
// common controls here.
constexpr QX_DIALOG_ITEM kOlderPage[] = {
    QX_COMMON_PAGE_ITEMS,
};

// The printer sheet's version page (every variant).
constexpr QX_DIALOG_ITEM kVersion[] = {
    {1100, QX_STATIC,      nullptr,                       10,  10, 200, 12, 0},
    {2777, QX_STATIC,      nullptr,                       10,  25, 200, 12, 0},
    {2744, QX_STATIC,      nullptr,                       10,  40, 200, 12, 0},
    {2966, QX_STATIC,      nullptr,                       10,  55, 200, 12, 0},
    {2776, QX_STATIC,      nullptr,                       10,  70, 200, 12, 0},
    {2775, QX_STATIC,      nullptr,                       10,  85, 200, 12, 0},
};

// The printer sheet's user-code and authentication pages.
constexpr QX_DIALOG_ITEM kUserCode[] = {
    {kUserCodeEdit, QX_EDIT, u"ﾕｰｻﾞｰｺｰﾄﾞ(&U):",             10,  10, 120, 12, 0},
};
// A single static label and no input control. Unlike the five property pages above, this array
// leaves out QX_COMMON_PAGE_ITEMS, so kAuthenticationPage, built from it at 300 x 250 and
// registered as dialog 4043, has no summary box, status line or restore-defaults button.
constexpr QX_DIALOG_ITEM kAuthentication[] = {
    {kNoId, QX_STATIC,     u"応用設定",                    10,  10, 120, 12, 0},
};

// Line-type sub-dialog.
constexpr QX_DIALOG_ITEM kLineType[] = {
    {kLineCheck + 0, QX_CHECKBOX, u"点線(&T):",            10,  10,  70, 12, 0},
    {kLineValue + 0, QX_EDIT,     nullptr,                 85,  10,  40, 12, 0},
    {kLineCheck + 1, QX_CHECKBOX, u"破線(&H):",            10,  27,  70, 12, 0},
    {kLineValue + 1, QX_EDIT,     nullptr,                 85,  27,  40, 12, 0},
    {kLineCheck + 2, QX_CHECKBOX, u"一点鎖線(&I):",        10,  44,  70, 12, 0},
    {kLineValue + 2, QX_EDIT,     nullptr,                 85,  44,  40, 12, 0},
    {kLineCheck + 3, QX_CHECKBOX, u"二点鎖線(&N):",        10,  61,  70, 12, 0},
    {kLineValue + 3, QX_EDIT,     nullptr,                 85,  61,  40, 12, 0},
    {kNoId, QX_STATIC,            u"mm",                  130,  10,  20, 10, 0},
    {kLineChange, QX_CHECKBOX,    u"端点補正を行う(&L)",    10,  80, 120, 12, 0},
    {IDOK, QX_PUSHBUTTON,         u"OK",                   10, 100,  50, 14, 0},
    {IDCANCEL, QX_PUSHBUTTON,     u"ｷｬﾝｾﾙ",                65, 100,  50, 14, 0},
    {kHelpButton, QX_PUSHBUTTON,  u"ﾍﾙﾌﾟ",                120, 100,  50, 14, 0},
    {kRestoreDefaults, QX_PUSHBUTTON, u"標準に戻す(&D)",   175, 100,  65, 14, 0},
};

// Pen-change sub-dialog.
constexpr QX_DIALOG_ITEM kPenChange[] = {
    {kPenColorCombo, QX_COMBOBOX,   u"画面色(&C):",         10,  10, 120, 80, 0},
    {kNoId, QX_GROUP,               u"ﾍﾟﾝ幅",               10,  28, 150, 28, 0},
    {kPenWidthCheck, QX_CHECKBOX,   u"指定する(&W):",       15,  40,  60, 12, 0},
    {kPenWidthEdit, QX_EDIT,        nullptr,                80,  40,  40, 12, 0},
    {kNoId, QX_STATIC,              u"mm",                 125,  42,  20, 10, 0},
    {kNoId, QX_GROUP,               u"ﾍﾟﾝ濃度",              10,  60, 150, 28, 0},
    {kPenDensityCheck, QX_CHECKBOX, u"指定する(&T):",       15,  72,  60, 12, 0},
    {kPenDensityCombo, QX_COMBOBOX, nullptr,                80,  72,  60, 80, 0},
    {IDOK, QX_PUSHBUTTON,           u"OK",                  10,  95,  50, 14, 0},
    {IDCANCEL, QX_PUSHBUTTON,       u"ｷｬﾝｾﾙ",               65,  95,  50, 14, 0},
    {kHelpButton, QX_PUSHBUTTON,    u"ﾍﾙﾌﾟ",               120,  95,  50, 14, 0},
    {kRestoreDefaults, QX_PUSHBUTTON, u"標準に戻す(&D)",   175,  95,  65, 14, 0},
};

// Screen-colour sub-dialog.
constexpr QX_DIALOG_ITEM kScreenColor[] = {
    {kColorList, QX_LISTBOX,      u"追加画面色",             10,  10, 100, 90, 0},
    {kColorName, QX_EDIT,         u"色名称(&N):",           120,  10,  70, 12, 0},
    {kColorRed + 0, QX_EDIT,      u"R(&R):",               120,  28,  40, 12, 0},
    {kColorRed + 1, QX_EDIT,      u"G(&G):",               120,  44,  40, 12, 0},
    {kColorRed + 2, QX_EDIT,      u"B(&U):",               120,  60,  40, 12, 0},
    {kColorAdd, QX_PUSHBUTTON,    u"追加（&S）",             10, 105,  50, 14, 0},
    {kColorChange, QX_PUSHBUTTON, u"変更（&H）",             65, 105,  50, 14, 0},
    {kColorDelete, QX_PUSHBUTTON, u"削除（&D）",            120, 105,  50, 14, 0},
    {kColorChoose, QX_PUSHBUTTON, u"参照（&B）...",          175, 105,  65, 14, 0},
    {IDOK, QX_PUSHBUTTON,         u"OK",                    10, 125,  50, 14, 0},
    {IDCANCEL, QX_PUSHBUTTON,     u"ｷｬﾝｾﾙ",                 65, 125,  50, 14, 0},
    {kHelpButton, QX_PUSHBUTTON,  u"ﾍﾙﾌﾟ",                 120, 125,  50, 14, 0},
    {kRestoreDefaults, QX_PUSHBUTTON, u"標準に戻す(&D)",    175, 125,  65, 14, 0},
};

// Line-attribute sub-dialog.
constexpr QX_DIALOG_ITEM kLineAttribute[] = {
    {kPenAttribute, QX_CHECKBOX,  u"線属性の設定をする(&S):", 10,  10, 120, 12, 0},
    {kPenTerm, QX_COMBOBOX,       u"終端処理(&E):",          10,  28, 120, 80, 0},
    {kPenConn, QX_COMBOBOX,       u"接合部処理(&J):",        10,  46, 120, 80, 0},
    {IDOK, QX_PUSHBUTTON,         u"OK",                    10,  70,  50, 14, 0},
    {IDCANCEL, QX_PUSHBUTTON,     u"ｷｬﾝｾﾙ",                 65,  70,  50, 14, 0},
    {kHelpButton, QX_PUSHBUTTON,  u"ﾍﾙﾌﾟ",                 120,  70,  50, 14, 0},
    {kRestoreDefaults, QX_PUSHBUTTON, u"標準に戻す(&D)",    175,  70,  65, 14, 0},
};

// Custom-size print settings sub-dialog.
constexpr QX_DIALOG_ITEM kFreeSpace[] = {
    {kNoId, QX_GROUP,             u"印字位置",              10,   5, 180, 28, 0},
    {kPlaceLeft + 0, QX_RADIOBUTTON, u"左寄せ(&H)",         15,  17,  50, 12, QX_GROUPSTART},
    {kPlaceLeft + 1, QX_RADIOBUTTON, u"中央(&C)",           70,  17,  50, 12, 0},
    {kPlaceLeft + 2, QX_RADIOBUTTON, u"右寄せ(&M)",        125,  17,  50, 12, 0},
    {kNoId, QX_GROUP,             u"余白",                  10,  38, 180, 60, 0},
    {kMarginEdit + 0, QX_EDIT,    u"上端(&T):",             15,  50,  40, 12, 0},
    {kMarginEdit + 1, QX_EDIT,    u"左端(&L):",            100,  50,  40, 12, 0},
    {kMarginEdit + 2, QX_EDIT,    u"右端(&R):",             15,  70,  40, 12, 0},
    {kMarginEdit + 3, QX_EDIT,    u"下端(&B):",            100,  70,  40, 12, 0},
    {kNoId, QX_STATIC,            u"mm",                   145,  72,  20, 10, 0},
    {IDOK, QX_PUSHBUTTON,         u"OK",                    10, 105,  50, 14, 0},
    {IDCANCEL, QX_PUSHBUTTON,     u"ｷｬﾝｾﾙ",                 65, 105,  50, 14, 0},
    {kHelpButton, QX_PUSHBUTTON,  u"ﾍﾙﾌﾟ",                 120, 105,  50, 14, 0},
    {kRestoreDefaults, QX_PUSHBUTTON, u"標準に戻す(&D)",    175, 105,  65, 14, 0},
};

// The settings-file dialog's part below the file dialog's own controls.
constexpr QX_DIALOG_ITEM kFileSave[] = {
    {kFileSaveButton, QX_PUSHBUTTON,   u"保存(&S)",       70,   4,  50, 14, 0},
    {kFileRecallButton, QX_PUSHBUTTON, u"呼び出し(&R)",  125,   4,  50, 14, 0},
    {kFileDeleteButton, QX_PUSHBUTTON, u"削除(&E)",      180,   4,  50, 14, 0},
};

// Image-data sub-dialog.
constexpr QX_DIALOG_ITEM kImageData[] = {
    {kImageShrink, QX_COMBOBOX,      u"ｲﾒｰｼﾞ印刷方式(&H):",     10,  10, 150, 80, 0},
    {kNoId, QX_GROUP,                u"ｲﾒｰｼﾞﾃﾞｰﾀのｸﾞﾚｰ処理",     10,  28, 200, 28, 0},
    {kImageGrayPrinter, QX_RADIOBUTTON, u"ﾌﾟﾘﾝﾀｰでｸﾞﾚｰ処理(&P)", 15,  40,  90, 12, QX_GROUPSTART},
    {kImageGrayDriver, QX_RADIOBUTTON, u"ﾄﾞﾗｲﾊﾞｰでｸﾞﾚｰ処理(&D)", 110, 40,  90, 12, 0},
    {kImageAll, QX_CHECKBOX,         u"全てをｲﾒｰｼﾞﾃﾞｰﾀに変換して印刷(&I)", 10, 62, 200, 12, 0},
    {kImageAllSystem, QX_RADIOBUTTON, u"OSでｸﾞﾚｰ処理(&S)",      15,  77,  90, 12, QX_GROUPSTART},
    {kImageAllDriver, QX_RADIOBUTTON, u"ﾄﾞﾗｲﾊﾞｰでｸﾞﾚｰ処理(&R)", 110,  77,  90, 12, 0},
    {kImageRed, QX_CHECKBOX,         u"ｲﾒｰｼﾞﾃﾞｰﾀを赤で印刷する(&A)", 10, 95, 200, 12, 0},
    {IDOK, QX_PUSHBUTTON,            u"OK",                    10, 115,  50, 14, 0},
    {IDCANCEL, QX_PUSHBUTTON,        u"ｷｬﾝｾﾙ",                 65, 115,  50, 14, 0},
    {kHelpButton, QX_PUSHBUTTON,     u"ﾍﾙﾌﾟ",                 120, 115,  50, 14, 0},
    {kRestoreDefaults, QX_PUSHBUTTON, u"標準に戻す(&D)",       175, 115,  65, 14, 0},
};

// Stamp/date sub-dialog.
constexpr QX_DIALOG_ITEM kStamp[] = {
    {kStampName, QX_EDIT,            u"ｽﾀﾝﾌﾟ/日付名(&M):",       10,   5, 150, 12, 0},
    {kNoId, QX_GROUP,                u"ｽﾀﾝﾌﾟ",                  10,  22, 230, 120, 0},
    {kStampTextOn, QX_CHECKBOX,      u"ｽﾀﾝﾌﾟを印刷する(&S)",     15,  32, 120, 12, 0},
    {kStampText, QX_EDIT,            u"文字列(&T):",            15,  47, 150, 12, 0},
    {kStampTextPosition, QX_COMBOBOX, u"位置(&P):",             15,  62, 100, 80, 0},
    {kStampFrame, QX_COMBOBOX,       u"囲み枠(&W):",           120,  62, 100, 80, 0},
    {kStampTextFont, QX_COMBOBOX,    u"ﾌｫﾝﾄ(&F):",              15,  77, 150, 80, 0},
    {kStampTextSize, QX_EDIT,        u"ｻｲｽﾞ(&Z):",              15,  92,  40, 12, 0},
    {kStampAngle, QX_EDIT,           u"角度(&G):",              80,  92,  40, 12, 0},
    {kStampDensity, QX_EDIT,         u"濃度(&N):",             145,  92,  40, 12, 0},
    {kStampTextColour, QX_COMBOBOX,  u"色(&C):",                15, 107, 100, 80, 0},
    {kStampOpaque, QX_CHECKBOX,      u"不透明(&O)",            120, 107,  50, 12, 0},
    {kStampTextRed, QX_CHECKBOX,     u"赤で印刷(&R)",          175, 107,  60, 12, 0},
    {kNoId, QX_GROUP,                u"日付と時刻",             10, 145, 230,  75, 0},
    {kStampDateOn, QX_CHECKBOX,      u"日付と時刻を印刷する(&Y)", 15, 155, 120, 12, 0},
    {kStampDatePosition, QX_COMBOBOX, u"位置(&I):",             15, 170, 100, 80, 0},
    {kStampDateLayout, QX_COMBOBOX,  u"書式(&L):",             120, 170, 115, 80, 0},
    {kStampDateFont, QX_COMBOBOX,    u"ﾌｫﾝﾄ(&E):",              15, 185, 150, 80, 0},
    {kStampDateSize, QX_EDIT,        u"ｻｲｽﾞ(&U):",             170, 185,  40, 12, 0},
    {kStampDateColour, QX_COMBOBOX,  u"色(&K):",                15, 200, 100, 80, 0},
    {kStampDateRed, QX_CHECKBOX,     u"赤で印刷(&B)",          120, 200,  60, 12, 0},
    {IDOK, QX_PUSHBUTTON,            u"OK",                    10, 225,  50, 14, 0},
    {IDCANCEL, QX_PUSHBUTTON,        u"ｷｬﾝｾﾙ",                 65, 225,  50, 14, 0},
    {kHelpButton, QX_PUSHBUTTON,     u"ﾍﾙﾌﾟ",                 120, 225,  50, 14, 0},
    {kRestoreDefaults, QX_PUSHBUTTON, u"標準に戻す(&D)",       175, 225,  65, 14, 0},
};

// Print-method details sub-dialog.
constexpr QX_DIALOG_ITEM kPrintMethodDetail[] = {
    {kJobMergeName, QX_EDIT,         u"ﾌｧｲﾙ名(&N):",            10,  10, 200, 12, 0},
    {kNoId, QX_STATIC,               u"※ﾌｧｲﾙ名は、半角64文字以内で入力してください。", 10, 25, 220, 10, 0},
    {kJobMergeReturn, QX_CHECKBOX,   u"Quillboxに保存後、通常印刷に戻す(&R)", 10, 40, 200, 12, 0},
    {IDOK, QX_PUSHBUTTON,            u"OK",                    10,  60,  50, 14, 0},
    {IDCANCEL, QX_PUSHBUTTON,        u"ｷｬﾝｾﾙ",                 65,  60,  50, 14, 0},
    {kHelpButton, QX_PUSHBUTTON,     u"ﾍﾙﾌﾟ",                 120,  60,  50, 14, 0},
    {kRestoreDefaults, QX_PUSHBUTTON, u"標準に戻す(&D)",       175,  60,  65, 14, 0},
};

// User-authentication sub-dialog.
constexpr QX_DIALOG_ITEM kUserAuthentication[] = {
    {kAuthUser, QX_EDIT,             u"ﾛｸﾞｲﾝﾕｰｻﾞｰ名(&Y):",       10,  10, 200, 12, 0},
    {kAuthPassword, QX_EDIT,         u"ﾛｸﾞｲﾝﾊﾟｽﾜｰﾄﾞ(&P):",       10,  28, 200, 12, 0},
    {IDOK, QX_PUSHBUTTON,            u"OK",                    10,  50,  50, 14, 0},
    {IDCANCEL, QX_PUSHBUTTON,        u"ｷｬﾝｾﾙ",                 65,  50,  50, 14, 0},
    {kHelpButton, QX_PUSHBUTTON,     u"ﾍﾙﾌﾟ",                 120,  50,  50, 14, 0},
    {kRestoreDefaults, QX_PUSHBUTTON, u"標準に戻す(&D)",       175,  50,  65, 14, 0},
};

// The buttons every sub-dialog ends with.
#define QX_DIALOG_BUTTONS(y)                                                          \
  {IDOK, QX_PUSHBUTTON,         u"OK",                    10,  y,  50, 14, 0},               \
  {IDCANCEL, QX_PUSHBUTTON,     u"ｷｬﾝｾﾙ",                 65,  y,  50, 14, 0},               \
  {kHelpButton, QX_PUSHBUTTON,  u"ﾍﾙﾌﾟ",                 120,  y,  50, 14, 0},               \
  {kRestoreDefaults, QX_PUSHBUTTON, u"標準に戻す(&D)",    175,  y,  65, 14, 0}

// Option-configuration sub-dialog: the check boxes take the names of the
// printer's options or trays; those it does not have stay empty and disabled.
#define QX_CONFIG_CHECK(id, x, y) {id, QX_CHECKBOX, nullptr, x, y, 75, 12, 0}
// Three columns of ten check boxes, each inside an 85-unit group box at x 5, 95 and 185. Rows step
// 13 units from y 17 to 134, so the last box ends at 146, inside each group's 5 to 155. The IDs
// run kOptionCheck + 0 to 9, kInTrayCheck + 0 to 9 and kOutTrayCheck + 0 to 9, so code can reach
// the n-th box by adding n. QX_GROUPSTART on kMonoRadio makes the two printer-kind radio buttons
// one group.
constexpr QX_DIALOG_ITEM kOptionConfig[] = {
    {kNoId, QX_GROUP,             u"装着ｵﾌﾟｼｮﾝ",              5,   5,  85, 150, 0},
    QX_CONFIG_CHECK(kOptionCheck + 0, 10, 17),  QX_CONFIG_CHECK(kOptionCheck + 1, 10, 30),
    QX_CONFIG_CHECK(kOptionCheck + 2, 10, 43),  QX_CONFIG_CHECK(kOptionCheck + 3, 10, 56),
    QX_CONFIG_CHECK(kOptionCheck + 4, 10, 69),  QX_CONFIG_CHECK(kOptionCheck + 5, 10, 82),
    QX_CONFIG_CHECK(kOptionCheck + 6, 10, 95),  QX_CONFIG_CHECK(kOptionCheck + 7, 10, 108),
    QX_CONFIG_CHECK(kOptionCheck + 8, 10, 121), QX_CONFIG_CHECK(kOptionCheck + 9, 10, 134),
    {kNoId, QX_GROUP,             u"給紙ﾄﾚｲ",                95,   5,  85, 150, 0},
    QX_CONFIG_CHECK(kInTrayCheck + 0, 100, 17),  QX_CONFIG_CHECK(kInTrayCheck + 1, 100, 30),
    QX_CONFIG_CHECK(kInTrayCheck + 2, 100, 43),  QX_CONFIG_CHECK(kInTrayCheck + 3, 100, 56),
    QX_CONFIG_CHECK(kInTrayCheck + 4, 100, 69),  QX_CONFIG_CHECK(kInTrayCheck + 5, 100, 82),
    QX_CONFIG_CHECK(kInTrayCheck + 6, 100, 95),  QX_CONFIG_CHECK(kInTrayCheck + 7, 100, 108),
    QX_CONFIG_CHECK(kInTrayCheck + 8, 100, 121), QX_CONFIG_CHECK(kInTrayCheck + 9, 100, 134),
    {kNoId, QX_GROUP,             u"排紙ﾄﾚｲ",               185,   5,  85, 150, 0},
    QX_CONFIG_CHECK(kOutTrayCheck + 0, 190, 17),  QX_CONFIG_CHECK(kOutTrayCheck + 1, 190, 30),
    QX_CONFIG_CHECK(kOutTrayCheck + 2, 190, 43),  QX_CONFIG_CHECK(kOutTrayCheck + 3, 190, 56),
    QX_CONFIG_CHECK(kOutTrayCheck + 4, 190, 69),  QX_CONFIG_CHECK(kOutTrayCheck + 5, 190, 82),
    QX_CONFIG_CHECK(kOutTrayCheck + 6, 190, 95),  QX_CONFIG_CHECK(kOutTrayCheck + 7, 190, 108),
    QX_CONFIG_CHECK(kOutTrayCheck + 8, 190, 121), QX_CONFIG_CHECK(kOutTrayCheck + 9, 190, 134),
    {kMonoRadio, QX_RADIOBUTTON,  u"ﾓﾉｸﾛ機(&M)",               10, 160,  60, 12, QX_GROUPSTART},
    {kColorRadio, QX_RADIOBUTTON, u"ｶﾗｰ機(&C)",                75, 160,  60, 12, 0},
    {kAskDevice, QX_PUSHBUTTON,   u"ﾌﾟﾘﾝﾀ情報取得(&G)",        150, 158, 100, 14, 0},
    QX_DIALOG_BUTTONS(180),
};

// Custom-size registration sub-dialog.
constexpr QX_DIALOG_ITEM kCustomSizes[] = {
    {kSizeList, QX_LISTBOX,       u"登録ｻｲｽﾞ",               10,  10, 120, 100, 0},
    {kSizeName, QX_EDIT,          u"名前(&N):",              140,  10,  95, 12, 0},
    {kSizeLength, QX_EDIT,        u"長さ(&L):",              140,  30,  45, 12, 0},
    {kNoId, QX_STATIC,            u"(148 ～ 6000mm)",        190,  32,  60, 10, 0},
    {kSizeWidth, QX_EDIT,         u"幅(&W):",                140,  50,  45, 12, 0},
    {kNoId, QX_STATIC,            u"(105 ～ 6000mm)",        190,  52,  60, 10, 0},
    {kSizeAdd, QX_PUSHBUTTON,     u"追加(&A)",               140,  75,  50, 14, 0},
    {kSizeChange, QX_PUSHBUTTON,  u"変更(&H)",               195,  75,  50, 14, 0},
    {kSizeDelete, QX_PUSHBUTTON,  u"削除(&E)",               140,  95,  50, 14, 0},
    QX_DIALOG_BUTTONS(120),
};

// Custom-size entry sub-dialog.
constexpr QX_DIALOG_ITEM kCustomSize[] = {
    {kFreeLength, QX_EDIT,        u"長さ(&L):",               10,  10,  50, 12, 0},
    {kNoId, QX_STATIC,            u"(148 ～ 6000mm)",         65,  12,  70, 10, 0},
    {kFreeWidth, QX_EDIT,         u"幅(&W):",                 10,  30,  50, 12, 0},
    {kNoId, QX_STATIC,            u"(105 ～ 6000mm)",         65,  32,  70, 10, 0},
    QX_DIALOG_BUTTONS(55),
};

// User-code sub-dialog.
constexpr QX_DIALOG_ITEM kUserCodeBox[] = {
    {kUserCodeText, QX_EDIT,      u"ﾕｰｻﾞｰｺｰﾄﾞ(&U):",          10,  10, 120, 12, 0},
    {IDOK, QX_PUSHBUTTON,         u"OK",                     10,  35,  50, 14, 0},
    {IDCANCEL, QX_PUSHBUTTON,     u"ｷｬﾝｾﾙ",                  65,  35,  50, 14, 0},
    {kHelpButton, QX_PUSHBUTTON,  u"ﾍﾙﾌﾟ",                  120,  35,  50, 14, 0},
};

// Version sub-dialog: the version page's items and an OK button.
constexpr QX_DIALOG_ITEM kVersionBox[] = {
    {1100, QX_STATIC,      nullptr,                       10,  10, 200, 12, 0},
    {2777, QX_STATIC,      nullptr,                       10,  25, 200, 12, 0},
    {2744, QX_STATIC,      nullptr,                       10,  40, 200, 12, 0},
    {2966, QX_STATIC,      nullptr,                       10,  55, 200, 12, 0},
    {2776, QX_STATIC,      nullptr,                       10,  70, 200, 12, 0},
    {2775, QX_STATIC,      nullptr,                       10,  85, 200, 12, 0},
    {IDOK, QX_PUSHBUTTON,  u"OK",                         10, 105,  50, 14, 0},
};

// Passes the item array together with its element count from std::size. The count therefore
// follows any item added to or removed from an array. Passing a pointer instead of an array would
// not compile, because std::size takes only arrays and containers.
#define QX_TEMPLATE(caption, cx, cy, items) \
  QX_DIALOG_TEMPLATE { caption, cx, cy, items, std::size(items) }

// 300 x 250 fits the common page items. The status line ends at 232 + 12 = 244, the
// restore-defaults button at 230 + 14 = 244, and the summary box at 185 + 105 = 290 across.
// Registered as dialog 4077.
constexpr QX_DIALOG_TEMPLATE kBasicPage = QX_TEMPLATE(u"基本", 300, 250, kBasic);
// Same page frame as kBasicPage. Registered as dialog 4034.
constexpr QX_DIALOG_TEMPLATE kEditPage = QX_TEMPLATE(u"編集", 300, 250, kEdit);
// The pen list box ends at y 145, above the two rows of buttons. Registered as dialog 4019.
constexpr QX_DIALOG_TEMPLATE kPenPage = QX_TEMPLATE(u"ﾍﾟﾝ設定", 300, 250, kPens);
// Registered as dialog 4035.
constexpr QX_DIALOG_TEMPLATE kQualityPage = QX_TEMPLATE(u"印刷品質", 300, 250, kQuality);
// Registered as dialog 4036.
constexpr QX_DIALOG_TEMPLATE kInitialPage = QX_TEMPLATE(u"初期設定", 300, 250, kInitial);
// This and kOlderExtendedPage share the one kOlderPage array and differ only in caption. Their
// item lists always match. They are registered as 4001 and 4002.
constexpr QX_DIALOG_TEMPLATE kOlderBasicPage = QX_TEMPLATE(u"基本", 300, 250, kOlderPage);
// Registered as dialog 4002.
constexpr QX_DIALOG_TEMPLATE kOlderExtendedPage = QX_TEMPLATE(u"拡張機能", 300, 250, kOlderPage);
// One template used by five entries of kDialogs: 995, 996, 4059, 4063 and 4074. A change to
// kVersion alters all five.
constexpr QX_DIALOG_TEMPLATE kVersionPage = QX_TEMPLATE(u"ﾊﾞｰｼﾞｮﾝ情報", 300, 250, kVersion);
// Holds a single edit control. Registered under the bare number 960 rather than a named constant.
constexpr QX_DIALOG_TEMPLATE kUserCodePage = QX_TEMPLATE(u"ﾕｰｻﾞｰｺｰﾄﾞ", 300, 250, kUserCode);
constexpr QX_DIALOG_TEMPLATE kAuthenticationPage =
    QX_TEMPLATE(u"応用設定", 300, 250, kAuthentication);
// Each check box kLineCheck + n sits on the same row as its edit kLineValue + n, with rows 17
// units apart, from y 10 to 61. The button row ends at 100 + 14 = 114 of 120 down and 175 + 65 =
// 240 of 250 across.
constexpr QX_DIALOG_TEMPLATE kLineTypeDialog_ = QX_TEMPLATE(u"線種の設定", 250, 120, kLineType);
// Registered twice in kDialogs, under kPenChangeDialog and kPenChangeDialogMono, so both IDs load
// this same layout. The button row ends at 95 + 14 = 109 of 115.
constexpr QX_DIALOG_TEMPLATE kPenChangeDialog_ = QX_TEMPLATE(u"ﾍﾟﾝ変更", 250, 115, kPenChange);

// The red, green and blue edits are kColorRed + 0, + 1 and + 2, so a channel index can be added to
// kColorRed. Two button rows at y 105 and 125 end at 139 of 145.
constexpr QX_DIALOG_TEMPLATE kScreenColorDialog_ =
    QX_TEMPLATE(u"画面色作成", 250, 145, kScreenColor);
// Three input rows and the button row ending at 70 + 14 = 84 of 90.
constexpr QX_DIALOG_TEMPLATE kLineAttributeDialog_ =
    QX_TEMPLATE(u"線属性の設定", 250, 90, kLineAttribute);
// QX_GROUPSTART on kPlaceLeft + 0 makes the three placement radio buttons one group. The margin
// edits are kMarginEdit + 0 to 3, two per row, in reading order. The buttons end at 105 + 14 = 119
// of 125.
constexpr QX_DIALOG_TEMPLATE kFreeSpaceDialog_ =
    QX_TEMPLATE(u"不定形ｻｲｽﾞ印字設定", 250, 125, kFreeSpace);
// Empty caption and only 24 units tall. The three buttons at y 4, 14 high, end at 18. Across they
// span x 70 to 230 of 280. Registered under kFileSaveTemplate.
constexpr QX_DIALOG_TEMPLATE kFileSaveDialog = QX_TEMPLATE(u"", 280, 24, kFileSave);

// Two radio groups, each begun by QX_GROUPSTART: kImageGrayPrinter with kImageGrayDriver, and
// kImageAllSystem with kImageAllDriver. Selecting in one pair leaves the other pair unchanged. The
// buttons end at 115 + 14 = 129 of 135.
constexpr QX_DIALOG_TEMPLATE kImageDataDialog_ =
    QX_TEMPLATE(u"ｲﾒｰｼﾞﾃﾞｰﾀの設定", 250, 135, kImageData);
// The tallest sub-dialog. The stamp group covers y 22 to 142 and the date group y 145 to 220. The
// button row ends at 225 + 14 = 239 of 245.
constexpr QX_DIALOG_TEMPLATE kStampDialog_ = QX_TEMPLATE(u"ｽﾀﾝﾌﾟ/日付", 250, 245, kStamp);
// The static note at y 25 is 220 wide, ending at 230 of 250 across. The buttons end at 60 + 14 =
// 74 of 80.
constexpr QX_DIALOG_TEMPLATE kPrintMethodDialog_ =
    QX_TEMPLATE(u"印刷方法の詳細", 250, 80, kPrintMethodDetail);
// Two edits and the button row ending at 50 + 14 = 64 of 70.
constexpr QX_DIALOG_TEMPLATE kAuthenticationDialog_ =
    QX_TEMPLATE(u"ﾕｰｻﾞｰ認証", 250, 70, kUserAuthentication);

// 280 wide, so that the third column's group (185 + 85 = 270) fits. 200 tall, so that the button
// row from QX_DIALOG_BUTTONS(180) ends at 194.
constexpr QX_DIALOG_TEMPLATE kOptionConfigDialog_ =
    QX_TEMPLATE(u"ｵﾌﾟｼｮﾝ構成", 280, 200, kOptionConfig);
// The list box covers y 10 to 110. The buttons from QX_DIALOG_BUTTONS(120) end at 134 of 140.
constexpr QX_DIALOG_TEMPLATE kCustomSizesDialog_ =
    QX_TEMPLATE(u"不定形ｻｲｽﾞ登録", 250, 140, kCustomSizes);
// Two edits with their range notes. QX_DIALOG_BUTTONS(55) ends at 69 of 75.
constexpr QX_DIALOG_TEMPLATE kCustomSizeDialog_ = QX_TEMPLATE(u"不定形ｻｲｽﾞ", 250, 75, kCustomSize);
// Only 180 wide because this item list stops at the help button, which ends at 120 + 50 = 170. It
// has no restore-defaults button, which at x 175 would need 240. The buttons end at 35 + 14 = 49
// of 55.
constexpr QX_DIALOG_TEMPLATE kUserCodeDialog_ = QX_TEMPLATE(u"ﾕｰｻﾞｰｺｰﾄﾞ", 180, 55, kUserCodeBox);
// The six statics repeat the IDs of kVersion, so code filling them by ID serves both. Each static
// is 200 wide, ending at 210 of 220. The OK button ends at 105 + 14 = 119 of 125.
constexpr QX_DIALOG_TEMPLATE kVersionDialog_ = QX_TEMPLATE(u"ﾊﾞｰｼﾞｮﾝ情報", 220, 125, kVersionBox);

// The resource type number for dialogs, stored in every kDialogs entry.
constexpr WORD kDialog = 5;  // RT_DIALOG
// Records the type, the ID, the template's address and sizeof t. sizeof t is the size of the
// QX_DIALOG_TEMPLATE object, so it is the same for every entry. The items stay in their own
// arrays. All templates are constexpr objects of static storage duration, so the stored addresses
// stay valid for the whole program.
#define QX_DIALOG(id, t) QX_RESOURCE { kDialog, id, &t, sizeof t }

// 30 entries, not in ID order. The numeric IDs shown are all distinct, but templates are shared.
// kVersionPage backs five IDs and kPenChangeDialog_ backs two, so editing one of those templates
// changes every entry that uses it.
const QX_RESOURCE kDialogs[] = {
    QX_DIALOG(kPenChangeDialog, kPenChangeDialog_),
    QX_DIALOG(kScreenColorDialog, kScreenColorDialog_),
    QX_DIALOG(kLineTypeDialog, kLineTypeDialog_),
    QX_DIALOG(kLineAttributeDialog, kLineAttributeDialog_),
    QX_DIALOG(kFreeSpaceDialog, kFreeSpaceDialog_),
    QX_DIALOG(kFileSaveTemplate, kFileSaveDialog),
    QX_DIALOG(kImageDataDialog, kImageDataDialog_),
    QX_DIALOG(kStampDialog, kStampDialog_),
    QX_DIALOG(kPrintMethodDialog, kPrintMethodDialog_),
    QX_DIALOG(kAuthenticationDialog, kAuthenticationDialog_),
    QX_DIALOG(kPenChangeDialogMono, kPenChangeDialog_),
    QX_DIALOG(960, kUserCodePage),
    QX_DIALOG(kOptionConfigDialog, kOptionConfigDialog_),
    QX_DIALOG(kCustomSizesDialog, kCustomSizesDialog_),
    QX_DIALOG(kCustomSizeDialog, kCustomSizeDialog_),
    QX_DIALOG(kUserCodeDialog, kUserCodeDialog_),
    QX_DIALOG(kVersionDialog, kVersionDialog_),
    QX_DIALOG(995, kVersionPage),
    QX_DIALOG(996, kVersionPage),
    QX_DIALOG(4001, kOlderBasicPage),
    QX_DIALOG(4002, kOlderExtendedPage),
    QX_DIALOG(4019, kPenPage),
    QX_DIALOG(4034, kEditPage),
    QX_DIALOG(4035, kQualityPage),
    QX_DIALOG(4036, kInitialPage),
    QX_DIALOG(4043, kAuthenticationPage),
    QX_DIALOG(4059, kVersionPage),
    QX_DIALOG(4063, kVersionPage),
    QX_DIALOG(4074, kVersionPage),
    QX_DIALOG(4077, kBasicPage),
};
// clang-format on

}  // namespace

// The span's size comes from the array, 30 entries. It refers to kDialogs directly and stays valid
// for the program's lifetime. Its element type is const, so callers cannot change the table.
std::span<const QX_RESOURCE> DialogResources() { return kDialogs; }

}  // namespace resources
