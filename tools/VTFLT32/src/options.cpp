// The option dialogs of the filters: one small child dialog per group of
// filters, shown inside the current page of the sheet where the page keeps
// its options group (control 501).
//
// A dialog has no OK or Cancel: every change of a control is written at
// once into the state's current parameters (or its local-equalisation
// values) and the preview is rendered again, so the next Apply, the preview
// and the stored settings all see it.  When a dialog comes up it first makes
// the record agree with what it can show (a size it has no button for, a
// shape it does not offer, a number outside its field's range): what the
// dialog shows is what Apply uses.
//
// Each dialog is described by one Layout: its template, its numeric fields
// (each a getter and a setter on the state), one group of radio buttons and
// its check boxes.  One procedure serves them all.
#include "flt.h"

#include "ksedit.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace flt {
namespace {
// Chooses an option dialog for a filter id, creates it inside the current page and keeps it and
// the tool state in agreement. ShowFilterOptions maps the filter to a template and finds its
// Layout; creation then runs initDialog, which coerces the record and fills the controls. Later
// each WM_COMMAND goes through command(), which writes one value by the layout's setter, and a
// change renders the preview. The dialog carries the state pointer in its user data and the Layout
// in a window property, while the state holds the dialog, its page and its template id. The state
// must therefore outlive the dialog, and its template id must be set before the dialog is created.
INT_PTR guarded(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
} // namespace
} // namespace flt

// The exported procedures of the option dialogs, by the names the program
// knows them by: each is the one procedure of this file, guarded.
#define FLT_OPTION_DIALOG(Name)                                                                                        \
    VT_EXPORT INT_PTR CALLBACK Name(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)                           \
    {                                                                                                                  \
        return flt::guarded(dialog, message, wParam, lParam);                                                          \
    }

// Defined ahead of layouts(), which stores their addresses. Layouts with no procedure of their own
// run through dlgFOptionsOther instead.
FLT_OPTION_DIALOG(dlgFOptMorpho)
FLT_OPTION_DIALOG(dlgFOptConvo)
FLT_OPTION_DIALOG(dlgFOptThin)
FLT_OPTION_DIALOG(dlgFOptWatershed)
FLT_OPTION_DIALOG(dlgFOptFlatten)
FLT_OPTION_DIALOG(dlgFOptMorphoUser)
FLT_OPTION_DIALOG(dlgFOptRank)

