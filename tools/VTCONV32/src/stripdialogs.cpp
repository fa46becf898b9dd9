// The test strip menu commands (codes 200-206): the record filled from the
// settings in section TESTRIPSLIB of the program's INI file, one of the
// three dialogs (the gamma, brightness and contrast strips share
// TestStripDlgFn, the halftone strip has TSHalftoneDlgFn), the settings
// written back once the dialog was closed with OK, and the strip built.
//
// A dialog finds its record through the main window's extra window word at
// byte offset 4, as the tool's other modal dialogs do; DialogBoxParam also
// passes it, so a dialog opened without the word set still has one.
// Nothing is built, recorded or written when the dialog is cancelled.
#include "strip.h"
#include "tool.h"

#include "vtproto/appmsg.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

extern "C" {
// Both procedures are declared before the namespace because TestStripMenu hands them to
// DialogBoxParam. Their bodies come from PFX_DIALOG_EXPORT at the end, once the tables they run on
// exist.
VT_EXPORT INT_PTR CALLBACK TestStripDlgFn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK TSHalftoneDlgFn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}

namespace conv {

namespace {

// ---- Texts --------------------------------------------------------------------------------

constexpr UINT kStrNoMemory = 1015;
constexpr UINT kStrPercentHint = 1034;
constexpr UINT kStrGammaHint = 1035;
constexpr UINT kStrGammaRange = 1036;
constexpr UINT kStrBrightnessRange = 1037;
constexpr UINT kStrContrastRange = 1038;
constexpr UINT kStrCellsOutOfRange = 1039;
constexpr UINT kStrGammaOutOfRange = 1040;
constexpr UINT kStrContrastOutOfRange = 1041;
constexpr UINT kStrBrightnessOutOfRange = 1042;
constexpr UINT kStrResizeOutOfRange = 1043;
constexpr UINT kStrDpiOutOfRange = 1044;
constexpr UINT kStrNoChannel = 1045;
// The menu codes are the kinds themselves, so the titles take 2030 (code 200) to 2036 (code 206).
// That block has to stay clear of the strip strings, which end at 2021.
constexpr UINT kStrTitleBase = 1830; // + kind

// The strip macro commands read their titles and the no-memory text from this table too, so
// removing an entry here affects more than the dialogs.
const VtStringEntry kStrings[] = {
    {kStrNoMemory, "ﾒﾓﾘ不足のため実行不能です"},
    {kStrPercentHint, "% (0-100)"},
    {kStrGammaHint, "(0.1-9.7)"},
    {kStrGammaRange, "ｶﾞﾝﾏ範囲"},
    {kStrBrightnessRange, "明るさ範囲"},
    {kStrContrastRange, "ｺﾝﾄﾗｽﾄ範囲"},
    {kStrCellsOutOfRange, "ﾌﾚｰﾑ数が範囲外です"},
    {kStrGammaOutOfRange, "ｶﾞﾝﾏ値が範囲外です"},
    {kStrContrastOutOfRange, "ｺﾝﾄﾗｽﾄが範囲外です"},
    {kStrBrightnessOutOfRange, "明るさが範囲外です"},
    {kStrResizeOutOfRange, "ﾘｻｲｽﾞ値が範囲外です"},
    {kStrDpiOutOfRange, "中間調DPIは25～5000の範囲にして下さい"},
    {kStrNoChannel, "最低1ﾁｬﾝﾈﾙ選択して下さい"},
    {kStrTitleBase + kStripGamma, "ｶﾞﾝﾏ ﾃｽﾄｽﾄﾘｯﾌﾟ"},
    {kStrTitleBase + kStripBrightness, "明るさ ﾃｽﾄｽﾄﾘｯﾌﾟ"},
    {kStrTitleBase + kStripContrast, "ｺﾝﾄﾗｽﾄ ﾃｽﾄｽﾄﾘｯﾌﾟ"},
    {kStrTitleBase + kStripGammaBrightness, "ｶﾞﾝﾏ x 明るさ"},
    {kStrTitleBase + kStripGammaContrast, "ｶﾞﾝﾏ x ｺﾝﾄﾗｽﾄ"},
    {kStrTitleBase + kStripBrightnessContrast, "明るさ x ｺﾝﾄﾗｽﾄ"},
    {kStrTitleBase + kStripHalftone, "Halftone Test Strips"},
};

const vtutil::StringTable g_strings(kStrings);

// ---- Settings -----------------------------------------------------------------------------

constexpr LPCSTR kSection = "TESTRIPSLIB";
// Window placements are stored under a section of their own, apart from the strip settings in
// kSection.
constexpr LPCSTR kPlacementSection = "TestStrips";
constexpr int kHelpContext = 249;

constexpr int kMaxCells = 9;
// The macro commands hold the same bounds (1-9 cells, resize 5-100, dpi 25-5000) as plain numbers
// in readArguments. A change here needs the same change there, or menu and macro will accept
// different strips.
constexpr int kMinResize = 5;
constexpr int kMaxResize = 100;
constexpr int kMinDpi = 25;
// The bound warning 1044 names: the user is told 25-5000, so 5000 is what
// the check and the spin hold (a larger one would also not fit the dpi
// field's four characters).
constexpr int kMaxDpi = 5000;
// The number of screens a type offers. Stored and clicked screens are held to 0-3 by it, which
// keeps them usable as positions in the list of screen names.
constexpr int kHalftoneScreens = 4;

// One placement key for each kind, although six kinds share a dialog procedure, so each strip
// dialog reopens where that kind was last closed. The default branch serves the halftone strip.
const char* placementKey(int kind)
{
    switch (kind) {
    case kStripGamma:
        return "StripGammaWinPos";
    case kStripBrightness:
        return "StripBrightWinPos";
    case kStripContrast:
        return "StripContrastWinPos";
    case kStripGammaBrightness:
        return "StripGamBrightWinPos";
    case kStripGammaContrast:
        return "StripGamContWinPos";
    case kStripBrightnessContrast:
        return "StripBrContWinPos";
    default:
        return "StripHTWinPos";
    }
}

// The image types whose channels can be picked. For these validateStrip insists on at least one
// channel; for others the channel boxes and the halftone colour radios are disabled.
bool isColourType(int type)
{
    return type == IMC_PALETTE || type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

// Tests a range, so the three two-quantity kinds must stay numbered in a row, with
// kStripGammaBrightness first and kStripBrightnessContrast last.
bool combined(int kind)
{
    return kind >= kStripGammaBrightness && kind <= kStripBrightnessContrast;
}

// Needs the record's iniPath, which TestStripMenu sets before it calls readSettings.
int readInt(const TestStripRecord& r, LPCSTR key, int fallback)
{
    return static_cast<int>(GetPrivateProfileInt(kSection, key, fallback, r.iniPath.c_str()));
}

void writeInt(const TestStripRecord& r, LPCSTR key, int value)
{
    pfx::WriteProfileInt(r.iniPath, kSection, key, value);
}

// An absent key gives an empty text, which parseScreens turns into screen 0 for each type. Text
// beyond 255 characters is cut.
std::string readText(const TestStripRecord& r, LPCSTR key)
{
    char text[256] = {};
    GetPrivateProfileString(kSection, key, "", text, sizeof text, r.iniPath.c_str());
    text[sizeof text - 1] = '\0';
    return text;
}

// "HalfOpt": the screen of each type, integers split at blanks, commas or
// tabs; types the text lacks take screen 0.
std::vector<int> parseScreens(const std::string& text, size_t types)
{
    // With six types, " 0 3 1 9" becomes 0, 3, 1, 3, 0, 0: the leading blank is skipped, 9 is
    // clamped to 3, and the two types without a number keep 0.
    std::vector<int> screens(types, 0);
    size_t i = 0;
    const char* p = text.c_str();
    while (*p && i < types) {
        while (*p == ' ' || *p == ',' || *p == '\t')
            ++p;
        if (!*p)
            break;
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        // No digits were read, so strtol left end at p. Stopping here keeps the loop from spinning
        // on the same character; the remaining types keep screen 0.
        if (end == p)
            break;
        screens[i++] = static_cast<int>(std::clamp<long>(value, 0, kHalftoneScreens - 1));
        p = end;
    }
    return screens;
}

// Gamma is held as an integer in ten-thousandths (10000 is 1.0), while the INI file and the spins
// work with positions in the gamma table. This and CorImgIndexToGamma convert between the two.
int gammaIndex(int gamma)
{
    return CorImgGammaToIndex(gamma);
}

int firstGamma()
{
    return static_cast<int>(CorImgIndexToGamma(0));
}

int lastGamma()
{
    return static_cast<int>(CorImgIndexToGamma(CorImgGammaSteps() - 1));
}

// The fraction is padded to four digits so that its leading zeros survive: 10500 gives "1.0500",
// where a plain %d would give "1.500".
std::string gammaText(int gamma)
{
    char text[24];
    std::snprintf(text, sizeof text, "%d.%04d", gamma / 10000, gamma % 10000);
    return text;
}

// The record of one command from the settings (defaults where a key is
// missing).
void readSettings(TestStripRecord& r, int imageDpi)
{
    r.columns = readInt(r, "NumHorz", 2);
    r.rows = readInt(r, "NumVert", 2);
    r.resize = readInt(r, "Resize", 50);
    // The INI file keeps gamma as a table index, so the default must be an index as well: gamma
    // 1.0 goes through gammaIndex and back. The default range is 1.0 to 2.0.
    r.gammaFrom = static_cast<int>(CorImgIndexToGamma(readInt(r, "GammaFrom", gammaIndex(10000))));
    r.gammaTo = static_cast<int>(CorImgIndexToGamma(readInt(r, "GammaTo", gammaIndex(20000))));
    r.brightnessFrom = readInt(r, "BrightFrom", 50);
    r.brightnessTo = readInt(r, "BrightTo", 75);
    r.contrastFrom = readInt(r, "ContrastFrom", 50);
    r.contrastTo = readInt(r, "ContrastTo", 75);
    // The kind must be set before this point, since it selects the key: the halftone strip reads a
    // colour choice and the others a channel mask. An unknown colour value falls back to bilevel,
    // and the mask is cut to its three channel bits.
    if (r.kind == kStripHalftone)
        r.halftoneColour
            = readInt(r, "HalftoneOption", kHalftoneBilevel) == kHalftoneColour ? kHalftoneColour : kHalftoneBilevel;
    else
        r.channels = readInt(r, "Option", 7) & 7;
    // Without a stored value the strip is planned for the image's own resolution.
    r.outputDpi = readInt(r, "OutputDpi", imageDpi);
    // Stored as 0 or 1 and not as the record's constant; acceptHalftone writes it in the same
    // form.
    r.halftoneOption = readInt(r, "VaryTypeOrScreen", 0) != 0 ? kHalftoneAllTypes : kHalftoneOneType;
    r.halftoneType = readInt(r, "Halftone", 0);
}

void writeSettings(const TestStripRecord& r)
{
    // The halftone strip leaves the cell counts alone, because TestStripMenu has just set them to
    // 2 x 2 or 2 x 3 and they would replace the user's counts for the other kinds. Its type,
    // screens and option were already written by acceptHalftone.
    if (r.kind != kStripHalftone) {
        writeInt(r, "NumHorz", r.columns);
        writeInt(r, "NumVert", r.rows);
        // Writing an index loses nothing here: the gamma values come from the table in
        // readSettings, and validateStrip moves typed ones onto it before the dialog closes.
        writeInt(r, "GammaFrom", gammaIndex(r.gammaFrom));
        writeInt(r, "GammaTo", gammaIndex(r.gammaTo));
        writeInt(r, "BrightFrom", r.brightnessFrom);
        writeInt(r, "BrightTo", r.brightnessTo);
        writeInt(r, "ContrastFrom", r.contrastFrom);
        writeInt(r, "ContrastTo", r.contrastTo);
        writeInt(r, "Option", r.channels);
    } else {
        writeInt(r, "HalftoneOption", r.halftoneColour);
    }
    writeInt(r, "OutputDpi", r.outputDpi);
    writeInt(r, "Resize", r.resize);
}

// ---- Controls -----------------------------------------------------------------------------

constexpr int kColumnsEdit = 100;
constexpr int kRowsEdit = 101;
constexpr int kFirstGroup = 110;
constexpr int kFirstFrom = 111;
constexpr int kFirstTo = 112;
constexpr int kFirstFromHint = 113;
constexpr int kFirstToHint = 114;
constexpr int kSecondGroup = 120;
constexpr int kSecondFrom = 121;
constexpr int kSecondTo = 122;
constexpr int kResizeEdit = 130;
constexpr int kChannelGroup = 131;
constexpr int kRedBox = 132;
constexpr int kGreenBox = 133;
constexpr int kBlueBox = 134;
constexpr int kResizeSpin = 140;
constexpr int kColumnsSpin = 141;
constexpr int kRowsSpin = 142;
constexpr int kFirstFromSpin = 143;
constexpr int kFirstToSpin = 144;
constexpr int kSecondFromSpin = 145;
constexpr int kSecondToSpin = 146;

// These ids overlap those of the strip dialogs (100 is also kColumnsEdit), which works because the
// two sets never share a window. The radio ids must equal the record's halftone constants, since
// initHalftoneDialog passes halftoneOption and halftoneColour to CheckRadioButton as control ids.
constexpr int kOneTypeRadio = 100;
constexpr int kAllTypesRadio = 101;
constexpr int kTypeCombo = 110;
constexpr int kScreenCombo = 111;
constexpr int kDpiEdit = 112;
constexpr int kTypeList = 113;
constexpr int kScreenList = 114;
constexpr int kColourRadio = 115;
constexpr int kBilevelRadio = 116;
constexpr int kHtResizeEdit = 117;
constexpr int kHtResizeSpin = 118;
constexpr int kDpiSpin = 119;

using namespace vtutil::styles;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
// The dialog steps the value itself (UDN_DELTAPOS): no buddy to write.
constexpr DWORD kSpin = WS_VISIBLE;
// Multiple selection is needed even though the user picks one item: showHalftoneChoice highlights
// a whole list with LB_SETSEL and item -1, and that message works only on multiple-selection
// lists.
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_MULTIPLESEL;

// Lines of the two gamma/brightness/contrast dialogs: the cell counts, the
// first range, the resize and the channels, with the channel frame and the
// buttons placed by the caller; the combined dialog adds the second range
// beside the first.
constexpr std::array<VtDlgItem, 24> commonItems(int channelsX, int buttonsX)
{
    // The array size in the return type has to follow the number of entries. Too many entries do
    // not compile, but too few would leave zeroed items at the end of the dialog.
    return {{
        {-1, "STATIC", "横:", kLabel, 0, 10, 10, 16, 10},
        {kColumnsEdit, "EDIT", "", kEdit | WS_GROUP, 0, 36, 8, 22, 13},
        {kColumnsSpin, UPDOWN_CLASS, "", kSpin, 0, 58, 8, 10, 13},
        {-1, "STATIC", "縦:", kLabel, 0, 86, 10, 16, 10},
        {kRowsEdit, "EDIT", "", kEdit | WS_GROUP, 0, 104, 8, 22, 13},
        {kRowsSpin, UPDOWN_CLASS, "", kSpin, 0, 126, 8, 10, 13},
        {-1, "STATIC", "開始:", kLabel, 0, 14, 44, 28, 10},
        {kFirstFrom, "EDIT", "", kEdit | WS_GROUP, 0, 44, 42, 40, 13},
        {kFirstFromSpin, UPDOWN_CLASS, "", kSpin, 0, 84, 42, 10, 13},
        {kFirstFromHint, "STATIC", "% (0-100)", kLabel, 0, 98, 44, 50, 10},
        {-1, "STATIC", "終了:", kLabel, 0, 14, 62, 28, 10},
        {kFirstTo, "EDIT", "", kEdit | WS_GROUP, 0, 44, 60, 40, 13},
        {kFirstToSpin, UPDOWN_CLASS, "", kSpin, 0, 84, 60, 10, 13},
        {kFirstToHint, "STATIC", "% (0-100)", kLabel, 0, 98, 62, 50, 10},
        {-1, "STATIC", "ｻｲｽﾞ(%):", kLabel, 0, 10, 92, 40, 10},
        {kResizeEdit, "EDIT", "", kEdit | WS_GROUP, 0, 56, 90, 28, 13},
        {kResizeSpin, UPDOWN_CLASS, "", kSpin, 0, 84, 90, 10, 13},
        {kRedBox, "BUTTON", "赤", kCheck | WS_GROUP, 0, channelsX + 8, 18, 40, 11},
        {kGreenBox, "BUTTON", "緑", kCheck, 0, channelsX + 8, 32, 40, 11},
        {kBlueBox, "BUTTON", "青", kCheck, 0, channelsX + 8, 46, 40, 11},
        {IDOK, "BUTTON", "OK", kDefault | WS_GROUP, 0, buttonsX, 90, 50, 14},
        {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, buttonsX + 54, 90, 50, 14},
        // Frames last, so that they lie under the controls they hold.
        {kChannelGroup, "BUTTON", "ﾁｬﾝﾈﾙ", kFrame, 0, channelsX, 6, 56, 56},
        {kFirstGroup, "BUTTON", "", kFrame, 0, 8, 28, 148, 52},
    }};
}

// The hints have no id of their own because they never change: secondQuantity yields brightness or
// contrast, both percentages. Gamma, with its other hint, can only be in the first range.
constexpr std::array<VtDlgItem, 9> kSecondRangeItems = {{
    {-1, "STATIC", "開始:", kLabel, 0, 170, 44, 28, 10},
    {kSecondFrom, "EDIT", "", kEdit | WS_GROUP, 0, 200, 42, 40, 13},
    {kSecondFromSpin, UPDOWN_CLASS, "", kSpin, 0, 240, 42, 10, 13},
    {-1, "STATIC", "% (0-100)", kLabel, 0, 254, 44, 50, 10},
    {-1, "STATIC", "終了:", kLabel, 0, 170, 62, 28, 10},
    {kSecondTo, "EDIT", "", kEdit | WS_GROUP, 0, 200, 60, 40, 13},
    {kSecondToSpin, UPDOWN_CLASS, "", kSpin, 0, 240, 60, 10, 13},
    {-1, "STATIC", "% (0-100)", kLabel, 0, 254, 62, 50, 10},
    {kSecondGroup, "BUTTON", "", kFrame, 0, 164, 28, 148, 52},
}};

// The channel frame stands at 164, just right of the first range's frame, which ends at 156 (8 +
// 148). The buttons end at 222 (118 + 54 + 50), inside the dialog's width of 230.
constexpr auto kSimpleItems = commonItems(164, 118);
// Here the second range takes the place at 164 and ends at 312, so the channel frame moves to 320
// and the last button ends at 378 in a dialog 386 wide.
constexpr auto kComboItems = vtutil::JoinItems(commonItems(320, 274), kSecondRangeItems);

const VtDlgItem kHalftoneItems[] = {
    {kOneTypeRadio, "BUTTON", "1種類の全ｽｸﾘｰﾝ", kRadio | WS_GROUP, 0, 14, 18, 110, 11},
    {kAllTypesRadio, "BUTTON", "全種類", kRadio, 0, 14, 32, 110, 11},
    {kColourRadio, "BUTTON", "ｶﾗｰ", kRadio | WS_GROUP, 0, 146, 18, 60, 11},
    {kBilevelRadio, "BUTTON", "2値", kRadio, 0, 146, 32, 60, 11},
    {-1, "STATIC", "種類:", kLabel, 0, 8, 56, 26, 10},
    {kTypeList, "LISTBOX", "", kList | WS_GROUP, 0, 8, 68, 110, 66},
    {-1, "STATIC", "ｽｸﾘｰﾝ:", kLabel, 0, 126, 56, 34, 10},
    {kTypeCombo, "COMBOBOX", "", kDropList | WS_GROUP, 0, 126, 68, 90, 80},
    {kScreenCombo, "COMBOBOX", "", kDropList & ~WS_VISIBLE, 0, 126, 68, 90, 80},
    {kScreenList, "LISTBOX", "", kList | WS_GROUP, 0, 126, 84, 90, 50},
    {-1, "STATIC", "出力DPI:", kLabel, 0, 8, 144, 42, 10},
    {kDpiEdit, "EDIT", "", kEdit | WS_GROUP, 0, 54, 142, 32, 13},
    {kDpiSpin, UPDOWN_CLASS, "", kSpin, 0, 86, 142, 10, 13},
    {-1, "STATIC", "ｻｲｽﾞ(%):", kLabel, 0, 108, 144, 40, 10},
    {kHtResizeEdit, "EDIT", "", kEdit | WS_GROUP, 0, 150, 142, 28, 13},
    {kHtResizeSpin, UPDOWN_CLASS, "", kSpin, 0, 178, 142, 10, 13},
    {IDOK, "BUTTON", "OK", kDefault | WS_GROUP, 0, 112, 164, 50, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 166, 164, 50, 14},
    {-1, "BUTTON", "ｵﾌﾟｼｮﾝ", kFrame, 0, 8, 6, 124, 42},
    {-1, "BUTTON", "色", kFrame, 0, 140, 6, 76, 42},
};

const VtDlgTemplate kSimpleTemplate = {"TestStripSimpleDlg", 0, "", kModal, 40, 40, 230, 114, kSimpleItems.data(),
    static_cast<int>(kSimpleItems.size()), "MS Sans Serif", 8};
const VtDlgTemplate kComboTemplate = {"TestStripComboDlg", 0, "", kModal, 40, 40, 386, 114, kComboItems.data(),
    static_cast<int>(kComboItems.size()), "MS Sans Serif", 8};
const VtDlgTemplate kHalftoneTemplate = {"TSHalftoneDlg", 0, "", kModal, 40, 40, 224, 186, kHalftoneItems,
    static_cast<int>(std::size(kHalftoneItems)), "MS Sans Serif", 8};

// TestStripMenu picks a template by its name string, so the names in the templates and those in
// that call must stay the same.
const vtutil::DialogTemplates g_templates {&kSimpleTemplate, &kComboTemplate, &kHalftoneTemplate};

// ---- The dialogs' state ----------------------------------------------------------------------

// What one open dialog keeps beside the record: the last text of each
// field that was a number, brought back when the user types something
// else, and the type whose screens the halftone dialog shows.
struct DialogState {
    // Not owned: TestStripMenu holds the record and keeps it alive until after the dialog has
    // closed. The controls' changes go straight into it, so nothing has to be collected from the
    // fields at OK.
    TestStripRecord* record = nullptr;
    HWND app = nullptr;
    std::map<int, std::string> good;
    bool writing = false;
    int shownType = 0;
};

// Writes a field's text without the change being taken for the user's.
void setField(HWND dialog, DialogState& s, int id, const std::string& text)
{
    // Setting an edit's text sends its change notifications before SetDlgItemText returns. The
    // flag lets the command handlers skip them; otherwise a value shown by the program would be
    // parsed again as if typed, and a refreshed dpi would redraw the lists once more.
    s.writing = true;
    SetDlgItemText(dialog, id, text.c_str());
    s.writing = false;
    s.good[id] = text;
}

void setNumber(HWND dialog, DialogState& s, int id, int value)
{
    setField(dialog, s, id, std::to_string(value));
}

// EM_LIMITTEXT holds back typing only. Text written by setField may be longer.
void limitField(HWND dialog, int id, int characters)
{
    SendDlgItemMessage(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(characters), 0);
}

// The field's text when it is a number of the field's kind (a decimal for
// gamma, an integer otherwise); anything else is undone with a beep and
// answers false.
bool acceptField(HWND dialog, DialogState& s, int id, bool decimal, std::string& text)
{
    char buffer[32] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    const bool number = decimal ? isstrfloat(buffer) : isstrint(buffer);
    if (!number) {
        MessageBeep(MB_OK);
        // The last good text is also the source of the write, so the entry ends up unchanged. The
        // record is not touched either, and keeps the number that belongs to the restored text.
        setField(dialog, s, id, s.good[id]);
        // Typing goes on after the text that came back.
        const auto end = static_cast<LPARAM>(s.good[id].size());
        SendDlgItemMessage(dialog, id, EM_SETSEL, static_cast<WPARAM>(end), end);
        return false;
    }
    text = buffer;
    s.good[id] = text;
    return true;
}

void warn(HWND dialog, const TestStripRecord& r, UINT text)
{
    MessageBox(dialog, Text(text).c_str(), r.caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// One step of a spin: the value moves by `step` within low..high; a step
// past a limit beeps and stays there.
int spinStep(int value, int step, int low, int high)
{
    const int moved = value + step;
    // A typed value may already lie outside the limits, so the result is clamped and not just left
    // alone. With limits 5-100, a typed 250 stepped down gives 249, which is still too high, so it
    // beeps and lands on 100.
    if (moved < low || moved > high) {
        MessageBeep(MB_OK);
        return std::clamp(value, low, high);
    }
    return moved;
}

// Spins keep their own position in the middle of a wide range, so that
// every click reaches the dialog as a delta of +1 or -1.
void prepareSpin(HWND dialog, int id)
{
    // The range runs from low to high, so that the up arrow gives a positive delta; stripSpin and
    // halftoneSpin take the direction from that sign.
    SendDlgItemMessage(dialog, id, UDM_SETRANGE32, static_cast<WPARAM>(-1000), 1000);
    SendDlgItemMessage(dialog, id, UDM_SETPOS32, 0, 0);
}

// ---- Gamma, brightness and contrast ------------------------------------------------------------

enum class Quantity { Gamma, Brightness, Contrast };

// The default covers plain gamma and both kinds that combine gamma with something else, because
// gamma comes first in them. Brightness comes first only when paired with contrast.
Quantity firstQuantity(int kind)
{
    switch (kind) {
    case kStripBrightness:
    case kStripBrightnessContrast:
        return Quantity::Brightness;
    case kStripContrast:
        return Quantity::Contrast;
    default:
        return Quantity::Gamma;
    }
}

// Means something only for combined kinds, so callers ask combined() first; for a single kind it
// would still answer contrast.
Quantity secondQuantity(int kind)
{
    return kind == kStripGammaBrightness ? Quantity::Brightness : Quantity::Contrast;
}

// Returns a reference so that valueOf can hand out the address of the member and the edit and spin
// handlers can write through it.
int& fromOf(TestStripRecord& r, Quantity q)
{
    return q == Quantity::Gamma ? r.gammaFrom : q == Quantity::Brightness ? r.brightnessFrom : r.contrastFrom;
}

int& toOf(TestStripRecord& r, Quantity q)
{
    return q == Quantity::Gamma ? r.gammaTo : q == Quantity::Brightness ? r.brightnessTo : r.contrastTo;
}

UINT rangeTitle(Quantity q)
{
    return q == Quantity::Gamma ? kStrGammaRange : q == Quantity::Brightness ? kStrBrightnessRange : kStrContrastRange;
}

void showQuantity(HWND dialog, DialogState& s, int id, Quantity q, int value)
{
    if (q == Quantity::Gamma)
        setField(dialog, s, id, gammaText(value));
    else
        setNumber(dialog, s, id, value);
}

void initRange(HWND dialog, DialogState& s, int group, int from, int to, Quantity q)
{
    SetDlgItemText(dialog, group, Text(rangeTitle(q)).c_str());
    // Six characters hold a gamma such as "2.2000", three hold a percentage up to "100".
    const int width = q == Quantity::Gamma ? 6 : 3;
    limitField(dialog, from, width);
    limitField(dialog, to, width);
    showQuantity(dialog, s, from, q, fromOf(*s.record, q));
    showQuantity(dialog, s, to, q, toOf(*s.record, q));
}

// Fills the controls from the record. Fields are written through setNumber and showQuantity, which
// also gives each one a first good text for acceptField to fall back on.
void initStripDialog(HWND dialog, DialogState& s)
{
    TestStripRecord& r = *s.record;
    RestoreWindowPlacement(dialog, s.app, kPlacementSection, placementKey(r.kind));
    const bool colour = isColourType(r.imageType);
    CheckDlgButton(dialog, kRedBox, (r.channels & 1) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kGreenBox, (r.channels & 2) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kBlueBox, (r.channels & 4) ? BST_CHECKED : BST_UNCHECKED);
    // Relies on the channel frame and its three boxes having consecutive ids, 131 to 134. For a
    // grey image they are disabled but still show the stored mask.
    for (int id = kChannelGroup; id <= kBlueBox; ++id)
        EnableWindow(GetDlgItem(dialog, id), colour);
    SetWindowText(dialog, r.title.c_str());
    limitField(dialog, kColumnsEdit, 2);
    limitField(dialog, kRowsEdit, 2);
    limitField(dialog, kResizeEdit, 3);
    setNumber(dialog, s, kColumnsEdit, r.columns);
    setNumber(dialog, s, kRowsEdit, r.rows);
    setNumber(dialog, s, kResizeEdit, r.resize);
    const Quantity first = firstQuantity(r.kind);
    initRange(dialog, s, kFirstGroup, kFirstFrom, kFirstTo, first);
    if (first == Quantity::Gamma) {
        SetDlgItemText(dialog, kFirstFromHint, Text(kStrGammaHint).c_str());
        SetDlgItemText(dialog, kFirstToHint, Text(kStrGammaHint).c_str());
    } else {
        SetDlgItemText(dialog, kFirstFromHint, Text(kStrPercentHint).c_str());
        SetDlgItemText(dialog, kFirstToHint, Text(kStrPercentHint).c_str());
    }
    if (combined(r.kind))
        initRange(dialog, s, kSecondGroup, kSecondFrom, kSecondTo, secondQuantity(r.kind));
    // The simple dialog has no second range, so spins 145 and 146 do not exist there and are
    // passed over.
    for (int id = kResizeSpin; id <= kSecondToSpin; ++id)
        if (GetDlgItem(dialog, id))
            prepareSpin(dialog, id);
    pfx::Request(s.app, REQ_SET_BUSY_CODE, kHelpContext);
}

// The value a field edits, or null for a field that is not a number.
int* valueOf(TestStripRecord& r, int id, Quantity& q)
{
    // Callers use q just to tell gamma from plain integers. This default makes columns, rows and
    // resize count as integers; the range fields below set the real quantity.
    q = Quantity::Brightness;
    switch (id) {
    case kColumnsEdit:
        return &r.columns;
    case kRowsEdit:
        return &r.rows;
    case kResizeEdit:
        return &r.resize;
    case kFirstFrom:
    case kFirstTo:
        q = firstQuantity(r.kind);
        return id == kFirstFrom ? &fromOf(r, q) : &toOf(r, q);
    case kSecondFrom:
    case kSecondTo:
        // Without this check a second-range id in a single kind would resolve to the contrast
        // members, which that dialog does not show.
        if (!combined(r.kind))
            return nullptr;
        q = secondQuantity(r.kind);
        return id == kSecondFrom ? &fromOf(r, q) : &toOf(r, q);
    default:
        return nullptr;
    }
}

// Takes a typed value into the record. It answers true even when acceptField refused the text,
// because the notification was dealt with by restoring the field. Ranges are not checked here,
// since a half-typed number is often too small; validateStrip checks them at OK.
bool stripFieldChanged(HWND dialog, DialogState& s, int id)
{
    Quantity q;
    int* value = valueOf(*s.record, id, q);
    if (!value)
        return false;
    std::string text;
    if (acceptField(dialog, s, id, q == Quantity::Gamma, text))
        *value = q == Quantity::Gamma ? static_cast<int>(watol(text.c_str(), 10000)) : std::atoi(text.c_str());
    return true;
}

// Steps the value in the record, then rewrites the field from it. Resize, columns and rows are
// finished in the switch; the four range spins only name their field and share the code below it.
bool stripSpin(HWND dialog, DialogState& s, int spin, int delta)
{
    TestStripRecord& r = *s.record;
    // Only the sign of the delta is used, so a larger delta from an arrow held down still moves
    // one step.
    const int step = delta > 0 ? 1 : -1;
    int field = 0;
    switch (spin) {
    case kResizeSpin:
        r.resize = spinStep(r.resize, step, kMinResize, kMaxResize);
        setNumber(dialog, s, kResizeEdit, r.resize);
        return true;
    case kColumnsSpin:
        r.columns = spinStep(r.columns, step, 1, kMaxCells);
        setNumber(dialog, s, kColumnsEdit, r.columns);
        return true;
    case kRowsSpin:
        r.rows = spinStep(r.rows, step, 1, kMaxCells);
        setNumber(dialog, s, kRowsEdit, r.rows);
        return true;
    case kFirstFromSpin:
        field = kFirstFrom;
        break;
    case kFirstToSpin:
        field = kFirstTo;
        break;
    case kSecondFromSpin:
        field = kSecondFrom;
        break;
    case kSecondToSpin:
        field = kSecondTo;
        break;
    default:
        return false;
    }
    Quantity q;
    int* value = valueOf(r, field, q);
    if (!value)
        return false;
    if (q == Quantity::Gamma) {
        // One step of the gamma table, from the entry nearest the value.
        const int index = spinStep(gammaIndex(*value), step, 0, CorImgGammaSteps() - 1);
        *value = static_cast<int>(CorImgIndexToGamma(index));
    } else {
        *value = spinStep(*value, step, 0, 100);
    }
    showQuantity(dialog, s, field, q, *value);
    return true;
}

// The values of the record checked in the order the user is told of them;
// the gamma range is moved onto the gamma table.  False (after the warning)
// keeps the dialog open.
bool validateStrip(HWND dialog, TestStripRecord& r)
{
    // The mask is tested only for colour types. A grey image has its boxes disabled, so a stored
    // mask of 0 would otherwise block OK with no way to change it.
    if (isColourType(r.imageType) && (r.channels & 7) == 0) {
        warn(dialog, r, kStrNoChannel);
        return false;
    }
    // A combined strip varies one quantity along each axis, so it needs at least two columns and
    // two rows: 1 x 4 passes for plain gamma but is refused for gamma x brightness.
    const int fewest = combined(r.kind) ? 2 : 1;
    if (r.columns < fewest || r.columns > kMaxCells || r.rows < fewest || r.rows > kMaxCells) {
        warn(dialog, r, kStrCellsOutOfRange);
        return false;
    }
    if (r.resize < kMinResize || r.resize > kMaxResize) {
        warn(dialog, r, kStrResizeOutOfRange);
        return false;
    }
    // Only the quantities this kind shows are checked. The others come from the INI file, and a
    // bad value there would give a warning about a field the user cannot see.
    const bool contrast
        = r.kind == kStripContrast || r.kind == kStripGammaContrast || r.kind == kStripBrightnessContrast;
    if (contrast && (r.contrastFrom > 100 || r.contrastTo > 100)) {
        warn(dialog, r, kStrContrastOutOfRange);
        return false;
    }
    const bool brightness
        = r.kind == kStripBrightness || r.kind == kStripGammaBrightness || r.kind == kStripBrightnessContrast;
    if (brightness && (r.brightnessFrom > 100 || r.brightnessTo > 100)) {
        warn(dialog, r, kStrBrightnessOutOfRange);
        return false;
    }
    const bool gamma = r.kind == kStripGamma || r.kind == kStripGammaBrightness || r.kind == kStripGammaContrast;
    if (gamma) {
        // The typed values must lie on the table's span; the nearest
        // entries are what the strip uses.
        const auto outside = [](int g) { return g < firstGamma() || g > lastGamma(); };
        if (outside(r.gammaFrom) || outside(r.gammaTo)) {
            warn(dialog, r, kStrGammaOutOfRange);
            return false;
        }
        // The span was tested before this rounding, so a typed value outside the table is refused
        // and not pulled silently to its nearest end.
        r.gammaFrom = static_cast<int>(CorImgIndexToGamma(gammaIndex(r.gammaFrom)));
        r.gammaTo = static_cast<int>(CorImgIndexToGamma(gammaIndex(r.gammaTo)));
    }
    return true;
}

// The placement is read from the window, so it is saved before EndDialog. It is kept whatever the
// result, so a cancelled dialog is remembered too.
void closeWith(HWND dialog, DialogState& s, INT_PTR result)
{
    SaveWindowPlacement(dialog, s.app, kPlacementSection, placementKey(s.record->kind));
    EndDialog(dialog, result);
}

// ---- Halftone ---------------------------------------------------------------------------------

int typeCount(const TestStripRecord& r)
{
    // The types are counted from the names found in initHalftoneDialog, so before that runs the
    // answer is 0.
    return static_cast<int>(r.typeNames.size());
}

std::string comboItem(HWND combo, int item)
{
    const LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    if (length < 0)
        return {};
    // One character more than the reported length, for the terminator that CB_GETLBTEXT writes.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
    // The reported length can be larger than the text, so the string is cut at the terminator
    // actually written.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The four screen names of a type at the record's output dpi, through the
// hidden combo box the print dither choices fill.
std::vector<std::string> screensOf(HWND dialog, const TestStripRecord& r, int type, int select)
{
    // This combo box is never shown; it only receives the names so that they can be read back.
    // They depend on the type and on the output dpi, so they must be fetched again after either
    // changes.
    const HWND combo = GetDlgItem(dialog, kScreenCombo);
    DtrGetOptions(combo, type, select, r.outputDpi);
    std::vector<std::string> names;
    const LRESULT n = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i)
        names.push_back(comboItem(combo, i));
    return names;
}

// Clears the whole list first, since LB_SETSEL adds to a multiple selection. A negative item
// leaves nothing selected.
void selectOnly(HWND list, int item)
{
    SendMessage(list, LB_SETSEL, FALSE, -1);
    if (item >= 0)
        SendMessage(list, LB_SETSEL, TRUE, item);
}

// Lists and combo box after a change of option, type, screen or dpi.
void showHalftoneChoice(HWND dialog, DialogState& s)
{
    // Redraws everything from the record, so handlers store their change first and then call this.
    // With one type, the type list is live and all its screens are highlighted. With all types,
    // the type list is highlighted whole, the combo box picks a type, and the screen list sets
    // that type's screen. The selection messages sent here raise no change notifications, so the
    // call does not come back to itself.
    TestStripRecord& r = *s.record;
    const bool oneType = r.halftoneOption == kHalftoneOneType;
    if (oneType)
        s.shownType = r.halftoneType;
    const int shown = s.shownType;
    // The bounds test matters when no styles were found: the type is then 0 while halftoneScreens
    // is empty.
    const int screen = shown >= 0 && shown < typeCount(r) ? r.halftoneScreens[static_cast<size_t>(shown)] : 0;
    r.screenNames = screensOf(dialog, r, shown, screen);

    const HWND types = GetDlgItem(dialog, kTypeList);
    const HWND screens = GetDlgItem(dialog, kScreenList);
    SendMessage(screens, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : r.screenNames)
        SendMessage(screens, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (oneType) {
        selectOnly(types, r.halftoneType);
        SendMessage(screens, LB_SETSEL, TRUE, -1);
    } else {
        SendMessage(types, LB_SETSEL, TRUE, -1);
        selectOnly(screens, screen);
    }
    EnableWindow(types, oneType);
    EnableWindow(screens, !oneType);
    SendDlgItemMessage(dialog, kTypeCombo, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
    EnableWindow(GetDlgItem(dialog, kTypeCombo), !oneType);
}

// The order counts: the type names are read first because they bound the stored type and set the
// length of the screen list, and both must be ready before showHalftoneChoice indexes them.
void initHalftoneDialog(HWND dialog, DialogState& s)
{
    TestStripRecord& r = *s.record;
    RestoreWindowPlacement(dialog, s.app, kPlacementSection, placementKey(r.kind));
    SetWindowText(dialog, r.title.c_str());
    if (isColourType(r.imageType)) {
        CheckRadioButton(dialog, kColourRadio, kBilevelRadio, r.halftoneColour);
    } else {
        // The stored choice may be colour from an earlier image, so the record is changed as well
        // as the radio button; the disabled radios could not correct it.
        r.halftoneColour = kHalftoneBilevel;
        CheckRadioButton(dialog, kColourRadio, kBilevelRadio, kBilevelRadio);
        EnableWindow(GetDlgItem(dialog, kColourRadio), FALSE);
        EnableWindow(GetDlgItem(dialog, kBilevelRadio), FALSE);
    }
    CheckRadioButton(dialog, kOneTypeRadio, kAllTypesRadio, r.halftoneOption);

    // The print dither styles without the last (a plain threshold, not a
    // halftone) are the types.
    const HWND combo = GetDlgItem(dialog, kTypeCombo);
    DtrGetStyles(combo, 0);
    const LRESULT styles = SendMessage(combo, CB_GETCOUNT, 0, 0);
    if (styles > 0)
        SendMessage(combo, CB_DELETESTRING, static_cast<WPARAM>(styles - 1), 0);
    r.typeNames.clear();
    for (int i = 0, n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0)); i < n; ++i)
        r.typeNames.push_back(comboItem(combo, i));
    // Bounds a type read from the INI file: 9 with six types becomes 5. The inner max keeps the
    // upper bound at 0 when there are no types, as clamp needs a range that is not reversed.
    r.halftoneType = std::clamp(r.halftoneType, 0, std::max(0, typeCount(r) - 1));
    r.halftoneScreens = parseScreens(readText(r, "HalfOpt"), r.typeNames.size());
    for (const std::string& name : r.typeNames)
        SendDlgItemMessage(dialog, kTypeList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    s.shownType = r.halftoneType;

    limitField(dialog, kDpiEdit, 4);
    limitField(dialog, kHtResizeEdit, 3);
    setNumber(dialog, s, kDpiEdit, r.outputDpi);
    setNumber(dialog, s, kHtResizeEdit, r.resize);
    prepareSpin(dialog, kHtResizeSpin);
    prepareSpin(dialog, kDpiSpin);
    showHalftoneChoice(dialog, s);
    pfx::Request(s.app, REQ_SET_BUSY_CODE, kHelpContext);
}

// The list item a click chose: the caret of a multiple-selection list.
int clickedItem(HWND dialog, int id)
{
    // A click in such a list can clear an item as well as select it, so the selection does not
    // tell which item was hit.
    return static_cast<int>(SendDlgItemMessage(dialog, id, LB_GETCARETINDEX, 0, 0));
}

// OK of the halftone dialog: the dpi and resize checked (false after the
// warning keeps the dialog open), the screen names of the cells collected
// and the halftone choices written.
bool acceptHalftone(HWND dialog, DialogState& s)
{
    TestStripRecord& r = *s.record;
    // The first check of the dpi: typing stores any integer, and an image without a resolution
    // starts at 0 when the INI file has no value.
    if (r.outputDpi < kMinDpi || r.outputDpi > kMaxDpi) {
        warn(dialog, r, kStrDpiOutOfRange);
        return false;
    }
    if (r.resize < kMinResize || r.resize > kMaxResize) {
        warn(dialog, r, kStrResizeOutOfRange);
        return false;
    }
    if (r.halftoneOption == kHalftoneAllTypes) {
        // One cell per type, each with its chosen screen.
        std::vector<std::string> names;
        const HWND combo = GetDlgItem(dialog, kScreenCombo);
        for (int t = 0; t < typeCount(r); ++t) {
            // A different screen for each type, so the combo box is refilled on each pass and only
            // the name at that position is kept.
            const int screen = r.halftoneScreens[static_cast<size_t>(t)];
            DtrGetOptions(combo, t, screen, r.outputDpi);
            names.push_back(comboItem(combo, screen));
        }
        r.screenNames = names;
    } else {
        r.screenNames = screensOf(dialog, r, r.halftoneType, 0);
    }
    // These three keys are written here, at OK, and writeSettings adds the rest after the dialog
    // has closed.
    writeInt(r, "VaryTypeOrScreen", r.halftoneOption == kHalftoneAllTypes ? 1 : 0);
    writeInt(r, "Halftone", r.halftoneType);
    std::string screens;
    // Screens 0, 2, 1 are written as " 0 2 1"; parseScreens skips the leading blank when it reads
    // them back.
    for (int screen : r.halftoneScreens)
        screens += " " + std::to_string(screen);
    if (!r.iniPath.empty())
        WritePrivateProfileString(kSection, "HalfOpt", screens.c_str(), r.iniPath.c_str());
    return true;
}

bool halftoneSpin(HWND dialog, DialogState& s, int spin, int delta)
{
    TestStripRecord& r = *s.record;
    const int step = delta > 0 ? 1 : -1;
    if (spin == kHtResizeSpin) {
        r.resize = spinStep(r.resize, step, kMinResize, kMaxResize);
        setNumber(dialog, s, kHtResizeEdit, r.resize);
        return true;
    }
    if (spin == kDpiSpin) {
        r.outputDpi = spinStep(r.outputDpi, step, kMinDpi, kMaxDpi);
        setNumber(dialog, s, kDpiEdit, r.outputDpi);
        // The screen names change with the dpi, so the lists are rebuilt at each step. A new
        // resize does not affect them.
        showHalftoneChoice(dialog, s);
        return true;
    }
    return false;
}

// Turns a notification into a change of the record, then redraws where the change affects the
// lists. Nothing is validated here beyond list positions; the dpi and resize are checked at OK.
void halftoneCommand(HWND dialog, DialogState& s, int id, int code)
{
    TestStripRecord& r = *s.record;
    std::string text;
    switch (id) {
    case kOneTypeRadio:
    case kAllTypesRadio:
        if (code == BN_CLICKED) {
            r.halftoneOption = id == kOneTypeRadio ? kHalftoneOneType : kHalftoneAllTypes;
            showHalftoneChoice(dialog, s);
        }
        break;
    case kColourRadio:
    case kBilevelRadio:
        if (code == BN_CLICKED)
            r.halftoneColour = id == kColourRadio ? kHalftoneColour : kHalftoneBilevel;
        break;
    case kTypeList:
        if (code == LBN_SELCHANGE && r.halftoneOption == kHalftoneOneType) {
            const int item = clickedItem(dialog, kTypeList);
            if (item >= 0 && item < typeCount(r))
                r.halftoneType = item;
            // Redrawn even when the same item was clicked: the click has already toggled it, and
            // this restores the single highlighted type.
            showHalftoneChoice(dialog, s);
        }
        break;
    case kScreenList:
        if (code == LBN_SELCHANGE && r.halftoneOption == kHalftoneAllTypes) {
            const int item = clickedItem(dialog, kScreenList);
            // The screen belongs to the type shown in the combo box, not to halftoneType, which
            // keeps the choice made for the one-type option.
            if (item >= 0 && item < kHalftoneScreens && s.shownType >= 0 && s.shownType < typeCount(r))
                r.halftoneScreens[static_cast<size_t>(s.shownType)] = item;
            showHalftoneChoice(dialog, s);
        }
        break;
    case kTypeCombo:
        // The combo box is enabled only while all types are shown. It changes which type's screens
        // are on view and leaves the screens chosen for the other types as they are.
        if (code == CBN_SELCHANGE) {
            const int item = static_cast<int>(SendDlgItemMessage(dialog, kTypeCombo, CB_GETCURSEL, 0, 0));
            if (item >= 0 && item < typeCount(r))
                s.shownType = item;
            showHalftoneChoice(dialog, s);
        }
        break;
    case kDpiEdit:
        // Runs while the user types, so on the way to 300 the names are briefly built for 3 and 30
        // dpi.
        if (!s.writing && (code == EN_CHANGE || code == EN_UPDATE) && acceptField(dialog, s, id, false, text)) {
            r.outputDpi = std::atoi(text.c_str());
            showHalftoneChoice(dialog, s);
        }
        break;
    case kHtResizeEdit:
        if (!s.writing && (code == EN_CHANGE || code == EN_UPDATE) && acceptField(dialog, s, id, false, text))
            r.resize = std::atoi(text.c_str());
        break;
    default:
        break;
    }
}

// ---- The command ------------------------------------------------------------------------------

// The main window's extra word at offset 4 holds the record while its
// dialog is open; the word it held before comes back afterwards.
class RecordSlot {
public:
    // The word starts at byte 4 and is as wide as a pointer, so the window class must reserve at
    // least 12 extra bytes in a 64-bit program. A null window stores nothing.
    RecordSlot(HWND app, TestStripRecord* record)
        : m_app(app)
        , m_previous(app ? SetWindowLongPtr(app, 4, reinterpret_cast<LONG_PTR>(record)) : 0)
    {
    }
    ~RecordSlot()
    {
        // The main window may have been destroyed while the dialog ran its own message loop, so it
        // is tested before the old word goes back.
        if (m_app && IsWindow(m_app))
            SetWindowLongPtr(m_app, 4, m_previous);
    }
    // A copy would put the old word back when it ended, while the first slot's dialog still needed
    // the record.
    RecordSlot(const RecordSlot&) = delete;
    RecordSlot& operator=(const RecordSlot&) = delete;

private:
    // Kept in this order to match the constructor, which sets up the window before it swaps the
    // word.
    HWND m_app;
    LONG_PTR m_previous;
};

// The environment lives for one command.
class EnvironmentScope {
public:
    // The environment can be null when memory runs out; releasing it is harmless then, since
    // ReleaseStripEnvironment tests for that.
    explicit EnvironmentScope(HWND app)
        : m_app(app)
        , m_environment(GetStripEnvironment(app))
    {
    }
    ~EnvironmentScope() { ReleaseStripEnvironment(m_app); }
    // A copy's end would free the font and the environment while the first scope still used them.
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;
    StripEnvironment* get() const { return m_environment; }

private:
    HWND m_app;
    StripEnvironment* m_environment;
};

} // namespace

// Runs one menu command from settings to finished strip. It returns the new image, which the
// caller then has to show or free, or -1 for a bad code, no area, no memory, a cancelled dialog or
// a failed build. The area stays the caller's and is not closed here.
int TestStripMenu(HINSTANCE, HWND app, UINT, CORAREA area, int code, ProgressCallback progress)
{
    if (code < kStripGamma || code > kStripHalftone || !area) {
        MessageBeep(MB_OK);
        return -1;
    }
    // Declared first so that it is destroyed last, after the slots and the record, and covers both
    // the dialog and the build.
    EnvironmentScope environment(app);

    RECT rect {};
    // These values stand if a query fails: the image counts as grey, and 0 pixels per metre gives
    // 0 dpi.
    LONG type = IMC_GRAY;
    LONG ppm = 0;
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect);
    CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type);
    CorImgAreaInfo(area, COR_CTL_RESOLUTION, 1, 0, &ppm);
    // Pixels per metre to dpi, in whole numbers. The added 500 makes up for metric values rounded
    // slightly low: 11811 gives 2999994, which alone would be cut to 299, but with 500 added gives
    // 300. The wide type keeps the product from overflowing a 32-bit long.
    const int imageDpi = static_cast<int>((static_cast<long long>(ppm) * 254 + 500) / 10000);
    const std::string caption = CaptionOf(app);

    auto* record = new (std::nothrow) TestStripRecord;
    if (!record) {
        MessageBeep(MB_OK);
        MessageBox(app, Text(kStrNoMemory).c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    // Owns the record from here on, so each return below frees it.
    std::unique_ptr<TestStripRecord> owner(record);
    record->kind = code;
    record->imageType = static_cast<int>(type);
    record->iniPath = ProfilePath(app);
    record->caption = caption;
    record->title = Text(kStrTitleBase + static_cast<UINT>(code));
    readSettings(*record, imageDpi);

    INT_PTR answer = 0;
    {
        // This block puts the main window's word back as soon as the dialog is gone, before the
        // settings are written.
        RecordSlot slot(app, record);
        const bool halftone = code == kStripHalftone;
        const char* name = halftone ? "TSHalftoneDlg" : combined(code) ? "TestStripComboDlg" : "TestStripSimpleDlg";
        answer = DialogBoxParam(
            Module(), name, app, halftone ? TSHalftoneDlgFn : TestStripDlgFn, reinterpret_cast<LPARAM>(record));
    }
    // OK gives 1. Cancel, a dialog that could not be created and one whose state could not be
    // attached all end here, before anything is written to the INI file by this function.
    if (answer != 1)
        return -1;

    if (code == kStripHalftone) {
        // One cell for each name gathered at OK: four screens of one type fill 2 x 2, six types
        // fill 2 columns x 3 rows.
        record->columns = 2;
        record->rows = record->halftoneOption == kHalftoneOneType ? 2 : 3;
    }
    // Written before the build, so the user's choices are kept even when the strip cannot be made.
    writeSettings(*record);

    // The word is set again for the build. This slot was declared after the record's owner, so it
    // is undone first and the window never points at a freed record.
    RecordSlot slot(app, record);
    const CORIMG strip = BuildTestStrip(
        app, area, rect.left, rect.top, rect.right, rect.bottom, code, *record, progress, environment.get());
    if (strip < 0)
        return -1;
    CorImgControl(strip, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return strip;
}

} // namespace conv

using namespace conv;

namespace conv {
namespace {

// The dialog's own set-up function is a template argument, so each use becomes a plain function
// that the tables below can point to.
template<void (*initialise)(HWND, DialogState&)> INT_PTR startDialog(HWND dialog, LPARAM parameter)
{
    DialogState* s = AttachDialogState<DialogState>(dialog, parameter);
    if (!s) {
        // Ending with 0 makes TestStripMenu treat the dialog as cancelled.
        EndDialog(dialog, 0);
        return TRUE;
    }
    initialise(dialog, *s);
    return TRUE;
}

// Bridges the pointer the tables pass and the reference the spin handlers take; s must not be
// null.
template<bool (*step)(HWND, DialogState&, int, int)> bool stepped(HWND dialog, DialogState* s, int id, int delta)
{
    return step(dialog, *s, id, delta);
}

void ended(HWND dialog, DialogState* s, INT_PTR result)
{
    closeWith(dialog, *s, result);
}

// Handles the channel boxes itself and passes edit changes on to stripFieldChanged.
INT_PTR stripCommand(HWND dialog, DialogState* s, int id, int code)
{
    TestStripRecord& r = *s->record;
    switch (id) {
    case kRedBox:
    case kGreenBox:
    case kBlueBox:
        if (code == BN_CLICKED) {
            // Relies on the boxes having consecutive ids: red 132 gives bit 1, green 133 gives 2
            // and blue 134 gives 4, the same bits initStripDialog checks.
            const int bit = 1 << (id - kRedBox);
            r.channels = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? (r.channels | bit) : (r.channels & ~bit);
        }
        return TRUE;
    default:
        // Changes made by setField are skipped here, so only typing reaches the record through
        // this path.
        if (!s->writing && (code == EN_CHANGE || code == EN_UPDATE))
            return stripFieldChanged(dialog, *s, id) ? TRUE : FALSE;
        return FALSE;
    }
}

// False keeps the dialog open with the record as typed, so the user can correct the value and
// press OK again.
bool stripAccepted(HWND dialog, DialogState* s)
{
    return validateStrip(dialog, *s->record);
}

INT_PTR halftoneCommanded(HWND dialog, DialogState* s, int id, int code)
{
    halftoneCommand(dialog, *s, id, code);
    return TRUE;
}

bool halftoneAccepted(HWND dialog, DialogState* s)
{
    return acceptHalftone(dialog, *s);
}

// The spin's own position stays where it is: the dialog writes the field.
const ModalDialog<DialogState> kStripDialog = {&DialogStateOf<DialogState>, &startDialog<&initStripDialog>,
    &stripCommand, &stripAccepted, &ended, &stepped<&stripSpin>, &FreeDialogState<DialogState>, true, false};
// The entries are matched by position, in the same order as in kStripDialog: state lookup, start,
// commands, OK check, close, spin step, release of the state.
const ModalDialog<DialogState> kHalftoneDialog = {&DialogStateOf<DialogState>, &startDialog<&initHalftoneDialog>,
    &halftoneCommanded, &halftoneAccepted, &ended, &stepped<&halftoneSpin>, &FreeDialogState<DialogState>, true, false};

} // namespace
} // namespace conv

// Defines the two exported procedures declared at the top, each running ModalProcedure with its
// own table. They stand outside the namespace to match those extern "C" declarations.
PFX_DIALOG_EXPORT(TestStripDlgFn, ModalProcedure, kStripDialog)

PFX_DIALOG_EXPORT(TSHalftoneDlgFn, ModalProcedure, kHalftoneDialog)
