// The help texts of the controls of the property pages, the printer-sheet
// pages and the sub-dialogs.
#include "resources/help_strings.h"

#include <algorithm>
#include <vector>

#include "platform/ui/messagebox.h"
#include "resources/dialog_templates.h"

namespace resources {
namespace {

// Each dialog has its own block of numbers, with room for a few more controls.
// clang-format off
constexpr HelpText kHelpTexts[] = {
    // Every page and sub-dialog: 5000-5009.
    {kRestoreDefaults, 5000, u"この画面の設定を標準の値に戻します。"},
    {kSummaryGroup,    5001, u"この画面で設定している内容を一覧で表示します。"},
    {kSummaryBox,      5002, u"現在の設定内容を表示します（ここでは変更できません）。"},
    {kStatusLine,      5003, u"選択している項目の状態を表示します。"},
    {IDOK,             5004, u"設定を有効にしてﾀﾞｲｱﾛｸﾞを閉じます。"},
    {IDCANCEL,         5005, u"設定を変更せずにﾀﾞｲｱﾛｸﾞを閉じます。"},
    {kHelpButton,      5006, u"このﾀﾞｲｱﾛｸﾞのﾍﾙﾌﾟを表示します。"},

    // Basic page: 5010-5029.
    {1105, 5010, u"印刷する原稿（図面）のｻｲｽﾞを選択します。"},
    {1111, 5011, u"原稿を拡大・縮小して印刷するときの倍率を指定します。"},
    {2855, 5012, u"ﾁｪｯｸすると、図面ｻｲｽﾞとは別に用紙ｻｲｽﾞを指定できます。"},
    {1104, 5013, u"印刷する用紙のｻｲｽﾞを選択します。"},
    {1102, 5014, u"用紙を縦向きにして印刷します。"},
    {1103, 5015, u"用紙を横向きにして印刷します。"},
    {2688, 5016, u"ﾁｪｯｸすると、ｲﾒｰｼﾞを回転して印刷します。"},
    {1110, 5017, u"印刷する部数を1～99の範囲で指定します。"},
    {1112, 5018, u"用紙を給紙するﾄﾚｲを選択します。"},
    {2687, 5019, u"印刷する用紙の種類を選択します。"},
    {1004, 5020, u"印刷した用紙の排紙先を選択します。"},
    {1106, 5021, u"現在の設定をﾌｧｲﾙに保存したり、保存した設定を呼び出したりします。"},
    // Its settings-file dialog's own buttons.
    {kFileSaveButton,   5022, u"現在の設定を入力したﾌｧｲﾙ名で保存します。"},
    {kFileRecallButton, 5023, u"選択したﾌｧｲﾙに保存されている設定を呼び出します。"},
    {kFileDeleteButton, 5024, u"選択した設定ﾌｧｲﾙを削除します。"},

    // Edit page: 5030-5049.
    {1012, 5030, u"ﾌﾟﾘﾝﾀｰの標準の印字範囲で印刷します。"},
    {1013, 5031, u"用紙ｻｲｽﾞいっぱいの範囲で印刷します。"},
    {1118, 5032, u"印刷位置を横（X）方向に移動する量をmm単位で指定します。"},
    {1119, 5033, u"印刷位置を縦（Y）方向に移動する量をmm単位で指定します。"},
    {2859, 5034, u"ﾁｪｯｸすると、ｽﾀﾝﾌﾟや日付を重ねて印刷します。"},
    {2863, 5035, u"印刷するｽﾀﾝﾌﾟ/日付を選択します。"},
    {2860, 5036, u"新しいｽﾀﾝﾌﾟ/日付を作成します。"},
    {2861, 5037, u"選択しているｽﾀﾝﾌﾟ/日付の内容を変更します。"},
    {2862, 5038, u"選択しているｽﾀﾝﾌﾟ/日付を削除します。"},
    {2803, 5039, u"ﾁｪｯｸすると、原稿を用紙の中央に印刷します。"},
    {2804, 5040, u"ｾﾝﾀﾘﾝｸﾞの対象とする範囲を選択します。"},
    {1120, 5041, u"水平方向の縮尺を補正する割合を指定します。"},
    {1121, 5042, u"垂直方向の縮尺を補正する割合を指定します。"},
    {2909, 5043, u"不定形ｻｲｽﾞの用紙に印刷する位置と余白を設定します。"},
    {2787, 5044, u"ﾁｪｯｸすると、ﾌﾟﾘﾝﾀｰ本体のｽﾀﾝﾌﾟを印刷します。"},
    {1036, 5045, u"ﾁｪｯｸすると、左右を反転して印刷します。"},

    // Pen settings page: 5050-5059.
    {1122, 5050, u"ﾍﾟﾝごとの画面色、ﾍﾟﾝ幅、ﾍﾟﾝ濃度を一覧で表示します。"},
    {1123, 5051, u"一覧で選択しているﾍﾟﾝの設定を変更します。"},
    {2625, 5052, u"ﾍﾟﾝに割り当てる画面色を新しく作成します。"},
    {1126, 5053, u"すべてのﾍﾟﾝの濃度を100%（黒）にします。"},
    {1127, 5054, u"すべてのﾍﾟﾝの濃度を指定なし（ﾊｰﾌﾄｰﾝ）にします。"},

    // Print quality page: 5060-5079.
    {1113, 5060, u"文字の印刷に使うﾌｫﾝﾄを選択します。"},
    {2599, 5061, u"ﾁｪｯｸすると、文字をすべて黒で印刷します。"},
    {2916, 5062, u"ﾁｪｯｸすると、文字の印刷位置を補正します。"},
    {2915, 5063, u"ﾁｪｯｸすると、太字の文字を強調して印刷します。"},
    {1109, 5064, u"印刷する解像度を選択します。"},
    {1125, 5065, u"線の終端と接合部の処理を設定します。"},
    {2601, 5066, u"点線や破線などのﾊﾟﾀｰﾝの長さを設定します。"},
    {2796, 5067, u"ｲﾒｰｼﾞﾃﾞｰﾀの印刷方法を設定します。"},

    // Initial settings page: 5080-5099.
    {2748, 5080, u"印刷するｼﾞｮﾌﾞに付けるﾕｰｻﾞｰIDを半角英数字8文字以内で入力します。"},
    {2788, 5081, u"ﾌﾟﾘﾝﾀｰで使うﾕｰｻﾞｰｺｰﾄﾞを設定します。"},
    {1115, 5082, u"印刷後にﾌﾟﾘﾝﾀｰが切り替えるｴﾐｭﾚｰｼｮﾝを選択します。"},
    {2812, 5083, u"ﾁｪｯｸすると、手差しﾄﾚｲを選んだときに用紙ｻｲｽﾞを変更して印刷します。"},
    {2801, 5084, u"ﾁｪｯｸすると、用紙を横長に置いて印刷します。"},
    {2806, 5085, u"ﾁｪｯｸすると、印刷ﾃﾞｰﾀをEMF形式でｽﾌﾟｰﾙします。"},
    {2852, 5086, u"よく使う不定形ｻｲｽﾞに名前を付けて登録します。"},
    {2573, 5087, u"ﾌﾟﾘﾝﾀｰに装着されているｵﾌﾟｼｮﾝを設定します。"},
    {1023, 5088, u"ﾄﾞﾗｲﾊﾞのﾊﾞｰｼﾞｮﾝ情報を表示します。"},

    // Version page of the printer sheet: 5100-5109.
    {1100, 5100, u"ﾄﾞﾗｲﾊﾞの名前を表示します。"},
    {2777, 5101, u"ﾄﾞﾗｲﾊﾞのﾊﾞｰｼﾞｮﾝを表示します。"},
    {2744, 5102, u"設定されているﾕｰｻﾞｰｺｰﾄﾞを表示します。"},
    {2966, 5103, u"ﾌﾟﾘﾝﾀｰ本体の機種名を表示します。"},
    {2776, 5104, u"ﾌﾟﾘﾝﾀｰ本体のｼｽﾃﾑﾊﾞｰｼﾞｮﾝを表示します。"},
    {2775, 5105, u"ﾌﾟﾘﾝﾀｰ本体のKX-GL/2ﾊﾞｰｼﾞｮﾝを表示します。"},

    // User-code page of the printer sheet: 5110-5119.
    {kUserCodeEdit, 5110, u"このﾌﾟﾘﾝﾀｰで使うﾕｰｻﾞｰｺｰﾄﾞを入力します。"},

    // Line-type sub-dialog: 5120-5129.
    {kLineCheck + 0, 5120, u"ﾁｪｯｸすると、点線のﾊﾟﾀｰﾝの長さを指定します。"},
    {kLineCheck + 1, 5121, u"ﾁｪｯｸすると、破線のﾊﾟﾀｰﾝの長さを指定します。"},
    {kLineCheck + 2, 5122, u"ﾁｪｯｸすると、一点鎖線のﾊﾟﾀｰﾝの長さを指定します。"},
    {kLineCheck + 3, 5123, u"ﾁｪｯｸすると、二点鎖線のﾊﾟﾀｰﾝの長さを指定します。"},
    {kLineValue + 0, 5124, u"点線のﾊﾟﾀｰﾝの長さを1～100mmの範囲で指定します。"},
    {kLineValue + 1, 5125, u"破線のﾊﾟﾀｰﾝの長さを1～100mmの範囲で指定します。"},
    {kLineValue + 2, 5126, u"一点鎖線のﾊﾟﾀｰﾝの長さを1～100mmの範囲で指定します。"},
    {kLineValue + 3, 5127, u"二点鎖線のﾊﾟﾀｰﾝの長さを1～100mmの範囲で指定します。"},
    {kLineChange,    5128, u"ﾁｪｯｸすると、線の端点に合わせてﾊﾟﾀｰﾝを補正します。"},

    // Pen-change sub-dialog: 5130-5139.
    {kPenColorCombo,   5130, u"ﾍﾟﾝに割り当てる画面色を選択します。"},
    {kPenWidthCheck,   5131, u"ﾁｪｯｸすると、ﾍﾟﾝ幅を指定します。"},
    {kPenWidthEdit,    5132, u"ﾍﾟﾝ幅を0.00～100.00mmの範囲で指定します。"},
    {kPenDensityCheck, 5133, u"ﾁｪｯｸすると、ﾍﾟﾝ濃度を指定します。"},
    {kPenDensityCombo, 5134, u"ﾍﾟﾝ濃度を選択します。"},

    // Screen-colour sub-dialog: 5140-5149.
    {kColorList,    5140, u"作成した画面色を一覧で表示します。"},
    {kColorName,    5141, u"画面色の名前を全角4文字あるいは半角8文字以内で入力します。"},
    {kColorRed + 0, 5142, u"画面色の赤の値を0～255の範囲で指定します。"},
    {kColorRed + 1, 5143, u"画面色の緑の値を0～255の範囲で指定します。"},
    {kColorRed + 2, 5144, u"画面色の青の値を0～255の範囲で指定します。"},
    {kColorAdd,     5145, u"入力した画面色を追加します。"},
    {kColorChange,  5146, u"選択している画面色を入力した内容に変更します。"},
    {kColorDelete,  5147, u"選択している画面色を削除します。"},
    {kColorChoose,  5148, u"色の設定ﾀﾞｲｱﾛｸﾞから色を選択します。"},

    // Line-attribute sub-dialog: 5150-5159.
    {kPenAttribute, 5150, u"ﾁｪｯｸすると、線の終端と接合部の処理を設定します。"},
    {kPenTerm,      5151, u"線の終端の処理方法を選択します。"},
    {kPenConn,      5152, u"線と線の接合部の処理方法を選択します。"},

    // Custom-size print settings sub-dialog: 5160-5169.
    {kPlaceLeft + 0,  5160, u"不定形ｻｲｽﾞの用紙の左に寄せて印刷します。"},
    {kPlaceLeft + 1,  5161, u"不定形ｻｲｽﾞの用紙の中央に印刷します。"},
    {kPlaceLeft + 2,  5162, u"不定形ｻｲｽﾞの用紙の右に寄せて印刷します。"},
    {kMarginEdit + 0, 5163, u"上端の余白を0～200mmの範囲で指定します。"},
    {kMarginEdit + 1, 5164, u"左端の余白を0～200mmの範囲で指定します。"},
    {kMarginEdit + 2, 5165, u"右端の余白を0～200mmの範囲で指定します。"},
    {kMarginEdit + 3, 5166, u"下端の余白を0～200mmの範囲で指定します。"},

    // 5170-5199: free for more controls of the dialogs above.

    // The later sub-dialogs' controls (ids 3500-3899) take 5200-5269.
    // Image-data sub-dialog: 5200-5209.
    {kImageShrink,      5200, u"ｲﾒｰｼﾞﾃﾞｰﾀをそのまま印刷するか、縮小して印刷するかを選択します。"},
    {kImageGrayPrinter, 5201, u"ｲﾒｰｼﾞﾃﾞｰﾀのｸﾞﾚｰ処理をﾌﾟﾘﾝﾀｰで行います。"},
    {kImageGrayDriver,  5202, u"ｲﾒｰｼﾞﾃﾞｰﾀのｸﾞﾚｰ処理をﾄﾞﾗｲﾊﾞｰで行います。"},
    {kImageAll,         5203, u"ﾁｪｯｸすると、文字や線も含めてすべてをｲﾒｰｼﾞﾃﾞｰﾀに変換して印刷します。"},
    {kImageAllSystem,   5204, u"ｲﾒｰｼﾞﾃﾞｰﾀに変換するときのｸﾞﾚｰ処理をOSで行います。"},
    {kImageAllDriver,   5205, u"ｲﾒｰｼﾞﾃﾞｰﾀに変換するときのｸﾞﾚｰ処理をﾄﾞﾗｲﾊﾞｰで行います。"},
    {kImageRed,         5206, u"ﾁｪｯｸすると、ｲﾒｰｼﾞﾃﾞｰﾀを赤で印刷します。"},

    // Stamp/date sub-dialog: 5210-5229.
    {kStampName,         5210, u"ｽﾀﾝﾌﾟ/日付の名前を32文字以内で入力します。"},
    {kStampTextOn,       5211, u"ﾁｪｯｸすると、文字列のｽﾀﾝﾌﾟを印刷します。"},
    {kStampText,         5212, u"ｽﾀﾝﾌﾟとして印刷する文字列を32文字以内で入力します。"},
    {kStampTextPosition, 5213, u"ｽﾀﾝﾌﾟを印刷する位置を選択します。"},
    {kStampFrame,        5214, u"ｽﾀﾝﾌﾟの文字列を囲む枠を選択します。"},
    {kStampTextFont,     5215, u"ｽﾀﾝﾌﾟの文字列を印刷するﾌｫﾝﾄを選択します。"},
    {kStampTextSize,     5216, u"ｽﾀﾝﾌﾟの文字の大きさを6～999ﾎﾟｲﾝﾄの範囲で指定します。"},
    {kStampAngle,        5217, u"ｽﾀﾝﾌﾟを回転する角度を0～359度の範囲で指定します。"},
    {kStampDensity,      5218, u"ｽﾀﾝﾌﾟの濃度を0～100%の範囲で指定します。"},
    {kStampOpaque,       5219, u"ﾁｪｯｸすると、ｽﾀﾝﾌﾟを不透明にして印刷します。"},
    {kStampTextRed,      5220, u"ﾁｪｯｸすると、ｽﾀﾝﾌﾟを赤で印刷します。"},
    {kStampTextColour,   5221, u"ｽﾀﾝﾌﾟの文字列の色を選択します。"},
    {kStampDateOn,       5222, u"ﾁｪｯｸすると、日付と時刻を印刷します。"},
    {kStampDatePosition, 5223, u"日付と時刻を印刷する位置を選択します。"},
    {kStampDateLayout,   5224, u"日付と時刻の書式を選択します。"},
    {kStampDateFont,     5225, u"日付と時刻を印刷するﾌｫﾝﾄを選択します。"},
    {kStampDateSize,     5226, u"日付と時刻の文字の大きさを6～100ﾎﾟｲﾝﾄの範囲で指定します。"},
    {kStampDateRed,      5227, u"ﾁｪｯｸすると、日付と時刻を赤で印刷します。"},
    {kStampDateColour,   5228, u"日付と時刻の文字の色を選択します。"},

    // Print-method details sub-dialog: 5230-5234.
    {kJobMergeName,   5230, u"Quillboxに保存するﾌｧｲﾙの名前を半角64文字以内で入力します。"},
    {kJobMergeReturn, 5231, u"ﾁｪｯｸすると、Quillboxに保存したあと通常印刷に戻します。"},

    // User-authentication sub-dialog: 5235-5239.
    {kAuthUser,     5235, u"ﾌﾟﾘﾝﾀｰにﾛｸﾞｲﾝするﾕｰｻﾞｰ名を入力します。"},
    {kAuthPassword, 5236, u"ﾌﾟﾘﾝﾀｰにﾛｸﾞｲﾝするﾊﾟｽﾜｰﾄﾞを入力します。"},

    // The Basic page's print method and user authentication: 5240-5249.
    {kPrintMethod,          5240, u"通常印刷するか、Quillboxに保存するかを選択します。"},
    {kPrintMethodDetails,   5241, u"Quillboxに保存するﾌｧｲﾙ名と保存後の動作を設定します。"},
    {kAuthenticationButton, 5242, u"ﾕｰｻﾞｰ認証に使うﾛｸﾞｲﾝﾕｰｻﾞｰ名とﾊﾟｽﾜｰﾄﾞを設定します。"},

    // 5250-5269: free for more controls of ids 3500-3899.

    // The later sub-dialogs' controls (ids 3900-4299) take 5270-5342.
    // Option-configuration sub-dialog: 5270-5309; every box of a column says
    // the same of the option or tray whose name it shows.
#define QX_CONFIG_HELP(id, string, what) \
    {static_cast<WORD>(id), string, u"ﾁｪｯｸすると、この" what u"を装着済みとして設定します。"}
#define QX_CONFIG_HELP_COLUMN(first, string, what)                                         \
    QX_CONFIG_HELP(first + 0, string + 0, what), QX_CONFIG_HELP(first + 1, string + 1, what), \
    QX_CONFIG_HELP(first + 2, string + 2, what), QX_CONFIG_HELP(first + 3, string + 3, what), \
    QX_CONFIG_HELP(first + 4, string + 4, what), QX_CONFIG_HELP(first + 5, string + 5, what), \
    QX_CONFIG_HELP(first + 6, string + 6, what), QX_CONFIG_HELP(first + 7, string + 7, what), \
    QX_CONFIG_HELP(first + 8, string + 8, what), QX_CONFIG_HELP(first + 9, string + 9, what)
    QX_CONFIG_HELP_COLUMN(kOptionCheck, 5270, u"ｵﾌﾟｼｮﾝ"),
    QX_CONFIG_HELP_COLUMN(kInTrayCheck, 5280, u"給紙ﾄﾚｲ"),
    QX_CONFIG_HELP_COLUMN(kOutTrayCheck, 5290, u"排紙ﾄﾚｲ"),
#undef QX_CONFIG_HELP_COLUMN
#undef QX_CONFIG_HELP
    {kMonoRadio,  5300, u"ﾌﾟﾘﾝﾀｰをﾓﾉｸﾛ機として設定します。"},
    {kColorRadio, 5301, u"ﾌﾟﾘﾝﾀｰをｶﾗｰ機として設定します。"},
    {kAskDevice,  5302, u"装着されているｵﾌﾟｼｮﾝやﾄﾚｲの情報をﾌﾟﾘﾝﾀｰから取得します。"},

    // Custom-size registration sub-dialog: 5310-5319.
    {kSizeList,   5310, u"登録した不定形ｻｲｽﾞを一覧で表示します。"},
    {kSizeName,   5311, u"不定形ｻｲｽﾞの名前を32文字以内で入力します。"},
    {kSizeLength, 5312, u"不定形ｻｲｽﾞの長さを148～6000mmの範囲で指定します。"},
    {kSizeWidth,  5313, u"不定形ｻｲｽﾞの幅を105～6000mmの範囲で指定します。"},
    {kSizeAdd,    5314, u"入力した不定形ｻｲｽﾞを追加します（10件まで登録できます）。"},
    {kSizeChange, 5315, u"選択している不定形ｻｲｽﾞを入力した内容に変更します。"},
    {kSizeDelete, 5316, u"選択している不定形ｻｲｽﾞを削除します。"},

    // Custom-size entry sub-dialog: 5320-5324.
    {kFreeLength, 5320, u"用紙の長さを148～6000mmの範囲で指定します。"},
    {kFreeWidth,  5321, u"用紙の幅を105～6000mmの範囲で指定します。"},

    // User-code sub-dialog: 5325-5329 (the version sub-dialog shows the
    // version page's items).
    {kUserCodeText, 5325, u"このﾌﾟﾘﾝﾀｰで使うﾕｰｻﾞｰｺｰﾄﾞを入力します（OKで保存します）。"},

    // 5330-5342 and 5429-5448: free for more controls of ids 3900-4299.
};
// clang-format on

}  // namespace

// Hands out the table itself, in the order written, grouped by dialog; the span points into a
// static constexpr array, so it stays valid for the whole run and nothing is copied. Each entry
// ties a control id to a help-string number and its text, and HelpStringOf searches this same
// table by control id.
std::span<const HelpText> HelpTexts() { return kHelpTexts; }

// Gives the help texts keyed by string number alone, in ascending order, the form a lookup by
// string id wants; the control id of each entry is dropped. The vector is built on the first call
// only: a function-local static is initialised once, and C++ makes that first initialisation
// thread-safe, so every later call returns a view of the same storage.
std::span<const QX_STRING> HelpStrings() {
  // The immediately invoked lambda finishes the whole build, copy then sort, before the static
  // holds it, so no caller can see a half-filled or unsorted vector.
  static const std::vector<QX_STRING> strings = [] {
    // A local vector is needed because the constexpr table itself cannot be reordered.
    std::vector<QX_STRING> all;
    // Copies entries in table order: the string number becomes the id and the text pointer is kept
    // as is, pointing at a string literal that lives for the whole program. Entries made by the
    // column macros come through like any other; for example, the column started at kOptionCheck
    // with 5270 gives control kOptionCheck + 3 the string 5273 and the text naming ｵﾌﾟｼｮﾝ.
    for (const HelpText& h : kHelpTexts) all.push_back({h.string, h.text});
    // The sort makes ascending order a property of this function rather than of how the table
    // above is written, so an entry added out of place, or a block placed before a lower-numbered
    // one, still comes out in number order. std::sort is not stable, so entries sharing an id
    // would come out in no fixed order relative to each other.
    std::sort(all.begin(), all.end(),
              [](const QX_STRING& a, const QX_STRING& b) { return a.id < b.id; });
    // Returning the local vector moves it, or elides the move, into the static, so its elements
    // are not copied a second time.
    return all;
  }();
  // The span views the static vector, which nothing changes after construction, so its data
  // pointer and size stay fixed and every call returns the same view.
  return strings;
}

// Finds the help-string number of a dialog control by scanning the table from the top and
// returning the first entry whose control matches; if two entries shared a control id, the earlier
// one would win. The scan is linear in the table's length, which is small enough that no index is
// kept. A control with no entry gives 0, which no entry of the table uses as a string number,
// since all of them are 5000 or more.
UINT HelpStringOf(int control) {
  for (const HelpText& h : kHelpTexts) {
    // Returning on the first match means the later sub-dialog blocks are only reached for controls
    // not found earlier.
    if (h.control == control) return h.string;
  }
  // 0 marks a control without help text; a caller can test for it before looking the number up
  // among HelpStrings.
  return 0;
}

}  // namespace resources