namespace flt {

namespace {

// ---- Ids -------------------------------------------------------------------------------------

enum TemplateId : int {
    // These ids tie three places together: optionTemplateOf answers one, the template carries it,
    // and findLayout searches for it. A new dialog needs an entry in all three.
    kTmplMorpho = 200,
    kTmplConvo = 300,
    kTmplDespeckle = 303,
    kTmplHiGauss = 1115,
    kTmplThin = 500,
    kTmplWatershed = 601,
    kTmplFlatten = 600,
    kTmplMorphoUser = 615,
    kTmplVariance = 616,
    kTmplRank = 1062,
    kTmplLocHistEq = 1116,
    kTmplDistance = 1117,
    kTmplReduce = 1118,
    kTmplGauss = 1119,
    kTmplBranchEnd = 1120,
};

// Ids need to be unique only within one dialog, since command() searches just that dialog's
// layout.
enum ControlId : int {
    kPasses = 208,
    kStrength = 301,
    kThreshold = 502,
    kDarkBackground = 603,
    kBrightBackground = 604,
    kObjectWidth = 606,
    kShape2x2 = 800,
    kShape3x1 = 801,
    kShape1x3 = 802,
    kShape3x3 = 803,
    kShape5x5 = 804,
    kShape7x7 = 805,
    kShape11x11 = 807,
    // The sizes reuse the numbers of the shape buttons (803 is both the 3x3 cross and size 3). No
    // template holds both kinds, and the layout decides which field a click sets.
    kSize3 = 803,
    kSize5 = 804,
    kSize7 = 805,
    kSize9 = 806,
    // Watershed's threshold has an id of its own but edits the same threshold field as kThreshold.
    kWatershedThreshold = 1007,
    kStopAfter = 1077,
    kWindow = 1120,
    kStep = 1121,
    kDeviation = 1122,
    kGaussSize = 1124,
    kStopCount = 1129,
    kRankPercent = 1130,
    kOrthogonal = 1215,
    kDiagonal = 1216,
    kEuclidean = 1217,
    kEndPoints = 1302,
    kSkeleton = 1303,
    kBranch3 = 1304,
    kBranch4 = 1305,
    kUserClose = 1310,
    kUserErode = 1311,
    kUserDilate = 1312,
    kUserOpen = 1313,
    // The ids run on from here, so a method's button is kMethodFirst + method - 1: method 4 is
    // 1323.
    kMethodFirst = 1320, // 1320-1325: methods 1-6
    kReduceOrthogonal = 1330,
    kReduceDiagonal = 1331,
    kReduceEuclidean = 1332,
};

// Serves both as the field's minimum and as the lower bound in ResetObjectWidthMax, so the
// computed maximum never falls below the minimum.
constexpr int kObjectWidthLow = 7;
constexpr int kObjectWidthHigh = 65535;

// ---- Templates ---------------------------------------------------------------------------------

// A borderless child of the page; shown once it has moved to its place.
constexpr DWORD kChild = WS_CHILD | DS_CONTROL | DS_SETFONT;
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
// WS_GROUP starts a radio group, which runs to the next control with that style. Only the first
// button of a set may have it, or a click would not clear the others.
constexpr DWORD kFirstRadio = kRadio | WS_GROUP;
// Check boxes and numeric fields carry WS_GROUP too, which ends a radio group placed before them.
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | WS_GROUP;
constexpr DWORD kNumber = WS_VISIBLE | WS_TABSTOP | WS_GROUP | KSES_CAPTION(5);
// For a field that takes fractions, such as the deviation with its step of 0.1.
constexpr DWORD kRealNumber = kNumber | KSES_REAL;
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;

// Every dialog fits in the pages' options group (140 x 148 dialog units)
// with the pixel it grows by; the frame of its options comes last, so that
// it lies under the controls it holds.
constexpr int kWidth = 138;

const char kOptionsTitle[] = "ｵﾌﾟｼｮﾝ";
const char kPassesText[] = "繰り返し回数";
const char kStrengthText[] = "強度";
const char kThresholdText[] = "しきい値";

// The frame's height is repeated in the childTemplate call for the same items: 84 here and 84 for
// kMorphoTemplate. A row added below the passes field, which ends at 66 + 14 = 80, needs both
// raised.
const VtDlgItem kMorphoItems[] = {
    {kShape2x2, "BUTTON", "2x2 正方形", kFirstRadio, 0, 8, 14, 60, 10},
    {kShape3x1, "BUTTON", "3x1 横", kRadio, 0, 8, 26, 60, 10},
    {kShape1x3, "BUTTON", "1x3 縦", kRadio, 0, 8, 38, 60, 10},
    {kShape3x3, "BUTTON", "3x3 十字", kRadio, 0, 8, 50, 60, 10},
    {kShape5x5, "BUTTON", "5x5 八角形", kRadio, 0, 70, 14, 64, 10},
    {kShape7x7, "BUTTON", "7x7 八角形", kRadio, 0, 70, 26, 64, 10},
    {kShape11x11, "BUTTON", "11x11 八角形", kRadio, 0, 70, 38, 64, 10},
    {kPasses, KSEDIT_CLASS, kPassesText, kNumber, 0, 8, 66, 122, 14},
    {-1, "BUTTON", "構造要素", kGroup, 0, 0, 0, kWidth, 84},
};

// Size buttons, passes and strength (300 and 303 hold 3, 5 and 7; 1115
// holds 7 and 9).
const VtDlgItem kConvoItems[] = {
    {kSize3, "BUTTON", "3x3", kFirstRadio, 0, 8, 14, 38, 10},
    {kSize5, "BUTTON", "5x5", kRadio, 0, 50, 14, 38, 10},
    {kSize7, "BUTTON", "7x7", kRadio, 0, 92, 14, 38, 10},
    {kPasses, KSEDIT_CLASS, kPassesText, kNumber, 0, 8, 30, 122, 14},
    {kStrength, KSEDIT_CLASS, kStrengthText, kNumber, 0, 8, 48, 122, 14},
    {-1, "BUTTON", kOptionsTitle, kGroup, 0, 0, 0, kWidth, 68},
};
// The 7x7 button comes first here and so has to open the radio group, a part that 3x3 plays in
// kConvoItems.
const VtDlgItem kHiGaussItems[] = {
    {kSize7, "BUTTON", "7x7", kFirstRadio, 0, 8, 14, 38, 10},
    {kSize9, "BUTTON", "9x9", kRadio, 0, 50, 14, 38, 10},
    {kPasses, KSEDIT_CLASS, kPassesText, kNumber, 0, 8, 30, 122, 14},
    {kStrength, KSEDIT_CLASS, kStrengthText, kNumber, 0, 8, 48, 122, 14},
    {-1, "BUTTON", kOptionsTitle, kGroup, 0, 0, 0, kWidth, 68},
};

// The page of Thin and of Watershed: the threshold, and whether and after
// how many steps (thinnings, erosions) the filter stops.
constexpr std::array<VtDlgItem, 4> stopItems(int threshold, const char* stopText, const char* countText)
{
    // The threshold id is a parameter because the two pages use different ones; the stop controls
    // keep the same ids on both. The last field ends at 48 + 14 = 62, inside the frame of 68.
    return {{
        {threshold, KSEDIT_CLASS, kThresholdText, kNumber, 0, 8, 14, 122, 14},
        {kStopAfter, "BUTTON", stopText, kCheck, 0, 8, 34, 122, 10},
        {kStopCount, KSEDIT_CLASS, countText, kNumber, 0, 8, 48, 122, 14},
        {-1, "BUTTON", kOptionsTitle, kGroup, 0, 0, 0, kWidth, 68},
    }};
}
// Held in a named object, since the template keeps a pointer to the items and a temporary array
// would leave it dangling.
constexpr std::array<VtDlgItem, 4> kThinItems = stopItems(kThreshold, "指定回数で停止", "停止する回数");
constexpr std::array<VtDlgItem, 4> kWatershedItems
    = stopItems(kWatershedThreshold, "指定回数の収縮で分離を停止", "収縮回数");

// The dark background button stands for 1 in the record and the bright one for 0, as set in this
// dialog's layout.
const VtDlgItem kFlattenItems[] = {
    {kDarkBackground, "BUTTON", "暗い背景 (明るいｵﾌﾞｼﾞｪｸﾄ)", kFirstRadio, 0, 8, 14, 122, 10},
    {kBrightBackground, "BUTTON", "明るい背景 (暗いｵﾌﾞｼﾞｪｸﾄ)", kRadio, 0, 8, 26, 122, 10},
    {kObjectWidth, KSEDIT_CLASS, "ｵﾌﾞｼﾞｪｸﾄの幅", kNumber, 0, 8, 42, 122, 14},
    {-1, "BUTTON", "背景", kGroup, 0, 0, 0, kWidth, 62},
};

// These buttons edit the shape field, which for this filter holds the operation instead of a
// structuring element.
const VtDlgItem kMorphoUserItems[] = {
    {kUserErode, "BUTTON", "収縮", kFirstRadio, 0, 8, 14, 60, 10},
    {kUserDilate, "BUTTON", "膨張", kRadio, 0, 8, 26, 60, 10},
    {kUserOpen, "BUTTON", "ｵｰﾌﾟﾆﾝｸﾞ", kRadio, 0, 72, 14, 62, 10},
    {kUserClose, "BUTTON", "ｸﾛｰｼﾞﾝｸﾞ", kRadio, 0, 72, 26, 62, 10},
    {kPasses, KSEDIT_CLASS, kPassesText, kNumber, 0, 8, 42, 122, 14},
    {-1, "BUTTON", "処理", kGroup, 0, 0, 0, kWidth, 62},
};

const VtDlgItem kVarianceItems[] = {
    {kSize3, "BUTTON", "3x3", kFirstRadio, 0, 8, 14, 38, 10},
    {kSize5, "BUTTON", "5x5", kRadio, 0, 50, 14, 38, 10},
    {kSize7, "BUTTON", "7x7", kRadio, 0, 92, 14, 38, 10},
    {-1, "BUTTON", "ｻｲｽﾞ", kGroup, 0, 0, 0, kWidth, 30},
};

// Four size buttons fit by being 30 units wide at steps of 32: the last one ends at 104 + 30 =
// 134, within the width of 138.
const VtDlgItem kRankItems[] = {
    {kSize3, "BUTTON", "3x3", kFirstRadio, 0, 8, 14, 30, 10},
    {kSize5, "BUTTON", "5x5", kRadio, 0, 40, 14, 30, 10},
    {kSize7, "BUTTON", "7x7", kRadio, 0, 72, 14, 30, 10},
    {kSize9, "BUTTON", "9x9", kRadio, 0, 104, 14, 30, 10},
    {kPasses, KSEDIT_CLASS, kPassesText, kNumber, 0, 8, 30, 122, 14},
    {kThreshold, KSEDIT_CLASS, "しきい値 (%)", kNumber, 0, 8, 48, 122, 14},
    {kRankPercent, KSEDIT_CLASS, "ﾗﾝｸ (%)", kNumber, 0, 8, 66, 122, 14},
    {-1, "BUTTON", kOptionsTitle, kGroup, 0, 0, 0, kWidth, 86},
};

// The methods as the filter library performs them: 1 equalisation, 2 the
// same limited to a multiple of the mean bin height, 3 a stretch of the
// mean +- that many deviations, 4 to 6 the same averaged with the original.
const VtDlgItem kLocHistEqItems[] = {
    {kMethodFirst, "BUTTON", "均等化", kFirstRadio, 0, 8, 14, 122, 10},
    {kMethodFirst + 1, "BUTTON", "ｺﾝﾄﾗｽﾄ制限付き均等化", kRadio, 0, 8, 25, 122, 10},
    {kMethodFirst + 2, "BUTTON", "平均±偏差を全域に伸張", kRadio, 0, 8, 36, 122, 10},
    {kMethodFirst + 3, "BUTTON", "均等化と原画の平均", kRadio, 0, 8, 47, 122, 10},
    {kMethodFirst + 4, "BUTTON", "制限付き均等化と原画の平均", kRadio, 0, 8, 58, 122, 10},
    {kMethodFirst + 5, "BUTTON", "伸張と原画の平均", kRadio, 0, 8, 69, 122, 10},
    {kWindow, KSEDIT_CLASS, "ｳｨﾝﾄﾞｳ", kNumber, 0, 8, 84, 122, 14},
    {kStep, KSEDIT_CLASS, "ｽﾃｯﾌﾟ", kNumber, 0, 8, 100, 122, 14},
    {kDeviation, KSEDIT_CLASS, "偏差/制限の係数", kRealNumber, 0, 8, 116, 122, 14},
    {-1, "BUTTON", "方法", kGroup, 0, 0, 0, kWidth, 136},
};

// The distance page of Distance and of Reduce: the kind of distance (the
// filters' own button ids) and the threshold.
constexpr std::array<VtDlgItem, 5> distanceItems(int orthogonal, int diagonal, int euclidean)
{
    // The ids are passed in because both pages offer the same three kinds but store different
    // values: orthogonal is 0 for Distance and 2 for Reduce.
    return {{
        {orthogonal, "BUTTON", "直交", kFirstRadio, 0, 8, 14, 38, 10},
        {diagonal, "BUTTON", "斜め", kRadio, 0, 48, 14, 38, 10},
        {euclidean, "BUTTON", "ﾕｰｸﾘｯﾄﾞ", kRadio, 0, 88, 14, 46, 10},
        {kThreshold, KSEDIT_CLASS, kThresholdText, kNumber, 0, 8, 30, 122, 14},
        {-1, "BUTTON", "距離", kGroup, 0, 0, 0, kWidth, 50},
    }};
}
constexpr std::array<VtDlgItem, 5> kDistanceItems = distanceItems(kOrthogonal, kDiagonal, kEuclidean);
constexpr std::array<VtDlgItem, 5> kReduceItems = distanceItems(kReduceOrthogonal, kReduceDiagonal, kReduceEuclidean);

// The size is a free number here rather than a row of buttons, and it sets sizeX alone.
const VtDlgItem kGaussItems[] = {
    {kGaussSize, KSEDIT_CLASS, "ｻｲｽﾞ", kNumber, 0, 8, 14, 122, 14},
    {kPasses, KSEDIT_CLASS, kPassesText, kNumber, 0, 8, 32, 122, 14},
    {kStrength, KSEDIT_CLASS, kStrengthText, kNumber, 0, 8, 50, 122, 14},
    {-1, "BUTTON", kOptionsTitle, kGroup, 0, 0, 0, kWidth, 70},
};

// The four boxes are independent bits of one field, so any combination of points can be chosen.
const VtDlgItem kBranchEndItems[] = {
    {kThreshold, KSEDIT_CLASS, kThresholdText, kNumber, 0, 8, 14, 122, 14},
    {kEndPoints, "BUTTON", "端点", kCheck, 0, 8, 32, 62, 10},
    {kSkeleton, "BUTTON", "骨格", kCheck, 0, 72, 32, 62, 10},
    {kBranch3, "BUTTON", "3方向分岐点", kCheck, 0, 8, 44, 62, 10},
    {kBranch4, "BUTTON", "4方向分岐点", kCheck, 0, 72, 44, 62, 10},
    {-1, "BUTTON", "検出する点", kGroup, 0, 0, 0, kWidth, 60},
};

constexpr VtDlgTemplate childTemplate(int id, const VtDlgItem* items, size_t count, int height)
{
    // Only the pointer to the items is kept, so the items must live as long as the template; all
    // of them are at namespace scope for that reason.
    return VtDlgTemplate {
        nullptr, id, "", kChild, 0, 0, kWidth, height, items, static_cast<int>(count), "MS Sans Serif", 8};
}
// The item count comes from the array's type, so adding a row to a table needs no number changed
// here.
template<size_t N> constexpr VtDlgTemplate childTemplate(int id, const VtDlgItem (&items)[N], int height)
{
    return childTemplate(id, items, N, height);
}
template<size_t N> constexpr VtDlgTemplate childTemplate(int id, const std::array<VtDlgItem, N>& items, int height)
{
    return childTemplate(id, items.data(), N, height);
}

const VtDlgTemplate kMorphoTemplate = childTemplate(kTmplMorpho, kMorphoItems, 84);
const VtDlgTemplate kConvoTemplate = childTemplate(kTmplConvo, kConvoItems, 68);
// Shares its items with kConvoTemplate but has its own id, so moving between the two kinds of
// filter makes a new dialog.
const VtDlgTemplate kDespeckleTemplate = childTemplate(kTmplDespeckle, kConvoItems, 68);
const VtDlgTemplate kHiGaussTemplate = childTemplate(kTmplHiGauss, kHiGaussItems, 68);
const VtDlgTemplate kThinTemplate = childTemplate(kTmplThin, kThinItems, 68);
const VtDlgTemplate kWatershedTemplate = childTemplate(kTmplWatershed, kWatershedItems, 68);
const VtDlgTemplate kFlattenTemplate = childTemplate(kTmplFlatten, kFlattenItems, 62);
const VtDlgTemplate kMorphoUserTemplate = childTemplate(kTmplMorphoUser, kMorphoUserItems, 62);
const VtDlgTemplate kVarianceTemplate = childTemplate(kTmplVariance, kVarianceItems, 30);
const VtDlgTemplate kRankTemplate = childTemplate(kTmplRank, kRankItems, 86);
const VtDlgTemplate kLocHistEqTemplate = childTemplate(kTmplLocHistEq, kLocHistEqItems, 136);
const VtDlgTemplate kDistanceTemplate = childTemplate(kTmplDistance, kDistanceItems, 50);
const VtDlgTemplate kReduceTemplate = childTemplate(kTmplReduce, kReduceItems, 50);
const VtDlgTemplate kGaussTemplate = childTemplate(kTmplGauss, kGaussItems, 70);
const VtDlgTemplate kBranchEndTemplate = childTemplate(kTmplBranchEnd, kBranchEndItems, 60);

// ---- What each control edits ---------------------------------------------------------------

using Getter = double (*)(const FilterToolState&);
using Setter = void (*)(FilterToolState&, double);

// The field is a template argument, so each instance is a plain function that fits Getter. A
// double holds every 32-bit integer exactly, so nothing is lost on the way.
template<int32_t FilterParams::*Field> double getField(const FilterToolState& s)
{
    return s.current.*Field;
}
template<int32_t FilterParams::*Field> void setField(FilterToolState& s, double v)
{
    s.current.*Field = static_cast<int32_t>(v); // truncated, as the fields hold whole numbers
}
// The size buttons set both sides.
double getSize(const FilterToolState& s)
{
    return s.current.sizeX;
}
void setSize(FilterToolState& s, double v)
{
    // Writes both sides from one value, while getSize reads only sizeX; the coercions make the two
    // equal before the dialog shows anything.
    s.current.sizeX = s.current.sizeY = static_cast<int32_t>(v);
}
template<uint16_t LocalEq::*Field> double getLocal(const FilterToolState& s)
{
    return s.localEq.*Field;
}
template<uint16_t LocalEq::*Field> void setLocal(FilterToolState& s, double v)
{
    // The cast is sound only for values that fit 16 bits. The limits of the fields (256 and 64)
    // and the method values 1 to 6 keep them there.
    s.localEq.*Field = static_cast<uint16_t>(v);
}
double getDeviation(const FilterToolState& s)
{
    return s.localEq.deviation;
}
void setDeviation(FilterToolState& s, double v)
{
    s.localEq.deviation = v;
}

// A numeric field: range and text length; high 0 takes the object-width
// maximum of the state.
struct NumberField {
    // Both the control's id and the key by which command() finds the entry.
    int id;
    double low, high;
    // The longest text the field accepts: 5 characters for 65535, and 4 for the deviation, which
    // needs room for the decimal point.
    int chars;
    Getter get;
    Setter set;
    double step = 0; // 0: the control's own
};

// Pairs a radio button with the value stored for it, so ids and values need not follow the same
// order.
struct Choice {
    int id;
    int value;
};

// A check box: a bit of the field, or (mask 0) the whole field as 0 or 1.
struct Flag {
    // With a mask only that bit changes and the rest of the field is kept; without one the whole
    // field is overwritten.
    int id;
    int32_t mask;
    int32_t FilterParams::*field;
};

struct Layout {
    const VtDlgTemplate* tmpl;
    // Null selects the common dlgFOptionsOther when the dialog is created.
    DLGPROC procedure;
    std::vector<NumberField> numbers;
    std::vector<Choice> choices;
    // Null together with choiceSet when the dialog has no radio buttons; checkChoice and command()
    // both test for that.
    Getter choiceGet;
    Setter choiceSet;
    std::vector<Flag> flags;
    // Makes the record one the dialog can show (before anything is shown).
    void (*coerce)(FilterToolState&);
};

// ---- Coercions at initialisation -----------------------------------------------------------

bool isOneOf(int v, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), v) != values.end();
}

void coerceShape(FilterToolState& s)
{
    // The shape field also holds the operation of the user morphology filter, so it can contain a
    // value for which there is no button here.
    if (!isOneOf(s.current.shape,
            {kShape2x2Square, kShape3x1Row, kShape1x3Column, kShape3x3Cross, kShape5x5Octagon, kShape7x7Octagon,
                kShape11x11Octagon}))
        s.current.shape = kShape2x2Square;
}

// High Gaussian offers 7 and 9 only; the others never 9; sculpt is 3 by 3.
void coerceKernelSize(FilterToolState& s)
{
    // High Gaussian turns a stored 5 into 7; a low pass turns 9 into 3, and an unknown size such
    // as 4 ends as 3 through the last test.
    FilterParams& p = s.current;
    int size = p.sizeX;
    if (p.filterId == kHiGauss) {
        if (size != 9)
            size = 7;
    } else if (size == 9) {
        size = 3;
    }
    // Applied after the rules above, so sculpt gets 3 whatever size the record held.
    if (p.filterId == kSculpt)
        size = 3;
    if (!isOneOf(size, {5, 7, 9}))
        size = 3;
    p.sizeX = p.sizeY = size;
}

void coerceVarianceSize(FilterToolState& s)
{
    // sizeX decides and sizeY follows, so a stored 5 by 7 becomes 5 by 5. Everything but 5 and 7
    // becomes 3.
    if (!isOneOf(s.current.sizeX, {5, 7}))
        s.current.sizeX = 3;
    s.current.sizeY = s.current.sizeX;
}

void coerceBackground(FilterToolState& s)
{
    // Buttons are checked by equality with 0 or 1, so another nonzero value, such as -1, would
    // leave both of them clear.
    if (s.current.background != 0)
        s.current.background = 1;
}

void coerceOperation(FilterToolState& s)
{
    // Counterpart of coerceShape for the other use of the same field: a structuring element left
    // in it becomes erosion.
    if (!isOneOf(s.current.shape, {kMorphClose, kMorphErode, kMorphDilate, kMorphOpen}))
        s.current.shape = kMorphErode;
}

void coerceMethod(FilterToolState& s)
{
    // Keeps the value within the six buttons, which also settles whether the deviation field is
    // enabled.
    if (s.localEq.method < 1 || s.localEq.method > 6)
        s.localEq.method = 1;
}

void coerceDistance(FilterToolState& s)
{
    // The buttons stand for 0 to 2; anything else becomes 0, the orthogonal distance.
    if (s.current.distanceType < 0 || s.current.distanceType > 2)
        s.current.distanceType = 0;
}

void coerceReduce(FilterToolState& s)
{
    // Only the even values 0, 2 and 4 have buttons. The fallback 2 is the orthogonal distance, as
    // 0 is in coerceDistance.
    if (!isOneOf(s.current.reduceType, {0, 2, 4}))
        s.current.reduceType = 2;
}

// ---- The layouts -----------------------------------------------------------------------------

const NumberField kPassesTo100 {kPasses, 1, 100, 3, &getField<&FilterParams::passes>, &setField<&FilterParams::passes>};
// The wider range belongs to the user morphology and Gauss pages; the others stop at 100 passes.
const NumberField kPassesTo65535 {
    kPasses, 1, 65535, 5, &getField<&FilterParams::passes>, &setField<&FilterParams::passes>};
const NumberField kStrengthField {
    kStrength, 1, 10, 2, &getField<&FilterParams::strength>, &setField<&FilterParams::strength>};
const NumberField kThresholdField {
    kThreshold, 1, 100, 3, &getField<&FilterParams::threshold>, &setField<&FilterParams::threshold>};
const NumberField kStopCountField {
    kStopCount, 1, 65535, 5, &getField<&FilterParams::stopCount>, &setField<&FilterParams::stopCount>};
// Mask 0 makes the whole field 0 or 1, in contrast to the point bits of the branch end page.
const Flag kStopAfterFlag {kStopAfter, 0, &FilterParams::stopAfter};

const std::vector<Choice> kSizes3To7 {{kSize3, 3}, {kSize5, 5}, {kSize7, 7}};
const std::vector<Choice> kSizes3To9 {{kSize3, 3}, {kSize5, 5}, {kSize7, 7}, {kSize9, 9}};

const std::vector<Layout>& layouts()
{
    // Built on the first call and never changed after that. Dialogs keep pointers to its elements
    // in their window property, so the vector must not grow or be reordered at run time.
    static const std::vector<Layout> table {
        {&kMorphoTemplate, &dlgFOptMorpho, {kPassesTo100},
            {{kShape2x2, kShape2x2Square}, {kShape3x1, kShape3x1Row}, {kShape1x3, kShape1x3Column},
                {kShape3x3, kShape3x3Cross}, {kShape5x5, kShape5x5Octagon}, {kShape7x7, kShape7x7Octagon},
                {kShape11x11, kShape11x11Octagon}},
            &getField<&FilterParams::shape>, &setField<&FilterParams::shape>, {}, &coerceShape},
        {&kConvoTemplate, &dlgFOptConvo, {kPassesTo100, kStrengthField}, kSizes3To7, &getSize, &setSize, {},
            &coerceKernelSize},
        {&kDespeckleTemplate, &dlgFOptConvo, {kPassesTo100, kStrengthField}, kSizes3To7, &getSize, &setSize, {},
            &coerceKernelSize},
        {&kHiGaussTemplate, &dlgFOptConvo, {kPassesTo100, kStrengthField}, {{kSize7, 7}, {kSize9, 9}}, &getSize,
            &setSize, {}, &coerceKernelSize},
        {&kThinTemplate, &dlgFOptThin, {kThresholdField, kStopCountField}, {}, nullptr, nullptr, {kStopAfterFlag},
            nullptr},
        {&kWatershedTemplate, &dlgFOptWatershed,
            {{kWatershedThreshold, 1, 100, 3, &getField<&FilterParams::threshold>, &setField<&FilterParams::threshold>},
                kStopCountField},
            {}, nullptr, nullptr, {kStopAfterFlag}, nullptr},
        {&kFlattenTemplate, &dlgFOptFlatten,
            {{kObjectWidth, kObjectWidthLow, 0, 5, &getField<&FilterParams::objectWidth>,
                &setField<&FilterParams::objectWidth>}},
            {{kDarkBackground, 1}, {kBrightBackground, 0}}, &getField<&FilterParams::background>,
            &setField<&FilterParams::background>, {}, &coerceBackground},
        {&kMorphoUserTemplate, &dlgFOptMorphoUser, {kPassesTo65535},
            {{kUserClose, kMorphClose}, {kUserErode, kMorphErode}, {kUserDilate, kMorphDilate},
                {kUserOpen, kMorphOpen}},
            &getField<&FilterParams::shape>, &setField<&FilterParams::shape>, {}, &coerceOperation},
        {&kVarianceTemplate, nullptr, {}, kSizes3To7, &getSize, &setSize, {}, &coerceVarianceSize},
        {&kRankTemplate, &dlgFOptRank,
            {kPassesTo100,
                {kThreshold, 0, 100, 3, &getField<&FilterParams::rankThreshold>,
                    &setField<&FilterParams::rankThreshold>},
                {kRankPercent, 0, 100, 3, &getField<&FilterParams::rank>, &setField<&FilterParams::rank>, 1}},
            kSizes3To9, &getSize, &setSize, {}, &coerceKernelSize},
        {&kLocHistEqTemplate, nullptr,
            {{kWindow, 1, 256, 3, &getLocal<&LocalEq::window>, &setLocal<&LocalEq::window>},
                {kStep, 1, 64, 3, &getLocal<&LocalEq::step>, &setLocal<&LocalEq::step>},
                {kDeviation, 0.1, 5, 4, &getDeviation, &setDeviation, 0.1}},
            {{kMethodFirst, 1}, {kMethodFirst + 1, 2}, {kMethodFirst + 2, 3}, {kMethodFirst + 3, 4},
                {kMethodFirst + 4, 5}, {kMethodFirst + 5, 6}},
            &getLocal<&LocalEq::method>, &setLocal<&LocalEq::method>, {}, &coerceMethod},
        {&kDistanceTemplate, nullptr, {kThresholdField}, {{kOrthogonal, 0}, {kDiagonal, 1}, {kEuclidean, 2}},
            &getField<&FilterParams::distanceType>, &setField<&FilterParams::distanceType>, {}, &coerceDistance},
        {&kReduceTemplate, nullptr, {kThresholdField},
            {{kReduceOrthogonal, 2}, {kReduceDiagonal, 0}, {kReduceEuclidean, 4}}, &getField<&FilterParams::reduceType>,
            &setField<&FilterParams::reduceType>, {}, &coerceReduce},
        {&kGaussTemplate, nullptr,
            {{kGaussSize, 3, 31, 2, &getField<&FilterParams::sizeX>, &setField<&FilterParams::sizeX>}, kPassesTo65535,
                kStrengthField},
            {}, nullptr, nullptr, {}, nullptr},
        {&kBranchEndTemplate, nullptr, {kThresholdField}, {}, nullptr, nullptr,
            {{kEndPoints, 0x20, &FilterParams::pointTypes}, {kSkeleton, 0x10, &FilterParams::pointTypes},
                {kBranch3, 0x40, &FilterParams::pointTypes}, {kBranch4, 0x80, &FilterParams::pointTypes}},
            nullptr},
    };
    return table;
}

const Layout* findLayout(int templateId)
{
    for (const Layout& l : layouts())
        if (l.tmpl->id == templateId)
            return &l;
    // Reached for 0 (a filter without options) and for -1 (no dialog), since no template has such
    // an id.
    return nullptr;
}

// The option dialog of each filter id (0: none).
int optionTemplateOf(int filterId)
{
    // Filters that answer the same template share one live dialog: going from low pass to median
    // keeps it and only hides the strength field.
    switch (filterId) {
    case kErode:
    case kDilate:
    case kOpen:
    case kClose:
        return kTmplMorpho;
    case kLoPass:
    case kMedian:
    case kHiPass:
    case kSharpen:
    case kLaplacian:
    case kUserConvolve:
    case kLaplace:
    case kHorzEdge:
    case kVertEdge:
    case kTopHat:
    case kWell:
    // Sculpt uses the common convolution dialog, with its size buttons hidden by
    // showFilterControls.
    case kSculpt:
        return kTmplConvo;
    case kDespeckle:
        return kTmplDespeckle;
    case kHiGauss:
        return kTmplHiGauss;
    case kThin:
    case kPrune:
        return kTmplThin;
    case kWatershed:
        return kTmplWatershed;
    case kFlatten:
    case kExtractBkgnd:
        return kTmplFlatten;
    case kUserMorph:
        return kTmplMorphoUser;
    case kVariance:
        return kTmplVariance;
    case kRank:
        return kTmplRank;
    case kLocHistEq:
        return kTmplLocHistEq;
    case kDistance:
        return kTmplDistance;
    case kReduce:
        return kTmplReduce;
    case kGauss:
        return kTmplGauss;
    case kBranchEnd:
        return kTmplBranchEnd;
    default:
        // No layout has id 0, so ShowFilterOptions removes the old dialog and makes none.
        return 0;
    }
}

struct TemplateRegistrar {
    TemplateRegistrar()
    {
        // The address of an object in this module identifies the module under which the templates
        // are registered.
        const HINSTANCE module = vtsysModuleFromAddress(&kMorphoTemplate);
        for (const Layout& l : layouts())
            vtsysRegisterDialogTemplate(module, l.tmpl);
    }
};
// Runs during static initialisation and builds the layout table. It must stay below the field and
// size constants, which are initialised in file order and copied into the table; placed above them
// it would copy objects not yet constructed.
const TemplateRegistrar g_templates;

// ---- Fields ------------------------------------------------------------------------------------

void setLimits(HWND dialog, int id, double low, double high)
{
    // The maximum first when it grows, so that the minimum never passes it.
    SendDlgItemMessage(dialog, id, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
    // Once the minimum is set, the maximum is sent again for the shrinking case: going from 50-100
    // to 1-10, the first maximum of 10 lies below the old minimum of 50, but not below the new one
    // of 1.
    SendDlgItemMessage(dialog, id, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(dialog, id, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
}

double fieldValue(HWND dialog, int id)
{
    // Stays 0 if the dialog has no such control, because the message then reaches nobody.
    double v = 0;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

// Shows the record's value, clamped by the field, and keeps what the field
// shows in the record.
void showNumber(HWND dialog, const NumberField& n, FilterToolState& s)
{
    double value = n.get(s);
    SendDlgItemMessage(dialog, n.id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    // The value is read back from the control, so the record follows the field's own limits
    // without repeating them here: a stored 0 passes in a field from 1 to 100 comes back as 1.
    const double shown = fieldValue(dialog, n.id);
    if (shown != n.get(s))
        n.set(s, shown);
}

void setUpNumber(HWND dialog, const NumberField& n, FilterToolState& s)
{
    // Only the object width uses a high of 0, so objectWidthMax must be up to date before this
    // runs.
    const double high = n.high > 0 ? n.high : static_cast<double>(s.objectWidthMax);
    // Limits come before the value, as showNumber relies on the field to clamp what it is given.
    setLimits(dialog, n.id, n.low, high);
    SendDlgItemMessage(dialog, n.id, KSM_SETLIMITTEXT, static_cast<WPARAM>(n.chars), 0);
    if (n.step > 0) {
        double step = n.step;
        SendDlgItemMessage(dialog, n.id, KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&step));
    }
    showNumber(dialog, n, s);
}

void show(HWND dialog, int id, bool visible)
{
    // A control missing from the dialog is skipped, so callers need not know which template is up.
    // SW_SHOWNA shows it without moving the activation.
    if (HWND item = GetDlgItem(dialog, id))
        ShowWindow(item, visible ? SW_SHOWNA : SW_HIDE);
}

// The size buttons are no choice for sculpt (always 3 by 3) and the user
// kernel (its file's size); median has no strength.
void showFilterControls(HWND dialog, int filterId)
{
    // initDialog calls this for every template. On the morphology page these ids are shape
    // buttons, which stay visible because none of that page's filters is sculpt or the user
    // kernel.
    const bool sizes = filterId != kSculpt && filterId != kUserConvolve;
    for (int id : {kSize3, kSize5, kSize7})
        show(dialog, id, sizes);
    const bool strength = filterId != kMedian;
    show(dialog, kStrength, strength);
    if (HWND item = GetDlgItem(dialog, kStrength))
        EnableWindow(item, strength ? TRUE : FALSE);
}

// The deviation is the factor of the methods that limit or stretch.
void enableDeviation(HWND dialog, int method)
{
    // Methods 1 and 4 are plain equalisation without a factor, so the field is disabled for them.
    // On other dialogs the control does not exist and nothing happens.
    if (HWND item = GetDlgItem(dialog, kDeviation))
        EnableWindow(item, isOneOf(method, {2, 3, 5, 6}) ? TRUE : FALSE);
}

void checkChoice(HWND dialog, const Layout& l, const FilterToolState& s)
{
    const int value = l.choiceGet ? static_cast<int>(l.choiceGet(s)) : -1;
    // Every button is set explicitly, since CheckDlgButton does not clear the rest of the group as
    // a click does.
    for (const Choice& c : l.choices)
        CheckDlgButton(dialog, c.id, c.value == value ? BST_CHECKED : BST_UNCHECKED);
}

void checkFlags(HWND dialog, const Layout& l, const FilterToolState& s)
{
    for (const Flag& f : l.flags) {
        const int32_t v = s.current.*f.field;
        // With pointTypes at 0x30 the end point (0x20) and skeleton (0x10) boxes are checked and
        // the two branch boxes are clear.
        const bool on = f.mask ? (v & f.mask) != 0 : v != 0;
        CheckDlgButton(dialog, f.id, on ? BST_CHECKED : BST_UNCHECKED);
    }
}

// At the client position of the page's options group, sized to its own
// client area plus one pixel each way.
void placeInPage(HWND dialog)
{
    HWND page = GetParent(dialog);
    POINT at {0, 0};
    // Without a page or a placeholder the dialog stays at 0, 0 of its parent.
    if (HWND group = page ? GetDlgItem(page, kOptionPlaceholder) : nullptr) {
        RECT r {};
        GetWindowRect(group, &r);
        at = {r.left, r.top};
        // GetWindowRect answers in screen coordinates, but a child window is positioned in its
        // parent's client coordinates.
        ScreenToClient(page, &at);
    }
    RECT client {};
    GetClientRect(dialog, &client);
    // Above the group: a window made later lies under its older siblings.
    SetWindowPos(
        dialog, HWND_TOP, at.x, at.y, client.right - client.left + 1, client.bottom - client.top + 1, SWP_NOACTIVATE);
}

// The property refers to an entry of the static layout table, so removing it frees nothing.
constexpr const char* kLayoutProperty = "FltOptionLayout";

// Posted when the dialog is made: a page makes its dialog while it is being
// activated, before it shows, and the numeric fields missed the paint of
// the page's showing.
constexpr UINT kRedrawLater = WM_APP + 0x105;

const Layout* layoutOf(HWND dialog)
{
    // Null until initDialog has set the property, so callers must test it; messages can arrive
    // earlier, while the controls are being created.
    return static_cast<const Layout*>(GetProp(dialog, kLayoutProperty));
}

FilterToolState* stateOf(HWND dialog)
{
    return reinterpret_cast<FilterToolState*>(GetWindowLongPtr(dialog, DWLP_USER));
}

void initDialog(HWND dialog, FilterToolState& s)
{
    // Stored before anything else, so that commands sent while the fields are being filled, and a
    // later WM_DESTROY, can find the state.
    SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&s));
    // Depends on ShowFilterOptions having set optionTemplate before the creation call, inside
    // which this runs.
    const Layout* l = findLayout(s.optionTemplate);
    if (!l)
        return;
    SetProp(dialog, kLayoutProperty, const_cast<Layout*>(l));
    placeInPage(dialog);
    // Must come before the controls are filled, or a radio group could come up with no button
    // checked. Layouts without a coercion rely on their numeric fields clamping the values.
    if (l->coerce)
        l->coerce(s);
    // Before the fields are set up, since setUpNumber takes the upper limit from the state. The
    // state does not hold this dialog yet, so the call only computes the maximum.
    if (l->tmpl->id == kTmplFlatten)
        ResetObjectWidthMax(s);
    for (const NumberField& n : l->numbers)
        setUpNumber(dialog, n, s);
    checkChoice(dialog, *l, s);
    checkFlags(dialog, *l, s);
    showFilterControls(dialog, s.current.filterId);
    enableDeviation(dialog, s.localEq.method);
}

// A change of a control; true when the record changed.
bool command(HWND dialog, const Layout& l, FilterToolState& s, int id, int code)
{
    for (const NumberField& n : l.numbers)
        if (n.id == id) {
            // Only a released spin button or a finished edit counts, so the preview is not
            // rendered for each keystroke or spin step.
            if (code != KSN_SPINRELEASED && code != KSN_EDITEND)
                return false;
            n.set(s, fieldValue(dialog, id));
            return true;
        }
    for (const Choice& c : l.choices)
        if (c.id == id) {
            // An automatic radio button has already changed its state when the click is reported,
            // so the test sees the new state.
            if (code != BN_CLICKED || IsDlgButtonChecked(dialog, id) != BST_CHECKED || !l.choiceSet)
                return false;
            l.choiceSet(s, c.value);
            // The choice here is a method, which may switch the deviation field on or off.
            if (l.tmpl->id == kTmplLocHistEq)
                enableDeviation(dialog, c.value);
            return true;
        }
    for (const Flag& f : l.flags)
        if (f.id == id) {
            if (code != BN_CLICKED)
                return false;
            const bool on = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
            int32_t& v = s.current.*f.field;
            // Clearing the skeleton box at 0x30 gives 0x30 & ~0x10 = 0x20, and the end point bit
            // survives.
            if (f.mask)
                v = on ? (v | f.mask) : (v & ~f.mask);
            else
                v = on ? 1 : 0;
            return true;
        }
    // Other controls, such as the frame, change nothing, so no preview is rendered for them.
    return false;
}

INT_PTR optionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // lParam is the state that ShowFilterOptions passed to the creation call.
        if (auto* s = reinterpret_cast<FilterToolState*>(lParam))
            initDialog(dialog, *s);
        // FALSE tells the dialog manager not to set the focus to the first control, so creating
        // the dialog does not take the keyboard from the page.
        return FALSE;
    case WM_COMMAND: {
        FilterToolState* s = stateOf(dialog);
        const Layout* l = layoutOf(dialog);
        // The preview belongs to the page, the dialog's parent, and is rendered from the record
        // just changed.
        if (s && l && command(dialog, *l, *s, LOWORD(wParam), HIWORD(wParam)))
            RenderPreview(GetParent(dialog), s->current, *s);
        return TRUE;
    }
    case kRedrawLater:
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return TRUE;
    case WM_DESTROY:
        // Window properties have to be removed before the window is gone.
        RemoveProp(dialog, kLayoutProperty);
        // True only when the dialog goes with its page. DestroyFilterOptions clears the pointer
        // first, and the comparison keeps an old dialog from wiping out the entry of a newer one.
        if (FilterToolState* s = stateOf(dialog); s && s->optionDialog == dialog) {
            // Gone with its page: the next page makes a new one.
            s->optionDialog = nullptr;
            s->optionTemplate = -1;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR guarded(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The window system calls this procedure, and an exception must not pass through its frames. A
    // message that fails is answered as not handled.
    try {
        return optionsProc(dialog, message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

INT_PTR CALLBACK dlgFOptionsOther(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return guarded(dialog, message, wParam, lParam);
}

} // namespace

void ShowFilterOptions(FilterParams& params, HWND page, FilterToolState& state)
{
    // Only the filter id is taken from params; the dialog shows and edits state.current.
    const int templateId = optionTemplateOf(params.filterId);
    // The dialog is kept only if it still exists, has the same template and sits on the same page.
    // On another page it would be the child of the wrong window.
    if (state.optionDialog && IsWindow(state.optionDialog) && templateId != 0 && templateId == state.optionTemplate
        && page == state.optionPage) {
        // This template serves filters with different controls, so their visibility is adjusted
        // for the new filter.
        if (templateId == kTmplConvo)
            showFilterControls(state.optionDialog, params.filterId);
        return;
    }
    // Resets optionTemplate to -1 as well, so each early return below leaves the state saying that
    // there is no dialog.
    DestroyFilterOptions(state);
    state.optionPage = page;
    const Layout* l = findLayout(templateId);
    if (!l || !page || !IsWindow(page))
        return;
    // Set ahead of the creation call because initDialog, running inside it, looks up the layout by
    // this id.
    state.optionTemplate = templateId;
    // The numeric fields' class lives in the control library: keep it loaded.
    LoadKSEdit();
    HWND dialog = CreateDialogIndirectParam(
        Module(), l->tmpl, page, l->procedure ? l->procedure : &dlgFOptionsOther, reinterpret_cast<LPARAM>(&state));
    if (!dialog) {
        // Taken back on failure, so that the state does not name a template with no dialog behind
        // it.
        state.optionTemplate = -1;
        return;
    }
    state.optionDialog = dialog;
    // Shown only now, after initDialog has moved it to its place and filled it, and without
    // activating it.
    ShowWindow(dialog, SW_SHOWNA);
    // Posted rather than sent: it is handled when the message loop runs again, after the page's
    // activation has finished.
    PostMessage(dialog, kRedrawLater, 0, 0);
}

void DestroyFilterOptions(FilterToolState& state)
{
    // The state is cleared before the window is destroyed, so the WM_DESTROY branch finds no match
    // and leaves the state alone.
    HWND dialog = state.optionDialog;
    state.optionDialog = nullptr;
    state.optionTemplate = -1;
    if (dialog && IsWindow(dialog))
        DestroyWindow(dialog);
}

void ResetObjectWidthMax(FilterToolState& state)
{
    // Stays at the full range when no image is active or its rectangle cannot be read.
    int high = kObjectWidthHigh;
    const CORIMG image = ActiveImage(state.app);
    RECT r {};
    // The rectangle, not the 16-bit size, so that sides beyond 65535 count.
    if (image >= 0 && CorImgControl(image, COR_CTL_RECT, 0, 0, &r) == 0) {
        // The rectangle's edges are inclusive, hence the + 1: 0 to 99 by 0 to 49 is 100 x 50 =
        // 5000 pixels. A 2 x 2 image gives 4, raised to 7, and 2000 x 1500 is cut to 65535. The
        // 64-bit product matters for 50000 x 50000, which exceeds an int.
        const int64_t pixels = (int64_t(r.right) - r.left + 1) * (int64_t(r.bottom) - r.top + 1);
        high = static_cast<int>(std::clamp<int64_t>(pixels, kObjectWidthLow, kObjectWidthHigh));
    }
    // Kept in the state even when no flatten dialog is open, as setUpNumber reads it when one is
    // made.
    state.objectWidthMax = high;
    HWND dialog = state.optionDialog;
    if (!dialog || !IsWindow(dialog) || state.optionTemplate != kTmplFlatten)
        return;
    if (const Layout* l = layoutOf(dialog))
        for (const NumberField& n : l->numbers)
            if (n.id == kObjectWidth) {
                // The new limit goes in first, so showNumber then brings a stored width that is
                // now too large down to it, in the field and in the record.
                setLimits(dialog, n.id, n.low, high);
                showNumber(dialog, n, state);
            }
}

} // namespace flt
