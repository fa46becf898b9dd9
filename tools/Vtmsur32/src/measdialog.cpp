// The measurement tool's window: the tab control with its pages, the tool
// buttons, the choice of the current measurement, the basic and advanced
// layouts, and the look of the features on every image.
#include "measdialog.h"

#include "meastools.h"

#include "kspfx/glyph.h"
#include "kspfx/standinpage.h"
#include "kspfx/tabsheet.h"

#include "vtproto/appmsg.h"
#include "vtutil/errors.h"
#include "vtutil/resources.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <string>

// Runs the tool window from its settings to its teardown. ShowCommand puts the layout and page
// asked for into ToolState, MakeWindow builds the dialog inside the task's WindowParts, and
// onInitDialog, BuildLayout and ShowPage then read that state. Clicks come in through onCommand
// and windowProc, change the state or call the mouse tools, and end in RefreshButtons. News from
// other parts goes through the Window... functions, which reach the page objects even while no
// window exists. Colours, widths and label fonts are set on an overlay's default objects first and
// then on the objects already drawn.
extern "C" int vtsysIsHeadless(void);

namespace vtmsur {

// The settings code hands the address of a LOGFONT together with kFontBytes to getBinary and
// setBinary. With a structure of another size that count would run past the font or leave part of
// it out.
static_assert(sizeof(LOGFONT) == kFontBytes, "the stored label font is 60 bytes");
// The measurements are stored as four-byte integers, so 88 bytes are 22 of them.
// ReadWindowSettings and WriteWindowSettings use buffers of kKindCount such integers with this
// byte count, so a new feature kind also changes the stored format.
static_assert(kMeasuresBytes == 88, "the stored measurement table is 88 bytes");

namespace {

// ---- Texts ----

enum : UINT {
    kTextFeaturesTab = 9001,
    kTextInputOutputTab = 9002,
    kTextMeasurementsTab = 9003,
    kTextOptionsTab = 9004,
    kTextAdvancedTab = 9005,
    kTextChoiceAdvanced = 10062,
    kTextChoiceBasic = 10063,
    kTipChoice = 15000,
    kTipAutoAdd = 15001,
    kTipAdd = 15002,
    kTipRemove = 15003,
    kTipFeaturesTab = 15004,
    kTipMeasurementsTab = 15005,
    kTipInputOutputTab = 15006,
    kTipOptionsTab = 15007,
    kTipBasic = 15009,
    kTipAdvanced = 15010,
    kTipAdvancedTab = 15011,
    kTipUpdate = 15012,
    kTextNoFiles = 15020,
};

// The tips of the tool buttons are stored under the buttons' own command ids, because
// createToolbar asks for uiText(b.id). A new row in kToolButtons therefore needs a text here with
// the same number.
const VtStringEntry kStrings[] = {
    {kTextFeaturesTab, "図形"},
    {kTextInputOutputTab, "入出力"},
    {kTextMeasurementsTab, "測定値"},
    {kTextOptionsTab, "オプション"},
    {kTextAdvancedTab, "詳細オプション"},
    {kTextChoiceAdvanced, "図形選択.:"},
    {kTextChoiceBasic, "測定値表示.:"},
    {kTipChoice, "新しい図形と選択した図形に表示する測定値を選びます"},
    {kTipAutoAdd, "新しい図形の測定値を測定値表に自動的に追加します"},
    {kTipAdd, "選択した図形の測定値を測定値表に追加します"},
    {kTipRemove, "選択した測定値を測定値表から削除します"},
    {kTipFeaturesTab, "図形とその統計値を表示します"},
    {kTipMeasurementsTab, "測定値表と合否判定を表示します"},
    {kTipInputOutputTab, "測定データの読み込みと保存"},
    {kTipOptionsTab, "測定のオプションを設定します"},
    {kTipBasic, "簡易測定の画面に切り替えます"},
    {kTipAdvanced, "詳細測定の画面に切り替えます"},
    {kTipAdvancedTab, "詳細なオプションを設定します"},
    {kTipUpdate, "全ての図形の測定値を再計算します"},
    {kTextNoFiles,
        "このツールは測定ファイルを読み書きしません。図形の作成と測定はマクロ (VtMeasAdd, VtMeasGet) "
        "でも行えます。"},
    {kButtonSelect, "図形を選択します"},
    {1054, "点を測定します"},
    {1055, "近似直線を測定します"},
    {1056, "長さを測定します"},
    {1057, "近似円を測定します"},
    {1058, "円を測定します"},
    {1059, "近似円弧を測定します"},
    {1060, "矩形を測定します"},
    {1061, "面積を測定します"},
    {1062, "トレースを測定します"},
    {kButtonDeleteSelected, "選択した図形を削除します"},
    {kButtonDeleteAll, "全ての図形を削除します"},
    {1071, "2つの図形の間隔を測定します"},
    {1072, "2本の直線を描いて角度を測定します"},
    {1073, "2本の直線の角度を測定します"},
    {1074, "水平方向の幅を測定します"},
    {1075, "垂直方向の幅を測定します"},
    {1076, "曲線の幅を測定します"},
    {1077, "垂直距離を測定します"},
    {1078, "スポットを数えます"},
    {1082, "選択した測定値を画像に書き込みます"},
};
const vtutil::StringTable g_strings(kStrings);

HINSTANCE module()
{
    // The address of this very function tells which module holds the code, so texts are looked up
    // in the tool's module and not in the program that loaded it. The static keeps the answer
    // after the first call.
    static const HINSTANCE instance = vtsysModuleFromAddress(reinterpret_cast<const void*>(&module));
    return instance;
}

std::string uiText(UINT id)
{
    return vtutil::LoadText(module(), id);
}

// ---- Template 1 ----

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Places are in dialog units and hold for the moment of creation; moveRows shifts the left column
// once the tool bar's real height is known. kIdBasic and kIdAdvanced share one rectangle, of which
// BuildLayout shows one at a time. kIdToolbarPlace lacks WS_VISIBLE, as createToolbar merely reads
// its position.
const VtDlgItem kItems[] = {
    {kIdToolsGroup, "BUTTON", "測定ツール", kChild | BS_GROUPBOX, 0, 4, 2, 108, 96},
    {kIdToolbarPlace, "STATIC", "", WS_CHILD | SS_LEFT, 0, 10, 12, 10, 10},
    {kIdDisplayFeatures, "BUTTON", "測定図形を表示", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 8, 102, 100, 10},
    {kIdManualGroup, "BUTTON", "マニュアル測定", kChild | BS_GROUPBOX, 0, 4, 114, 108, 36},
    {kIdChoiceLabel, "STATIC", "", kChild | SS_LEFT, 0, 8, 124, 100, 8},
    {kIdChoice, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 8, 134, 100, 100},
    // The check box between the buttons wide enough for its mark and its
    // whole label.
    {kIdAdd, "BUTTON", "追加 >", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 4, 154, 28, 14},
    {kIdAutoAdd, "BUTTON", "自動追加", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 34, 156, 49, 10},
    {kIdRemove, "BUTTON", "削除 <", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 84, 154, 28, 14},
    {kIdBasic, "BUTTON", "簡易測定", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 4, 172, 52, 14},
    {kIdAdvanced, "BUTTON", "詳細測定...", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 4, 172, 52, 14},
    {kIdUpdate, "BUTTON", "更新", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 60, 172, 52, 14},
    {kIdTabs, WC_TABCONTROL, "", kChild | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 116, 2, 290, 210},
};
// The thick frame lets the user resize the window; WM_SIZE then has placePage stretch the tab
// control and the page. At the start the tabs end at 116 + 290 = 406 of the 410 units of width.
const VtDlgTemplate kTemplate
    = {nullptr, 1, "マニュアル測定", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, 0, 0, 410,
        216, kItems, vtutil::ItemCount(kItems), "MS UI Gothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

// The rows of controls that move with the tool bar's height.
constexpr int kMovedRows[]
    = {kIdManualGroup, kIdChoiceLabel, kIdChoice, kIdAdd, kIdAutoAdd, kIdRemove, kIdBasic, kIdAdvanced, kIdUpdate};
// Controls hidden in the basic layout. kIdAdvanced is left out because it shows in exactly the
// opposite case, and kIdUpdate because it stays in both layouts.
constexpr int kAdvancedOnly[] = {kIdManualGroup, kIdChoiceLabel, kIdChoice, kIdAdd, kIdAutoAdd, kIdRemove, kIdBasic};

// ---- The tool buttons ----

struct ToolButton {
    UINT id;
    int type; // FeatureType, -1 none
};
// The order of the rows is the order of the buttons on the bar. Type -1 marks buttons that run a
// command instead of arming a tool; onCommand handles those by id before it asks ToolOfButton.
constexpr ToolButton kToolButtons[] = {
    {kButtonSelect, -1},
    {1054, kKindPoint},
    {1056, kKindLine},
    {1060, kKindRect},
    {1058, kKindCircle},
    {1062, kKindTrace},
    {1061, kKindPolygon},
    {1055, kKindBestFitLine},
    {1057, kKindBestFitCircle},
    {1059, kKindBestFitArc},
    {1071, kKindDistance},
    {1072, kKindAngle},
    {1073, kKindLineAngle},
    {1074, kKindHThickness},
    {1075, kKindVThickness},
    {1076, kKindCThickness},
    {1077, kKindPerpDistance},
    {1078, kKindSpotCount},
    {1082, kKindWriteValues},
    {kButtonDeleteSelected, -1},
    {kButtonDeleteAll, -1},
};

// The picture drawn for a button.
pfx::Glyph glyphOf(UINT id)
{
    // The letters given to the drawing calls are colour keys that glyphColour turns into real
    // colours when the bar is drawn. An id without a case gets an empty picture.
    pfx::Glyph g;
    switch (id) {
    case kButtonSelect:
        g.line(4, 1, 4, 12);
        g.line(4, 1, 11, 8);
        g.line(11, 8, 7, 8);
        g.line(7, 8, 10, 13);
        g.line(7, 9, 4, 12);
        break;
    case 1054:
        g.line(3, 7, 12, 7, 'r');
        g.line(8, 2, 8, 12, 'r');
        break;
    case 1056:
        g.line(2, 12, 13, 2);
        break;
    case 1060:
        g.box(2, 3, 13, 11);
        break;
    case 1058:
        g.circle(7.5, 7, 5.5);
        break;
    case 1062:
        g.line(1, 10, 4, 4);
        g.line(4, 4, 8, 9);
        g.line(8, 9, 11, 3);
        g.line(11, 3, 14, 8);
        break;
    case 1061:
        g.line(2, 11, 5, 2);
        g.line(5, 2, 13, 4);
        g.line(13, 4, 11, 12);
        g.line(11, 12, 2, 11);
        break;
    case 1055:
        g.line(1, 11, 14, 3);
        // The offsets put the dots beside the fitted line, not on it. For x = 3, 7 and 11 the
        // integer arithmetic gives y = 8, 9 and 3, while the line passes at about 9.8, 7.3 and
        // 4.8: two dots on one side, the middle one on the other.
        for (int x : {3, 7, 11})
            g.dot(x, 10 - (x - 1) * 8 / 13 - 1 + (x == 7 ? 3 : 0), 'r');
        break;
    case 1057:
        g.circle(7.5, 7, 5.5);
        g.dot(2, 7, 'r');
        g.dot(13, 7, 'r');
        g.dot(8, 1, 'r');
        break;
    case 1059:
        g.circle(7.5, 11, 6.5, '#', 0, 180);
        g.dot(1, 11, 'r');
        g.dot(8, 4, 'r');
        g.dot(14, 11, 'r');
        break;
    case 1071:
        g.dot(2, 7, 'r');
        g.dot(13, 7, 'r');
        g.line(3, 7, 12, 7);
        g.line(3, 5, 3, 9);
        g.line(12, 5, 12, 9);
        break;
    case 1072:
    case 1073:
        g.line(2, 12, 14, 12);
        g.line(2, 12, 12, 2);
        // The two angle tools share one drawing and differ in the colour of the arc alone: red for
        // 1072, green for 1073.
        g.circle(2, 12, 7, id == 1072 ? 'r' : 'g', 5, 40);
        break;
    case 1074:
        g.line(2, 2, 2, 12);
        g.line(13, 2, 13, 12);
        g.line(3, 7, 12, 7, 'r');
        break;
    case 1075:
        g.line(2, 2, 13, 2);
        g.line(2, 12, 13, 12);
        g.line(7, 3, 7, 11, 'r');
        break;
    case 1076:
        g.circle(7.5, 14, 11, '#', 40, 140);
        g.circle(7.5, 14, 5, '#', 20, 160);
        g.line(7, 4, 7, 8, 'r');
        break;
    case 1077:
        g.line(1, 12, 14, 12);
        g.line(8, 2, 8, 11, 'r');
        g.dot(8, 1);
        break;
    case 1078:
        g.box(1, 1, 14, 13);
        for (const auto& [x, y] : std::initializer_list<std::pair<int, int>> {{4, 4}, {10, 5}, {6, 9}, {11, 10}})
            g.box(x - 1, y - 1, x + 1, y + 1, 'r');
        break;
    case 1082:
        g.line(3, 2, 12, 2);
        g.line(7, 2, 7, 12);
        g.line(5, 12, 9, 12);
        break;
    case kButtonDeleteSelected:
    case kButtonDeleteAll:
        g.line(3, 3, 12, 12, 'r');
        g.line(12, 3, 3, 12, 'r');
        if (id == kButtonDeleteAll)
            g.box(1, 1, 14, 14);
        break;
    default:
        break;
    }
    return g;
}

COLORREF glyphColour(char c, bool enabled)
{
    // The disabled state comes before the letter, so a greyed button loses its red and green parts
    // too. Letters other than 'r' and 'g', the default '#' among them, are drawn black.
    if (!enabled)
        return GetSysColor(COLOR_GRAYTEXT);
    switch (c) {
    case 'r':
        return RGB(208, 0, 0);
    case 'g':
        return RGB(0, 128, 0);
    default:
        return RGB(0, 0, 0);
    }
}

// ---- Helpers ----

ToolState* stateOf(MeasurementTask& task)
{
    // Looking at the state must not create it, hence false. The result is null before the tool was
    // first used, and callers either test for that or pass it on to helpers such as attribute and
    // lineWidthOf that take null.
    return task.state(false);
}

bool macroRunning(MeasurementTask& task)
{
    // Either sign is enough: the flag in the tool's own state, or the program's answer. The second
    // also works while there is no state yet.
    const ToolState* s = stateOf(task);
    return (s && s->macroRunning) || pfx::MacroRunning(task.MainWindow());
}

void record(MeasurementTask& task, const std::string& statement)
{
    // What a running macro causes is not recorded, otherwise playing a macro while recording would
    // write its effects down a second time beside the call itself.
    if (!macroRunning(task))
        RecordStatement(task, statement);
}

const char* showConstant(int page)
{
    switch (page) {
    case kPageFeatures:
        return "MEASSHOW_SHOWFEATURES";
    case kPageMeasurements:
        return "MEASSHOW_SHOWMEASUREMENTS";
    case kPageInputOutput:
        return "MEASSHOW_SHOWINPUTOUTPUT";
    case kPageOptions:
        return "MEASSHOW_SHOWOPTIONS";
    case kPageAdvancedOptions:
        return "MEASSHOW_SHOWADVOPTIONS";
    default:
        return "MEASSHOW_SHOW";
    }
}

// A page that is not there: an empty child window with one line of text.
class StandInPage : public MeasurementPage {
public:
    explicit StandInPage(std::string line)
        : m_line(std::move(line))
    {
    }
    ~StandInPage() override
    {
        // The window is a child of the tool window and may have been destroyed together with it
        // while this object lived on in WindowParts, so the handle is tested before use.
        if (m_window && IsWindow(m_window))
            ::DestroyWindow(m_window);
    }
    HWND Create(HWND toolWindow, const RECT& area) override
    {
        // The text keeps 8 pixels of margin on each side and is at least 10 pixels wide and high:
        // an area 100 wide gives 84, one 20 wide gives 10 instead of 4.
        m_window = CreateWindowEx(0, "STATIC", m_line.c_str(), WS_CHILD | SS_LEFT, area.left + 8, area.top + 8,
            std::max<int>(10, area.right - area.left - 16), std::max<int>(10, area.bottom - area.top - 16), toolWindow,
            nullptr, nullptr, nullptr);
        return m_window;
    }
    // A handle whose window has gone counts as no window. ShowPage relies on this to call Create
    // again after the tool window was closed and reopened, since the page objects outlive the
    // dialog.
    HWND Window() const override { return m_window && IsWindow(m_window) ? m_window : nullptr; }
    void Place(const RECT& area) override
    {
        if (Window())
            SetWindowPos(m_window, nullptr, area.left + 8, area.top + 8, std::max<int>(10, area.right - area.left - 16),
                std::max<int>(10, area.bottom - area.top - 16), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void Refresh(bool) override { }
    void LoadSettings(const PageStore&) override { }
    void SaveSettings(PageStore&) override { }

private:
    std::string m_line;
    HWND m_window = nullptr;
};

} // namespace

// ---- Tool buttons ----

UINT ToolButtonOf(int type)
{
    // Three kinds have no row of their own in kToolButtons and light the button of a related tool:
    // the best-fit point that of 1054, the reference line and the perpendicular point that of
    // 1077.
    if (type == kKindBestFitPoint)
        return 1054;
    if (type == kKindReferenceLine || type == kKindPerpPoint)
        return 1077;
    // The test for type >= 0 keeps -1, no tool armed, from matching the command buttons, which
    // carry -1 as well. The answer 0 then means that no button is to be pressed.
    for (const ToolButton& b : kToolButtons)
        if (b.type == type && type >= 0)
            return b.id;
    return 0;
}

int ToolOfButton(UINT command)
{
    // The answer -1 stands both for an unknown id and for a button that is a command, so a caller
    // that must tell them apart checks the command ids first. 1077 yields kKindPerpDistance, not
    // the two kinds that merely light that button.
    for (const ToolButton& b : kToolButtons)
        if (b.id == command)
            return b.type;
    return -1;
}

// ---- Settings ----

LOGFONT DefaultLabelFont()
{
    // The stock system font supplies the fields not set here, such as the character set. Width 0
    // lets GDI pick the width that suits the height; keeping the system font's width would distort
    // the letters at height 16.
    LOGFONT font {};
    if (HGDIOBJ system = GetStockObject(SYSTEM_FONT))
        GetObject(system, sizeof font, &font);
    font.lfHeight = 16;
    font.lfWidth = 0;
    font.lfWeight = 700;
    // Covers a system font that could not be read or has no face name, so that the label font is
    // never nameless.
    if (font.lfFaceName[0] == '\0')
        std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "System");
    return font;
}

WindowSettings ReadWindowSettings(const PageStore& store)
{
    WindowSettings w;
    w.font = DefaultLabelFont();
    LOGFONT font {};
    // Read into a separate structure, so that the default set above stays whole when nothing
    // usable is stored.
    if (store.getBinary("DisplayFont", &font, kFontBytes)) {
        // The stored bytes need not hold a terminated name; without this, code that reads the face
        // as a C string could run past the array.
        font.lfFaceName[LF_FACESIZE - 1] = '\0';
        w.font = font;
    }
    const int autoAdd = store.getInt("AutoAdd", 1);
    w.autoAdd = autoAdd != 0;
    int32_t measures[kKindCount] = {};
    // The table is taken whole or not at all. Each entry must lie between -1, the type's own
    // measurement, and kValueCount - 1; one entry outside that range leaves the defaults of
    // `w.measures` in place, because these numbers later serve as indexes and codes.
    if (store.getBinary("CurrentMeasures", measures, kMeasuresBytes)
        && std::all_of(std::begin(measures), std::end(measures), [](int32_t m) { return m >= -1 && m < kValueCount; }))
        std::copy(std::begin(measures), std::end(measures), w.measures.begin());
    // The key ShowPassFail holds the choice of layout. When it is absent the window opens in the
    // advanced layout.
    w.advanced = store.getInt("ShowPassFail", 1) != 0;
    // The layout has to be read before the page, since a page stored under the advanced layout may
    // have no tab in the basic one and is then replaced by the features page.
    w.page = PageInLayout(store.getInt("CurrentPage", kPageFeatures), w.advanced);
    return w;
}

void WriteWindowSettings(const WindowSettings& w, PageStore& store)
{
    store.setInt("AutoAdd", w.autoAdd ? 1 : 0);
    // The state keeps plain ints; the copy fixes the stored width at four bytes an entry. The
    // current page is not written here: ShowPage and SaveWindowSettings store it themselves.
    int32_t measures[kKindCount] = {};
    std::copy(w.measures.begin(), w.measures.end(), std::begin(measures));
    store.setBinary("CurrentMeasures", measures, kMeasuresBytes);
    store.setInt("ShowPassFail", w.advanced ? 1 : 0);
    store.setBinary("DisplayFont", &w.font, kFontBytes);
}

int PageInLayout(int page, bool advanced)
{
    // Page numbers come from settings and macro codes, so a number out of range is turned into the
    // features page and not refused. In the basic layout the measurement table and the advanced
    // options get the same answer, while the options page stays as it is.
    if (page < 0 || page >= kPageCount)
        return kPageFeatures;
    if (!advanced && (page == kPageMeasurements || page == kPageAdvancedOptions))
        return kPageFeatures;
    return page;
}

TabMap TabsOf(bool advanced)
{
    TabMap m;
    if (advanced) {
        // With five tabs the tab number and the page number are the same, so both arrays are the
        // identity.
        m.count = 5;
        for (int i = 0; i < kPageCount; ++i)
            m.tabToPage[static_cast<size_t>(i)] = m.pageToTab[static_cast<size_t>(i)] = i;
        return m;
    }
    // The two arrays must stay inverse to each other. In the basic layout tab 1 shows page 2,
    // input/output, so pageToTab[2] is 1; -1 marks a page without a tab and a tab that does not
    // exist.
    m.count = 3;
    m.tabToPage = {kPageFeatures, kPageInputOutput, kPageOptions, -1, -1};
    m.pageToTab = {0, -1, 1, 2, -1};
    return m;
}

// ---- The look ----

COLORREF ColourOfIndex(int index)
{
    // A COLORREF holds blue, green and red from the high byte down, so 0x0000FF is red and
    // 0xFF0000 blue. An index outside 0 to 7 gives red as well. ApplyColour searches this table
    // backwards from colour to index, so the eight entries have to stay distinct.
    constexpr COLORREF kTable[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF, 0};
    return index >= 0 && index < static_cast<int>(std::size(kTable)) ? kTable[index] : kTable[0];
}

namespace {

constexpr int kAttrFeatureColour = 1;
constexpr int kAttrAngle180 = 10;
constexpr int kAttrLabelColour = 2;
constexpr int kAttrMeasureColour = 40;
constexpr int kAttrDigits = 51;
constexpr int kAttrLabelMode = 52;
constexpr int kAttrLineWidth = 53;

int attribute(const ToolState* s, int code, int fallback)
{
    int value = fallback;
    // The fallback is returned in two cases: without a tool state, and when the options do not
    // know the code. Callers therefore need no test of their own before the tool was used.
    if (!s || !GetMeasurementAttribute(s->options, code, value))
        return fallback;
    return value;
}

int colourCode(int kind)
{
    // A kind that is neither features nor measurements is treated as labels.
    return kind == kColourFeatures    ? kAttrFeatureColour
        : kind == kColourMeasurements ? kAttrMeasureColour
                                      : kAttrLabelColour;
}

COLORREF colourOf(const ToolState* s, int kind)
{
    return ColourOfIndex(attribute(s, colourCode(kind), 0));
}

int lineWidthOf(const ToolState* s)
{
    // Held between 1 and 99 whatever the options contain: 0 becomes 1 and 250 becomes 99.
    return std::clamp(attribute(s, kAttrLineWidth, 1), 1, 99);
}

void labelLook(const ToolState* s, CkGraphObjText* label)
{
    // Callers pass GetLabelObj() straight in, and an object without a label gives null here.
    if (!label)
        return;
    label->SetRectStyle(0);
    label->SetTextColor(colourOf(s, kColourLabels));
    label->ModifyStyle(GOS_EDITPROPS, 0);
    label->SetBoolParam(BP_AUTOSIZE, 1);
    // Without a tool state the labels get the built-in default font; otherwise the stored font
    // with the height, weight and face that the attribute commands set.
    label->SetLogfont(s ? LabelFontOf(*s) : DefaultLabelFont());
    label->SetBoolParam(BP_WORDWRAP, 0);
    label->SetBoolParam(BP_CENTERED, 1);
    label->SetBoolParam(BP_AUTOSIZE, 1);
}

// The defaults of the table, by group.
struct Default {
    const CRuntimeClass* cls;
    int shape;
    unsigned group;
};

const Default* defaults(size_t& count)
{
    // A row is found by class and shape together, as shape 0 occurs for several classes. The group
    // decides which colour option the row follows and which calls of PrepareDefaultObjects touch
    // it. The table is static, so the pointer handed out stays valid.
    static const Default kDefaults[] = {
        {RUNTIME_CLASS(CkGraphObjPoint), 0, kGroupFeatures},
        {RUNTIME_CLASS(CkGraphObjPoint), 16, kGroupFeatures},
        {RUNTIME_CLASS(CkGraphObjPoint), 3, kGroupFeatures},
        {RUNTIME_CLASS(CkGraphObjLine), 0, kGroupFeatures},
        {RUNTIME_CLASS(CkGraphObjLine), 1, kGroupFeatures},
        {RUNTIME_CLASS(CkGraphObjPoly), 0, kGroupFeatures},
        {RUNTIME_CLASS(CkGraphObjPoly), 4, kGroupFeatures},
        {RUNTIME_CLASS(CkGraphObjRect), 0, kGroupFeatures},
        {RUNTIME_CLASS(CkGraphObjCircle2Point), 0, kGroupFeatures},
        {RUNTIME_CLASS(CkGraphObjEllipse), 2, kGroupFeatures},
        {RUNTIME_CLASS(CkGraphObjEllipse), 31, kGroupFeatures},
        {RUNTIME_CLASS(CkGraphObjPoint), 13, kGroupMeasurements},
        {RUNTIME_CLASS(CkGraphObjLine), 11, kGroupMeasurements},
        {RUNTIME_CLASS(CkGraphObjPoly), 12, kGroupMeasurements},
        {RUNTIME_CLASS(CkGraphObjLine), 32, kGroupMeasurements},
        {RUNTIME_CLASS(CkGraphObjPoly), 5, kGroupMeasurements},
        {RUNTIME_CLASS(CkGraphObjRect), 26, kGroupMeasurements},
    };
    count = std::size(kDefaults);
    return kDefaults;
}

void lookOf(const ToolState* s, const Default& d, CkGraphObj* o)
{
    const bool line = d.cls == RUNTIME_CLASS(CkGraphObjLine);
    const bool poly = d.cls == RUNTIME_CLASS(CkGraphObjPoly);
    o->SetPenColor(colourOf(s, d.group == kGroupFeatures ? kColourFeatures : kColourMeasurements));
    // Lines get no rectangle style. Of the others just the rectangle of shape 26 gets style 3, the
    // rest style 0.
    if (!line)
        o->SetRectStyle(d.cls == RUNTIME_CLASS(CkGraphObjRect) && d.shape == 26 ? 3 : 0);
    if (line || poly) {
        // Long bars at both ends mark the plain measured line, shape 0, and the line preview,
        // shape 32. The other lines and the open and closed traces are set to no ending
        // explicitly, so nothing of an earlier setting remains.
        const int ending = line && (d.shape == 0 || d.shape == 32) ? GLE_LONGBAR : GLE_NONE;
        o->SetLineEnding(0, ending);
        o->SetLineEnding(1, ending);
    }
    if (d.cls == RUNTIME_CLASS(CkGraphObjPoint)) {
        auto* point = static_cast<CkGraphObjPoint*>(o);
        // A point's mark is put together from elements, and this function runs again on the same
        // default object after a colour change. The clearing element goes first so that the mark
        // is built anew each time and does not grow.
        point->AddElement(EK_CLEAR);
        point->AddElement(d.shape == 3 ? EK_SMALLCIRCLE : EK_CIRCLE);
        // Shape 3 becomes a small circle with a small diagonal cross, shape 13 a circle with a
        // diagonal cross, and the remaining point shapes a circle with an upright cross.
        point->AddElement(d.shape == 3 ? EK_SMALLDIAGCROSS : d.shape == 13 ? EK_DIAGCROSS : EK_CROSS);
    }
    if (d.cls == RUNTIME_CLASS(CkGraphObjCircle2Point))
        static_cast<CkGraphObjRectBase*>(o)->SetSquare(TRUE);
    // This flag counts in the last branch below alone. A preview line of shape 32 also satisfies
    // it, but the preview branch catches that shape first, so the order of the branches matters.
    const bool wide = (line && d.shape != 0) || (poly && (d.shape == 4 || d.shape == 12))
        || (d.cls == RUNTIME_CLASS(CkGraphObjEllipse) && d.shape == 2) || d.shape == 13 || d.shape == 26;
    if (d.shape == 31 || d.shape == 32) {
        o->ModifyStyle(GOS_LABEL_MASK, 0); // a preview has no label
    } else if (d.cls == RUNTIME_CLASS(CkGraphObjPoly) && d.shape == 5) {
        // A spot's outline is part of its count: not picked, no label.
        o->ModifyStyle(GOS_EDITPROPS | GOS_NOTIFY | GOS_DELETABLE | GOS_HITTEST, 0);
        o->ModifyStyle(GOS_LABEL_MASK, 0);
    } else if (d.cls == RUNTIME_CLASS(CkGraphObjPoint) && d.shape == 3) {
        // Fit points follow their option: the label is centred, and hidden as well while fit
        // points are not shown. Without a tool state they count as not shown.
        const bool shown = s && s->options.showFitPoints;
        o->ModifyStyle(shown ? 0x10000800 : 0x800, shown ? GOS_LABEL_CENTER : GOS_LABEL_CENTER | GOS_LABELHIDDEN);
    } else {
        o->ModifyStyle(wide ? 0xE00 : GOS_EDITPROPS, GOS_LABEL_CENTER);
    }
    if (d.cls == RUNTIME_CLASS(CkGraphObjPoint) || (line && d.shape != 32))
        o->SetLabelOffset(5, 5);
}

} // namespace

LOGFONT LabelFontOf(const ToolState& s)
{
    LOGFONT font = s.labelFont;
    // A state whose font was never loaded holds a zeroed LOGFONT. The default then fills in the
    // remaining fields before height, weight and face are laid over it; a fresh state gives the
    // system font's other fields with height 12, weight 400 and its own face.
    if (font.lfFaceName[0] == '\0' && font.lfHeight == 0)
        font = DefaultLabelFont();
    font.lfHeight = s.fontHeight;
    font.lfWeight = s.fontWeight;
    // The face comes from a string of free length and is cut to what the fixed array holds,
    // terminator included.
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", s.fontFace.c_str());
    return font;
}

void PrepareDefaultObjects(MeasurementTask& task, CkGraphOverlay* overlay, unsigned groups)
{
    if (!overlay)
        return;
    const ToolState* s = stateOf(task);
    // The object of the base class with shape -1 is the general default. It is set first, and the
    // rows of the table then refine single classes and shapes.
    if (CkGraphObj* generic = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObj), -1)) {
        generic->ModifyStyle(GOS_DELETABLE, 0);
        generic->SetPenWidth(lineWidthOf(s));
    }
    size_t count = 0;
    const Default* table = defaults(count);
    for (size_t i = 0; i < count; ++i) {
        const Default& d = table[i];
        CkGraphObj* o = overlay->GetDefaultObj(d.cls, d.shape);
        if (!o)
            continue;
        // The two tests are separate on purpose. Look and width depend on the group of the row,
        // while the label look is applied to each row found as soon as kGroupLabels is asked for.
        // A call with kGroupLabels alone thus leaves pen colours and widths as they are.
        if (groups & d.group) {
            lookOf(s, d, o);
            o->SetPenWidth(lineWidthOf(s));
        }
        if (groups & kGroupLabels)
            labelLook(s, o->GetLabelObj());
    }
    // The measurement text: yellow Courier of height 16.
    if (auto* t
        = static_cast<CkGraphObjText*>(overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjText), kShapeValueText))) {
        // This text is set up on each call, whichever groups were asked for, since it follows none
        // of the options.
        t->SetRectStyle(0);
        t->SetTextColor(0x00FFFF);
        t->SetBoolParam(BP_AUTOSIZE, 1);
        LOGFONT font {};
        font.lfHeight = 16;
        font.lfPitchAndFamily = FF_MODERN;
        std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "Courier");
        t->SetLogfont(font);
        t->ModifyStyle(0, 0x2B00);
    }
}

void PrepareDefaultObjects(MeasurementTask& task, CkGraphOverlay* overlay)
{
    PrepareDefaultObjects(task, overlay, kGroupAll);
}

void GiveLabelLook(MeasurementTask& task, CkGraphObjText* label)
{
    labelLook(stateOf(task), label);
}

COLORREF ColourOfShape(MeasurementTask& task, int shape, COLORREF otherwise)
{
    const ToolState* s = stateOf(task);
    // The shape number alone decides: 3 gives the feature colour, 13 the measurement colour, and
    // 31, a preview, the colour the caller passed in.
    if (shape < 10)
        return colourOf(s, kColourFeatures);
    if (shape < 30)
        return colourOf(s, kColourMeasurements);
    return otherwise;
}

int LineWidthOf(MeasurementTask& task)
{
    return lineWidthOf(stateOf(task));
}

void ApplyColour(MeasurementTask& task, int kind, COLORREF rgb)
{
    ToolState* s = task.state(true);
    if (!s || kind < kColourFeatures || kind > kColourLabels)
        return;
    // The options store an index and not a colour, so the colour must be one of the eight of
    // ColourOfIndex. Another value is reported on stderr and changes nothing, neither the options
    // nor the drawing.
    int index = -1;
    for (int i = 0; i < 8; ++i)
        if (ColourOfIndex(i) == rgb)
            index = i;
    if (index < 0) {
        std::fprintf(stderr, "ﾏﾆｭｱﾙ測定: the colour %06lX is not one of the eight the features are drawn in\n",
            static_cast<unsigned long>(rgb));
        return;
    }
    // The preview has to go before the recolouring. Its shapes, 31 and 32, fall in none of the
    // ranges tested below, so it would stay on the image in the old colour.
    RemoveRubberBand(task);
    (kind == kColourFeatures              ? s->options.featureColour
            : kind == kColourMeasurements ? s->options.measureColour
                                          : s->options.labelColour)
        = index;
    const unsigned group = kind == kColourFeatures ? kGroupFeatures
        : kind == kColourMeasurements              ? kGroupMeasurements
                                                   : kGroupLabels;
    for (const pfx::ImageWindow& w : pfx::ImageWindows(task.MainWindow())) {
        CkGraphOverlay* overlay = OverlayOfImage(task, w.image);
        MeasurementDocument* d = task.documentOf(w.image);
        if (!overlay || !d)
            continue;
        // The default objects come first, for features drawn from now on; the loop after it brings
        // the existing ones into line. Just the group of the changed colour is prepared, so the
        // other looks are not disturbed.
        PrepareDefaultObjects(task, overlay, group);
        for (int i = 0; i < d->Count(); ++i) {
            MeasurementFeature& f = *d->FeatureAt(i);
            // A feature can have two objects on the overlay. The second is often absent, and the
            // first may be too, so a null result is passed over.
            for (int which = 0; which < 2; ++which) {
                CkGraphObj* o = ObjectOfFeature(overlay, f, which);
                if (!o)
                    continue;
                const int shape = o->GetShape();
                if (kind == kColourLabels)
                    labelLook(s, o->GetLabelObj());
                else if (kind == kColourFeatures && shape < 10)
                    o->SetPenColor(rgb);
                else if (kind == kColourMeasurements && shape >= 10 && shape < 30)
                    o->SetPenColor(rgb);
            }
            // The outlines of counted spots are kept in a list of ids of their own and are not
            // among the two objects visited above, so they need this extra step.
            if (kind == kColourMeasurements)
                for (long id : f.spotObjectIds)
                    if (CkGraphObj* o = overlay->GetObjectA(id))
                        o->SetPenColor(rgb);
        }
        overlay->InvalObjAll();
    }
}

void ApplyDisplaySettings(MeasurementTask& task)
{
    ToolState* s = task.state(true);
    if (!s)
        return;
    // Shown with 3 to 20 significant digits, 7 when the option gives no answer. The clamped number
    // is also what the comparison with the document uses, so an option of 50 does not make the
    // labels new each time.
    const int digits = std::clamp(attribute(s, kAttrDigits, 7), 3, 20);
    const int labelMode = attribute(s, kAttrLabelMode, 1);
    for (const pfx::ImageWindow& w : pfx::ImageWindows(task.MainWindow())) {
        CkGraphOverlay* overlay = OverlayOfImage(task, w.image);
        MeasurementDocument* d = task.documentOf(w.image);
        if (!overlay || !d)
            continue;
        PrepareDefaultObjects(task, overlay, kGroupLabels);
        if (CkGraphObj* generic = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObj), -1))
            generic->SetPenWidth(lineWidthOf(s));
        size_t count = 0;
        const Default* table = defaults(count);
        // The call above prepared the labels alone, which leaves the pen width of the table's
        // objects untouched. They are given the new width here without their colours being set
        // again.
        for (size_t i = 0; i < count; ++i)
            if (CkGraphObj* o = overlay->GetDefaultObj(table[i].cls, table[i].shape))
                o->SetPenWidth(lineWidthOf(s));
        // Compared before the document takes the new number; afterwards the difference would be
        // lost and the label texts would keep the old digits.
        const bool digitsChanged = d->significantDigits != digits;
        d->significantDigits = digits;
        // Set on a real change alone, so that a mere change of font or width does not go through
        // the document's label mode.
        if (d->LabelMode() != labelMode)
            d->SetLabelMode(labelMode);
        for (int i = 0; i < d->Count(); ++i) {
            MeasurementFeature& f = *d->FeatureAt(i);
            for (int which = 0; which < 2; ++which)
                if (CkGraphObj* o = ObjectOfFeature(overlay, f, which))
                    o->SetPenWidth(lineWidthOf(s));
            // New texts are made when the digits changed; showing the label afterwards is needed
            // in any case, because font and label mode may have changed as well.
            if (digitsChanged)
                f.UpdateLabel(true);
            ShowFeatureLabel(task, overlay, f);
        }
        overlay->InvalObjAll();
    }
}

void ApplyDisplayProperties(MeasurementTask& task, const DisplayProperties& p)
{
    ToolState* s = task.state(true);
    if (!s)
        return;
    // The old font and width are noted before the state is overwritten, since the statements
    // recorded at the end are found by comparing old with new.
    const LOGFONT was = LabelFontOf(*s);
    const int widthWas = lineWidthOf(s);
    s->labelFont = p.font;
    s->fontHeight = p.font.lfHeight;
    s->fontWeight = p.font.lfWeight;
    // strnlen stops at the end of the array, so a face name that fills it without a terminator is
    // read no further.
    s->fontFace = std::string(p.font.lfFaceName, strnlen(p.font.lfFaceName, LF_FACESIZE));
    s->options.lineWidth = std::clamp(p.lineWidth, 1, 99);
    ApplyDisplaySettings(task);
    // Case is ignored: a change from "arial" to "Arial" takes effect but is not recorded. A
    // separate statement is written for each property that changed, so an unchanged dialog records
    // nothing.
    if (strncasecmp(was.lfFaceName, p.font.lfFaceName, LF_FACESIZE) != 0)
        record(task, "VtMeasAttrStr(MEASSETSTR_DISPLAYFONTFACE, 0, " + PfxMakeQuoteString(s->fontFace.c_str()) + ")");
    if (was.lfHeight != p.font.lfHeight)
        record(task, "VtMeasAttr(MEASSET_DISPLAYFONTSIZE, " + std::to_string(p.font.lfHeight) + ")");
    if (was.lfWeight != p.font.lfWeight)
        record(task, "VtMeasAttr(MEASSET_DISPLAYFONTWEIGHTT, " + std::to_string(p.font.lfWeight) + ")");
    // Both sides are clamped widths. If the width was 99 and 150 was asked for, it stays 99 and no
    // statement is written.
    if (widthWas != lineWidthOf(s))
        record(task, "VtMeasAttr(MEASSET_DISPLAYLINEWIDTH, " + std::to_string(lineWidthOf(s)) + ")");
}

void WriteMarkedValues(MeasurementTask& task)
{
    WriteValueText(task, false);
}

// ---- The parts ----

void WindowPartsDeleter::operator()(WindowParts* parts) const
{
    // The deletion has to stand where WindowParts is a complete type. The header just declares it,
    // and a unique_ptr with the default deleter could not end it from there.
    delete parts;
}

WindowParts::WindowParts(MeasurementTask& t)
    : task(t)
    , features(MakeFeaturesPage(t))
    , measurements(MakeMeasurementsPage(t))
    , inputOutput(MakeInputOutputPage(t))
    , options(MakeOptionsPage(t))
    , advancedOptions(MakeAdvancedOptionsPage(t))
{
}

WindowParts::~WindowParts()
{
    // This body runs before the members are destroyed, so the window goes while the pages it
    // refers to still exist.
    if (dialog) {
        MeasurementDialog* ending = dialog;
        // Cleared before the window is destroyed: the closing window reaches back into these
        // parts, and WindowOf must no longer hand it out. The dialog object goes with its window,
        // so it is not deleted here.
        dialog = nullptr;
        if (ending->hwnd())
            ::DestroyWindow(ending->hwnd());
    }
}

MeasurementPage* WindowParts::page(int number)
{
    // The order of the list must match the page numbers: features, measurements, input/output,
    // options, advanced options. For a page that could not be made, an empty StandInPage takes its
    // place, so that callers can go on working by number.
    return pfx::PageOrStandIn<MeasurementPage, kPageCount>(
        {features.get(), measurements.get(), inputOutput.get(), options.get(), advancedOptions.get()}, standIns, number,
        [] { return std::unique_ptr<MeasurementPage>(new (std::nothrow) StandInPage(std::string())); });
}

WindowParts* PartsOf(MeasurementTask& task, bool create)
{
    ToolState* s = create ? task.state(true) : task.state(false);
    if (!s)
        return nullptr;
    // The parts are made once and kept in the state, so they survive the closing of the window.
    // Memory may run out here, so the result can be null even with `create`.
    if (!s->window && create)
        s->window.reset(new (std::nothrow) WindowParts(task));
    return s->window.get();
}

MeasurementDialog* WindowOf(MeasurementTask& task)
{
    WindowParts* parts = PartsOf(task, false);
    // A dialog object without a window handle counts as no window, so callers may send messages to
    // the result without testing the handle.
    return parts && parts->dialog && parts->dialog->hwnd() ? parts->dialog : nullptr;
}

bool HintsWantBasic(MeasurementTask& task)
{
    const auto hints = static_cast<DWORD>(pfx::Request(task.MainWindow(), REQ_GET_MENU_OPTIONS));
    // Two three-bit fields are looked at: bits 0 to 2 with the value 2, or bits 4 to 6 with the
    // value 1. The shift binds before the mask, so hints of 0x10 give 1 in the second field and
    // ask for the basic layout, while 0x21 does not.
    return (hints & 7) == 2 || (hints >> 4 & 7) == 1;
}

MeasurementDialog* MakeWindow(MeasurementTask& task)
{
    if (MeasurementDialog* shown = WindowOf(task))
        return shown;
    // A macro run without a screen: nobody could see or use the window.
    if (vtsysIsHeadless() && pfx::MacroRunning(task.MainWindow()))
        return nullptr;
    WindowParts* parts = PartsOf(task, true);
    if (!parts)
        return nullptr;
    auto* made = new (std::nothrow) MeasurementDialog(*parts, task.MainWindow());
    if (!made)
        return nullptr;
    // Task and parts must know the dialog before Create, because onInitDialog runs inside it,
    // shows a page and arms a waiting tool, and the functions called there look the dialog up
    // through WindowOf.
    made->SetTask(&task);
    parts->dialog = made;
    if (!made->Create()) {
        // After a failed Create the object may already have deleted itself with its window; its
        // destructor then cleared parts->dialog. If the pointer still names it, nobody else has
        // ended it and it is deleted here.
        if (parts->dialog == made)
            delete made;
        parts->dialog = nullptr;
        return nullptr;
    }
    // Read back from the parts and not from `made`, so the answer is null if the dialog was ended
    // while it was being made.
    return parts->dialog;
}

void DestroyWindow(MeasurementTask& task)
{
    WindowParts* parts = PartsOf(task, false);
    if (!parts || !parts->dialog)
        return;
    MeasurementDialog* ending = parts->dialog;
    // The leading colons are needed: inside this namespace the plain name means this function, not
    // the Windows call. The pointer was copied beforehand because OnDestroy clears the one in the
    // parts.
    if (ending->hwnd())
        ::DestroyWindow(ending->hwnd());
    parts->dialog = nullptr;
}

LONG ShowCommand(MeasurementTask& task, int code)
{
    ToolState* s = task.state(true);
    if (!s)
        return kNoWindow;
    // Bits 1 and 2 as a number: 2 the advanced layout, 1 and 3 the basic
    // one (MEASSHOW_SHOWADVANCED 5, MEASSHOW_SHOWBASIC 3), 0 as it is.
    const int layoutBits = (code >> 1) & 3;
    int page = -1;
    // Page bits start at 8, one for each page in order: 8 is features, 16 measurements, 32
    // input/output. If several are set the lowest wins, so 48 selects measurements. Without a page
    // bit `page` stays -1.
    for (int bit = 0; bit < kPageCount; ++bit)
        if (code & (8 << bit)) {
            page = bit;
            break;
        }
    MeasurementDialog* dialog = WindowOf(task);
    if (!dialog) {
        // Without a window the wishes go into the state before MakeWindow is called, as
        // onInitDialog reads layout and page from there. That is also why they are kept when no
        // window can be made. The menu file's hints count just when the code names no layout.
        if (layoutBits != 0)
            s->layout = layoutBits == 2 ? 1 : 0;
        else if (HintsWantBasic(task))
            s->layout = 0;
        if (page >= 0)
            s->page = page;
        s->page = PageInLayout(s->page, s->layout == 1);
        dialog = MakeWindow(task);
        if (!dialog)
            return pfx::SayRefusal("VtMeasShow", kNoWindow,
                "the measurement tool window is not shown: there is no screen (the layout and page are kept)");
    } else if (code != 1) {
        // This branch is for a window that is already there and a code other than 1; code 1 merely
        // shows it and leaves layout and page alone.
        if (page < 0)
            page = dialog->CurrentPage();
        if (layoutBits != 0) {
            s->layout = layoutBits == 2 ? 1 : 0;
            page = PageInLayout(page, s->layout == 1);
        } else if (s->layout == 1 && HintsWantBasic(task)) {
            // The menu file's hints force the basic layout.
            s->layout = 0;
            record(task, "VtMeasShow(MEASSHOW_SHOWBASIC)");
            page = PageInLayout(page, false);
        }
        if (page != dialog->CurrentPage())
            dialog->ShowPage(page, true);
        dialog->BuildLayout(false);
        // BuildLayout goes to the features page when the current page has no tab. Example: asking
        // for measurements in the basic layout without layout bits sets page 1, BuildLayout
        // changes to page 0, and page 0 is then shown again.
        if (page != dialog->CurrentPage())
            dialog->ShowPage(dialog->CurrentPage(), true);
    }
    dialog->Show(true);
    return 0;
}

// ---- The window ----

MeasurementDialog::MeasurementDialog(WindowParts& parts, HWND parent)
    : CkTaskDlg(&kTemplate, parent, nullptr)
    , m_parts(parts)
{
    // The object is deleted with its window, so the parts keep a plain pointer and do not own it.
    setAutoDelete(true);
}

MeasurementDialog::~MeasurementDialog()
{
    // Tested first so that a late destructor does not wipe the pointer to another dialog.
    if (m_parts.dialog == this)
        m_parts.dialog = nullptr;
}

void PlaceFixedPage(HWND page, const RECT& area)
{
    if (!page)
        return;
    // The low word is the width of a dialog base unit. With the usual 8 the page sits 7 * 8 / 2 =
    // 28 pixels below the top of the area and 2 pixels from its left edge; its size is kept.
    const int baseX = LOWORD(GetDialogBaseUnits());
    SetWindowPos(
        page, nullptr, area.left + 2, area.top + 7 * baseX / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT MeasurementDialog::pageArea() const
{
    return pfx::TabSheet::pageArea(m_hwnd, item(kIdTabs));
}

bool MeasurementDialog::onInitDialog()
{
    // At the screen's right edge unless a place of the user's is kept.
    RECT outer {};
    GetWindowRect(m_hwnd, &outer);
    // On a screen 1920 wide a window of 700 goes to x = 1220. One wider than the screen starts at
    // 0, so that its left side stays reachable.
    SetWindowPos(m_hwnd, nullptr, std::max<int>(0, GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)), 0, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CkTaskDlg::onInitDialog();
    m_creating = true;
    MeasurementTask& t = m_parts.task;
    ToolState* s = stateOf(t);
    // Made before BuildLayout, since setTips returns at once while there is no tip window and the
    // controls would stay without tips.
    m_tips = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
        m_hwnd, nullptr, nullptr, nullptr);
    // The group boxes under the controls they frame.
    for (int id : {kIdManualGroup, kIdToolsGroup})
        SetWindowPos(item(id), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    BuildLayout(true);
    if (s && t.activeDocument(false))
        ActiveOverlay(t, false);
    // The state can hold a page chosen under the other layout, so it is fitted to the layout once
    // more. The page is filled at once only if the active image already has a document.
    const int page = s ? PageInLayout(s->page, s->layout == 1) : kPageFeatures;
    ShowPage(page, t.activeDocument(false) != nullptr);
    check(kIdDisplayFeatures, !s || s->displayFeatures);
    check(kIdAutoAdd, s && s->autoAdd);
    // With the selection arrow, or no tool, type -1 empties and disables the list of measurements.
    FillChoice(s && s->selectionArrow ? -1 : (s ? s->currentTool : -1), nullptr);
    RefreshButtons();
    // A tool armed before the window was made: armed again, its button
    // pressed.
    if (s && (s->currentTool >= 0 || s->selectionArrow))
        ArmTool(t, false, true, false);
    m_creating = false;
    return true;
}

void MeasurementDialog::createToolbar()
{
    const ToolState* s = stateOf(m_parts.task);
    const bool advanced = s && s->layout == 1;
    // The bar is made anew for each layout, as its number of rows differs. The old one must go
    // first, and its pictures with it, because the new buttons refer to fresh picture numbers.
    if (m_toolbar.hwnd())
        ::DestroyWindow(m_toolbar.hwnd());
    m_glyphs.clear();
    std::vector<pfx::BarButton> buttons;
    for (const ToolButton& b : kToolButtons)
        buttons.push_back(pfx::BarButton {b.id, m_glyphs.add(glyphOf(b.id)), nullptr});
    std::vector<std::string> tips;
    for (pfx::BarButton& b : buttons)
        tips.push_back(uiText(b.id));
    // The text pointers are taken in a second pass, after the vector has its final size. Taken
    // while it still grew, they could point into strings that were moved.
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i].tip = tips[i].c_str();
    const pfx::BarGlyphs glyphs = m_glyphs.glyphs(glyphColour);
    const RECT place = pfx::childRect(m_hwnd, item(kIdToolbarPlace));
    m_toolbar.Create(
        m_hwnd, kIdToolbar, place.left, place.top, buttons.data(), static_cast<int>(buttons.size()), glyphs);
    if (HWND bar = m_toolbar.hwnd()) {
        RECT outer {};
        // The bar answers with the rectangle that the wanted number of rows needs, 10 in the
        // advanced and 5 in the basic layout, and the window is then sized to it.
        SendMessage(bar, pfx::kTbSetRows, MAKEWPARAM(advanced ? 10 : 5, TRUE), reinterpret_cast<LPARAM>(&outer));
        SetWindowPos(
            bar, HWND_TOP, 0, 0, outer.right - outer.left, outer.bottom - outer.top + 6, SWP_NOMOVE | SWP_NOACTIVATE);
    }
    // The new bar starts with no button checked, so the remembered one is forgotten;
    // RefreshButtons presses the right one again.
    m_pressedButton = 0;
}

void MeasurementDialog::moveRows()
{
    HWND bar = m_toolbar.hwnd();
    if (!bar)
        return;
    const RECT barRect = pfx::childRect(m_hwnd, bar);
    HWND group = item(kIdToolsGroup);
    RECT groupRect = pfx::childRect(m_hwnd, group);
    // The group box around the bar, centred on it.
    const int groupWidth = std::max<int>(groupRect.right - groupRect.left, barRect.right - barRect.left + 12);
    const int barCentre = (barRect.left + barRect.right) / 2;
    int groupLeft = groupRect.left;
    // One pixel of difference is accepted, as halving whole numbers can give that much. Beyond it
    // the box moves to the bar, but not past the left edge.
    if (std::abs((groupRect.left + groupRect.right) / 2 - barCentre) > 1)
        groupLeft = std::max(0, barCentre - groupWidth / 2);
    const int groupBottom = barRect.bottom + 4;
    SetWindowPos(group, nullptr, groupLeft, groupRect.top, groupWidth, groupBottom - groupRect.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
    // If the edge stopped the box, the bar moves to the box instead. Example: bar 20 to 120, box 6
    // to 170. Centring would need -12, so the box goes to 0 with its width of 164, and the bar to
    // (164 - 100) / 2 = 32.
    if (groupLeft != groupRect.left || std::abs((groupLeft + groupLeft + groupWidth) / 2 - barCentre) > 1)
        SetWindowPos(bar, nullptr, groupLeft + (groupWidth - (barRect.right - barRect.left)) / 2, barRect.top, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND display = item(kIdDisplayFeatures);
    const RECT displayRect = pfx::childRect(m_hwnd, display);
    // One offset for the whole column, measured from where the check box stands now and not from
    // the template. Repeated calls therefore do not add up, and a lower bar moves the rows up:
    // with the bar's bottom at 150 the check box belongs at 158, so from 170 it moves by -12.
    const int delta = groupBottom + 4 - displayRect.top;
    if (delta == 0)
        return;
    SetWindowPos(
        display, nullptr, displayRect.left, displayRect.top + delta, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : kMovedRows) {
        const RECT r = pfx::childRect(m_hwnd, item(id));
        SetWindowPos(item(id), nullptr, r.left, r.top + delta, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void MeasurementDialog::setTabs()
{
    const ToolState* s = stateOf(m_parts.task);
    const bool advanced = s && s->layout == 1;
    m_parts.tabs = TabsOf(advanced);
    HWND tabs = item(kIdTabs);
    // The two layouts have three and five tabs, so the number alone tells whether the tabs fit.
    // Leaving them when they do keeps the selection and avoids flicker. The map above is replaced
    // in either case.
    if (static_cast<int>(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0)) != m_parts.tabs.count) {
        SendMessage(tabs, TCM_DELETEALLITEMS, 0, 0);
        // Indexed by page number, not by tab: in the basic layout tab 1 leads to page 2 and so to
        // the input/output caption.
        constexpr UINT kCaptions[kPageCount]
            = {kTextFeaturesTab, kTextMeasurementsTab, kTextInputOutputTab, kTextOptionsTab, kTextAdvancedTab};
        for (int tab = 0; tab < m_parts.tabs.count; ++tab) {
            const int page = m_parts.tabs.tabToPage[static_cast<size_t>(tab)];
            pfx::addTab(tabs, tab, uiText(kCaptions[page]), page, 5 + page);
        }
    }
}

void MeasurementDialog::setTips()
{
    if (!m_tips)
        return;
    const ToolState* s = stateOf(m_parts.task);
    const bool advanced = s && s->layout == 1;
    // The tips of the previous layout are taken off first. With TTF_IDISHWND the tool is
    // identified by its window handle, which is why the handles were kept.
    for (HWND window : m_tipWindows) {
        TOOLINFO ti {};
        ti.cbSize = TTTOOLINFOA_V1_SIZE;
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = m_hwnd;
        ti.uId = reinterpret_cast<UINT_PTR>(window);
        SendMessage(m_tips, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
    m_tipWindows.clear();
    auto add = [&](HWND window, UINT textId) {
        if (!window)
            return;
        std::string tip = uiText(textId);
        TOOLINFO ti {};
        // The size of the first version of the structure is accepted by older common controls too;
        // with the full size they refuse the tool.
        ti.cbSize = TTTOOLINFOA_V1_SIZE;
        // TTF_SUBCLASS lets the tip window watch the mouse over the control by itself, so the
        // dialog has no messages to pass on.
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = m_hwnd;
        ti.uId = reinterpret_cast<UINT_PTR>(window);
        ti.lpszText = tip.data();
        // Just the tools that were accepted are noted, so the next call removes exactly what was
        // added.
        if (SendMessage(m_tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)))
            m_tipWindows.push_back(window);
    };
    add(item(kIdUpdate), kTipUpdate);
    if (advanced) {
        add(item(kIdChoice), kTipChoice);
        add(item(kIdAutoAdd), kTipAutoAdd);
        add(item(kIdAdd), kTipAdd);
        add(item(kIdRemove), kTipRemove);
        add(item(kIdBasic), kTipBasic);
    } else {
        add(item(kIdAdvanced), kTipAdvanced);
    }
}

void MeasurementDialog::BuildLayout(bool creating)
{
    MeasurementTask& t = m_parts.task;
    const ToolState* s = stateOf(t);
    const bool advanced = s && s->layout == 1;
    // The order is fixed: moveRows measures the bar that createToolbar has just made, and the page
    // choice below needs the map that setTabs replaces.
    createToolbar();
    moveRows();
    for (int id : kAdvancedOnly)
        ShowWindow(item(id), advanced ? SW_SHOW : SW_HIDE);
    ShowWindow(item(kIdAdvanced), advanced ? SW_HIDE : SW_SHOW);
    setItemText(kIdChoiceLabel, uiText(advanced ? kTextChoiceAdvanced : kTextChoiceBasic));
    setTabs();
    const int want = m_currentPage >= 0 ? m_currentPage : (s ? s->page : 0);
    // Here PageInLayout is called with true merely to keep the index in range. Whether the page
    // has a tab in the real layout is told by the map: in the basic layout measurements, page 1,
    // gives -1, and the features page is shown instead.
    const int tab = m_parts.tabs.pageToTab[static_cast<size_t>(PageInLayout(want, true))];
    // While the window is being made no page is current yet, and onInitDialog shows the first one
    // itself after this call.
    if (tab >= 0 && m_currentPage >= 0) {
        SendMessage(item(kIdTabs), TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
    } else if (m_currentPage >= 0) {
        SendMessage(item(kIdTabs), TCM_SETCURSEL, 0, 0);
        ShowPage(kPageFeatures, true);
    }
    setTips();
    RefreshButtons();
    // The basic layout collapses columns of the feature table.
    if (m_parts.features)
        m_parts.features->ApplyColumnWidths();
    if (!creating) {
        // Tall enough for the last row of the layout, 10 pixels to spare.
        const RECT last = pfx::childRect(m_hwnd, item(advanced ? kIdManualGroup : kIdUpdate));
        const RECT lastRow = pfx::childRect(m_hwnd, item(kIdUpdate));
        const int needed = std::max(last.bottom, lastRow.bottom) + 10;
        RECT client {}, outer {};
        GetClientRect(m_hwnd, &client);
        GetWindowRect(m_hwnd, &outer);
        // The window grows when rows would be cut off and is not made smaller. If 420 pixels are
        // needed and the client area has 400, an outer height of 430 becomes 450; the frame's
        // share is kept.
        if (client.bottom < needed)
            SetWindowPos(m_hwnd, nullptr, 0, 0, outer.right - outer.left,
                outer.bottom - outer.top + needed - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (m_parts.inputOutput)
            m_parts.inputOutput->Refresh(false);
    }
}

void MeasurementDialog::ShowPage(int page, bool refresh)
{
    MeasurementTask& t = m_parts.task;
    ToolState* s = stateOf(t);
    if (!s || page < 0 || page >= kPageCount)
        return;
    // Leaving the options page: the angle option goes to the current set.
    if (m_currentPage == kPageOptions && page != kPageOptions)
        if (MeasurementDocument* d = t.activeDocument(false))
            d->angle180 = attribute(s, kAttrAngle180, 0) != 0;
    if (m_currentPage >= 0 && m_currentPage != page)
        if (MeasurementPage* was = m_parts.page(m_currentPage))
            if (HWND w = was->Window())
                ShowWindow(w, SW_HIDE);
    MeasurementPage* p = m_parts.page(page);
    const RECT area = pageArea();
    // A page gets its window when it is first shown, and again after the tool window was closed,
    // because Window() then answers null.
    if (p && !p->Window()) {
        if (page == kPageInputOutput && !m_parts.inputOutput) {
            m_parts.standIns[kPageInputOutput].reset(new (std::nothrow) StandInPage(uiText(kTextNoFiles)));
            // Read again because the reset may have ended the blank StandInPage that `p` pointed
            // to.
            p = m_parts.standIns[kPageInputOutput].get();
        }
        if (p)
            p->Create(m_hwnd, area);
    }
    if (p) {
        // The two table pages are fitted to the area and filled on request. The input/output page
        // is refreshed at each showing, whatever `refresh` says, and the two options pages are
        // neither moved nor refreshed here.
        if (page == kPageFeatures || page == kPageMeasurements) {
            p->Place(area);
            if (refresh)
                p->Refresh(false);
        } else if (page == kPageInputOutput) {
            p->Refresh(false);
        }
        if (HWND w = p->Window()) {
            // The page and the tab control are siblings, so the page must be raised or the tabs
            // could cover it.
            SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            ShowWindow(w, SW_SHOW);
        }
    }
    record(t, std::string("VtMeasShow(") + showConstant(page) + ")");
    m_currentPage = page;
    s->page = page;
    const int tab = m_parts.tabs.pageToTab[static_cast<size_t>(page)];
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so selecting the tab here does not lead back into
    // ShowPage. After a click on a tab it is already selected and nothing is sent.
    if (tab >= 0 && static_cast<int>(SendMessage(item(kIdTabs), TCM_GETCURSEL, 0, 0)) != tab)
        SendMessage(item(kIdTabs), TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
    RefreshButtons();
    // Stored at once as well as at the closing of the window, so the last page is kept even if the
    // window is not closed in order.
    if (auto store = OpenPageStore(t.MainWindow()))
        store->setInt("CurrentPage", page);
}

int MeasurementDialog::SwitchPage(int page)
{
    // The former page is returned so that a caller can switch back to it later.
    const int was = m_currentPage;
    if (page != m_currentPage)
        ShowPage(page, true);
    return was;
}

void MeasurementDialog::Show(bool show)
{
    MeasurementTask& t = m_parts.task;
    const ToolState* s = stateOf(t);
    if (!show) {
        // Hiding goes through the task, the same way as the close box, so both ends of the window
        // behave alike.
        t.OnShowTaskDlg(FALSE);
        return;
    }
    record(
        t, std::string("VtMeasShow(") + (s && s->layout == 1 ? "MEASSHOW_SHOWADVANCED" : "MEASSHOW_SHOWBASIC") + ")");
    ShowWindow(m_hwnd, SW_SHOW);
    if (m_parts.measurements)
        m_parts.measurements->Refresh(false);
    if (m_parts.features)
        m_parts.features->Refresh(false);
}

void MeasurementDialog::RefreshButtons()
{
    if (!m_hwnd)
        return;
    MeasurementTask& t = m_parts.task;
    const ToolState* s = stateOf(t);
    CkGraphOverlay* overlay = OverlayOfImage(t, pfx::ActiveImage(t.MainWindow()));
    const bool selecting = s && s->selectionArrow;
    const bool selection = overlay && !overlay->GetSelList().empty();
    const bool objects = overlay && overlay->GetObjCount(GO_ALL, nullptr, 0) > 0;
    const bool advanced = s && s->layout == 1;
    const bool measurementsShown = m_currentPage == kPageMeasurements;
    // Adding needs the arrow, a selected object, the measurement page in front and the advanced
    // layout together. Removing depends on the rows selected in the table, not on the image.
    EnableWindow(item(kIdAdd), selecting && selection && measurementsShown && advanced);
    EnableWindow(item(kIdRemove), measurementsShown && m_parts.measurements && m_parts.measurements->HasSelection());
    // With no objects left there is nothing to recalculate, so the pending mark is dropped;
    // otherwise the update button would light up with the next feature drawn.
    if (!objects)
        t.needsUpdate = false;
    EnableWindow(item(kIdUpdate), objects && t.needsUpdate);
    if (HWND bar = m_toolbar.hwnd()) {
        SendMessage(bar, pfx::kTbEnableButton, kButtonDeleteSelected, MAKELONG(selecting && selection ? 1 : 0, 0));
        SendMessage(bar, pfx::kTbEnableButton, kButtonDeleteAll, MAKELONG(objects ? 1 : 0, 0));
        // The arrow wins over an armed tool. ToolButtonOf may name a related tool's button, or 0
        // when none is armed; the former button is released only if another takes its place.
        const UINT pressed = selecting ? kButtonSelect : (s ? ToolButtonOf(s->currentTool) : 0);
        if (m_pressedButton && m_pressedButton != pressed)
            SendMessage(bar, pfx::kTbCheckButton, m_pressedButton, MAKELONG(0, 0));
        if (pressed)
            SendMessage(bar, pfx::kTbCheckButton, pressed, MAKELONG(1, 0));
        m_pressedButton = pressed;
    }
}

void MeasurementDialog::FillChoice(int type, const MeasurementFeature* feature)
{
    MeasurementTask& t = m_parts.task;
    ToolState* s = stateOf(t);
    HWND box = item(kIdChoice);
    if (!s || !box)
        return;
    // The choice made for the former type is kept before the list changes, so it comes back with
    // that type. -1 and the value 16 are not carried over.
    if (m_parts.choiceType >= 0 && m_parts.choiceType < kKindCount && s->currentMeasure >= 0 && s->currentMeasure != 16)
        s->currentMeasures[static_cast<size_t>(m_parts.choiceType)] = s->currentMeasure;
    m_parts.choiceType = type;
    SendMessage(box, CB_RESETCONTENT, 0, 0);
    m_parts.shownMeasures.clear();
    if (type < 0 || type >= kKindCount) {
        s->currentMeasure = 0;
        EnableWindow(box, FALSE);
        return;
    }
    s->currentMeasure = s->currentMeasures[static_cast<size_t>(type)];
    // An existing feature shows the value its own label displays; without one, the choice last
    // used for the type is selected.
    const int wanted = feature ? feature->dataCode : s->currentMeasure;
    int selected = -1;
    for (int m = 0; m < kValueCount; ++m) {
        // The X and Y parts of the centre, the start and the end appear as one pair under the X
        // code, so the Y codes get no row of their own.
        if (m == MDATA_POSY || m == MDATA_STARTY || m == MDATA_ENDY || !KindHasValue(type, m))
            continue;
        if (feature && feature->flags[static_cast<size_t>(m)] < 0)
            continue;
        const int id = m == MDATA_POS ? kTextCentrePair
            : m == MDATA_START        ? kTextStartPair
            : m == MDATA_END          ? kTextEndPair
                                      : kTextValueName + m;
        SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(MeasText(id)));
        // The size before the push is the row just added: with three rows already there, the new
        // one is row 3. Skipped codes make row and code differ, so shownMeasures must get its
        // entry in step with the box, which has no CBS_SORT style that would reorder the rows.
        if (m == wanted)
            selected = static_cast<int>(m_parts.shownMeasures.size());
        m_parts.shownMeasures.push_back(m);
    }
    if (selected >= 0)
        SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    EnableWindow(box, !m_parts.shownMeasures.empty());
    AdjustComboBoxSize(box);
}

void MeasurementDialog::choiceSelected()
{
    MeasurementTask& t = m_parts.task;
    ToolState* s = stateOf(t);
    const int i = static_cast<int>(SendMessage(item(kIdChoice), CB_GETCURSEL, 0, 0));
    if (!s || i < 0 || i >= static_cast<int>(m_parts.shownMeasures.size()))
        return;
    const int m = m_parts.shownMeasures[static_cast<size_t>(i)];
    s->currentMeasure = m;
    CkGraphOverlay* overlay = ActiveOverlay(t, false);
    MeasurementDocument* d = overlay ? DocumentOf(t, overlay) : nullptr;
    // -2 means no feature selected so far, -1 different kinds, another value the one kind they
    // share. Two features of kind 3 give 3; one of kind 3 and one of kind 5 give -1, which no
    // later feature changes.
    int common = -2;
    if (d) {
        for (int k = 0; k < d->Count(); ++k) {
            MeasurementFeature& f = *d->FeatureAt(k);
            if (!f.selected)
                continue;
            common = common == -2 || common == f.kind ? f.kind : -1;
            // A feature that has no such value refuses the code and keeps its label as it was; the
            // others are redrawn and their table rows brought up to date.
            if (f.SetDataCode(m) == kMeasOk) {
                ShowFeatureLabel(t, overlay, f);
                WindowFeatureChanged(t, f);
            }
        }
    }
    int type = s->currentTool;
    if (s->selectionArrow)
        type = common >= 0 ? common : -1;
    // The perpendicular tool begins with its reference line, and WindowToolChanged fills the list
    // for that kind. The choice is therefore remembered under the same kind.
    if (type == kKindPerpDistance)
        type = kKindReferenceLine;
    if (type >= 0 && type < kKindCount)
        s->currentMeasures[static_cast<size_t>(type)] = m;
}

void MeasurementDialog::addSelected()
{
    MeasurementTask& t = m_parts.task;
    // Nothing is added by hand while a macro runs or loaded features are still being made again.
    if (macroRunning(t) || !TemplatesIdle(t) || !m_parts.measurements)
        return;
    CkGraphOverlay* overlay = ActiveOverlay(t, false);
    MeasurementDocument* d = overlay ? DocumentOf(t, overlay) : nullptr;
    if (!d)
        return;
    for (int k = 0; k < d->Count(); ++k) {
        MeasurementFeature& f = *d->FeatureAt(k);
        if (!f.selected)
            continue;
        int code = f.dataCode;
        // A distance feature whose label code is out of range or has no value is entered with
        // MDATA_CTRDIST. The range tests stand before the flag so that a bad code is not used as
        // an index.
        if (f.kind == kKindDistance && (code < 0 || code >= kValueCount || f.flags[static_cast<size_t>(code)] < 0))
            code = MDATA_CTRDIST;
        m_parts.measurements->AddEntryPair(f, code, false);
    }
}

void MeasurementDialog::displayFeaturesClicked()
{
    MeasurementTask& t = m_parts.task;
    ToolState* s = stateOf(t);
    if (!s)
        return;
    s->displayFeatures = isChecked(kIdDisplayFeatures);
    if (const HWND window = pfx::ActiveWindow(t.MainWindow()))
        InvalidateRect(window, nullptr, TRUE);
    record(t, "VtMeasAttr(MEAS_DISPLAYFEATURES, " + std::to_string(s->displayFeatures ? 1 : 0) + ")");
}

void MeasurementDialog::setLayout(bool advanced)
{
    MeasurementTask& t = m_parts.task;
    ToolState* s = stateOf(t);
    if (!s)
        return;
    // Set before BuildLayout, which takes the layout from the state and gets no argument for it.
    s->layout = advanced ? 1 : 0;
    record(t, advanced ? "VtMeasShow(MEASSHOW_SHOWADVANCED)" : "VtMeasShow(MEASSHOW_SHOWBASIC)");
    BuildLayout(false);
    if (!advanced && (m_currentPage == kPageMeasurements || m_currentPage == kPageAdvancedOptions))
        ShowPage(kPageFeatures, true);
}

void MeasurementDialog::placePage()
{
    HWND tabs = item(kIdTabs);
    RECT client {};
    GetClientRect(m_hwnd, &client);
    const RECT tabRect = pfx::childRect(m_hwnd, tabs);
    // The tabs reach to 3 pixels from the right and bottom edges: a client width of 700 and a left
    // edge at 190 give 507. The lower limit of 10 keeps a very small window from producing a
    // negative size.
    SetWindowPos(tabs, nullptr, tabRect.left, tabRect.top, std::max<int>(10, client.right - 3 - tabRect.left),
        std::max<int>(10, client.bottom - 3 - tabRect.top), SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_currentPage < 0)
        return;
    if (MeasurementPage* p = m_parts.page(m_currentPage))
        if (p->Window()) {
            RECT area = pageArea();
            area.right -= 3;
            area.bottom -= 3;
            p->Place(area);
        }
}

bool MeasurementDialog::onCommand(WPARAM wParam, LPARAM lParam)
{
    MeasurementTask& t = m_parts.task;
    ToolState* s = stateOf(t);
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Taken before the test of the notification code, since a combo box sends codes other than
    // BN_CLICKED and its selection would otherwise go to the base class.
    if (id == kIdChoice) {
        if (code == CBN_SELCHANGE)
            choiceSelected();
        return true;
    }
    if (code != BN_CLICKED && code != 0)
        return CkTaskDlg::onCommand(wParam, lParam);
    switch (id) {
    case kIdBasic:
        setLayout(false);
        return true;
    case kIdAdvanced:
        setLayout(true);
        return true;
    case kIdDisplayFeatures:
        displayFeaturesClicked();
        return true;
    case kIdAutoAdd:
        // Kept in the state alone for now; SaveWindowSettings writes it when the window ends.
        if (s)
            s->autoAdd = isChecked(kIdAutoAdd);
        return true;
    case kIdAdd:
        addSelected();
        return true;
    case kIdRemove:
        if (m_parts.measurements)
            m_parts.measurements->RemoveSelectedEntries();
        RefreshButtons();
        return true;
    case kIdUpdate:
        UpdateAll(t);
        record(t, "VtMeasUpdate()");
        RefreshButtons();
        return true;
    case kButtonSelect:
        SelectArrow(t);
        RefreshButtons();
        return true;
    case kButtonDeleteSelected:
        UserDeleteSelected(t);
        RefreshButtons();
        return true;
    case kButtonDeleteAll:
        UserDeleteAll(t);
        RefreshButtons();
        return true;
    default:
        break;
    }
    // The command buttons have been dealt with above, so -1 here means an id that is none of the
    // tool's and belongs to the base class.
    const int type = ToolOfButton(id);
    if (type >= 0) {
        SelectTool(t, type);
        RefreshButtons();
        return true;
    }
    return CkTaskDlg::onCommand(wParam, lParam);
}

void MeasurementDialog::onCancel()
{
    // Escape: the window stays; the close box puts the tool away.
}

LRESULT MeasurementDialog::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == static_cast<UINT_PTR>(kIdTabs) && header->code == TCN_SELCHANGE) {
            // TCN_SELCHANGE comes after the change, so the control already reports the new tab.
            // The map turns it into a page, because the two numbers differ in the basic layout.
            const int tab = static_cast<int>(SendMessage(item(kIdTabs), TCM_GETCURSEL, 0, 0));
            if (tab >= 0 && tab < m_parts.tabs.count)
                ShowPage(m_parts.tabs.tabToPage[static_cast<size_t>(tab)], false);
            return 0;
        }
        break;
    }
    case WM_SIZE:
        // A minimised window reports no usable client area, and placing the page by it would
        // shrink it to the minimum.
        if (wParam != SIZE_MINIMIZED)
            placePage();
        break;
    case WM_CLOSE:
        // Returning 0 keeps the default handling from destroying the window; what happens to it is
        // left to the task.
        m_parts.task.OnShowTaskDlg(FALSE);
        return 0;
    case WM_ACTIVATE:
        TakeFrontWhenActivated(wParam, m_parts.task.GetClientId());
        break;
    default:
        break;
    }
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

void MeasurementDialog::OnDestroy()
{
    MeasurementTask& t = m_parts.task;
    // The program is told that this window is no longer in front and has no active slot before
    // anything else is taken down.
    PfxSendPluginMessage(REQ_SET_FRONT_WINDOW, 0);
    PfxSendPluginMessage(REQ_SET_ACTIVE_SLOT, static_cast<LPARAM>(-1));
    // Saved while the pages' controls still exist: Windows tells a parent of its destruction
    // before its children go, so the pages can still read what they show.
    SaveWindowSettings(t);
    // The tip window is a popup owned by the dialog and not a child in it, so it is ended here;
    // the test covers the case that it has already gone with its owner.
    if (m_tips && IsWindow(m_tips))
        ::DestroyWindow(m_tips);
    m_tips = nullptr;
    if (m_parts.dialog == this)
        m_parts.dialog = nullptr;
    CkTaskDlg::OnDestroy();
}

// ---- What the other parts tell the window ----

FeaturesPage* FeaturesPageOf(MeasurementTask& task)
{
    // The page is found whether or not the tool window is open, so its table keeps up with the
    // document while the window is closed. A null result means that the tool's parts were not
    // made.
    WindowParts* p = PartsOf(task, false);
    return p ? p->features.get() : nullptr;
}

MeasurementsPage* MeasurementsPageOf(MeasurementTask& task)
{
    WindowParts* p = PartsOf(task, false);
    return p ? p->measurements.get() : nullptr;
}

OptionsPage* OptionsPageOf(MeasurementTask& task)
{
    WindowParts* p = PartsOf(task, false);
    return p ? p->options.get() : nullptr;
}

void WindowFeatureAdded(MeasurementTask& task, MeasurementFeature& feature)
{
    if (FeaturesPage* p = FeaturesPageOf(task))
        p->AppendFeatureRow(feature, true);
    // The entry auto add made for it.
    if (MeasurementsPage* p = MeasurementsPageOf(task))
        p->RefreshMeasurementTable(false);
    if (MeasurementDialog* w = WindowOf(task)) {
        // The list is filled for the new feature's kind with the feature itself, so values it does
        // not have are left out and its label's value is selected.
        w->FillChoice(feature.kind, &feature);
        w->RefreshButtons();
    }
}

void WindowFeatureChanged(MeasurementTask& task, const MeasurementFeature& feature)
{
    if (FeaturesPage* p = FeaturesPageOf(task))
        p->UpdateFeatureRow(feature);
    if (MeasurementsPage* p = MeasurementsPageOf(task))
        p->RefreshFeatureRows(feature);
    if (MeasurementDialog* w = WindowOf(task))
        w->RefreshButtons();
}

void WindowFeatureRemoved(MeasurementTask& task, int featureId)
{
    // The entries of the measurement table go first, then the feature's row. Both are found by id,
    // so no feature object is needed here.
    if (MeasurementsPage* p = MeasurementsPageOf(task))
        p->DeleteFeatureEntries(featureId);
    if (FeaturesPage* p = FeaturesPageOf(task))
        p->RemoveFeatureRow(featureId);
    if (MeasurementDialog* w = WindowOf(task))
        w->RefreshButtons();
}

void WindowDocumentChanged(MeasurementTask& task)
{
    if (FeaturesPage* p = FeaturesPageOf(task))
        p->RebuildFeatureTable(true);
    if (MeasurementsPage* p = MeasurementsPageOf(task))
        p->RefreshMeasurementTable(true);
    if (MeasurementDialog* w = WindowOf(task))
        w->RefreshButtons();
}

void WindowSelectionChanged(MeasurementTask& task)
{
    MeasurementDialog* w = WindowOf(task);
    ToolState* s = task.state(false);
    if (!w || !s)
        return;
    // With a drawing tool armed the list belongs to that tool and is filled by WindowToolChanged;
    // while loaded features are being made again it is left alone. The buttons are refreshed in
    // either case.
    if (s->selectionArrow && TemplatesIdle(task)) {
        CkGraphOverlay* overlay = ActiveOverlay(task, false);
        MeasurementDocument* d = overlay ? DocumentOf(task, overlay) : nullptr;
        int common = -2;
        const MeasurementFeature* only = nullptr;
        for (int k = 0; d && k < d->Count(); ++k) {
            const MeasurementFeature& f = *d->FeatureAt(k);
            if (f.selected) {
                common = common == -2 || common == f.kind ? f.kind : -1;
                only = common == -2 ? nullptr : (only ? nullptr : &f);
            }
        }
        w->FillChoice(common >= 0 ? common : -1, only);
    }
    w->RefreshButtons();
}

namespace {

// How the feature table's rows follow the tool: features are selected with
// the arrow and with the tools that take two of them, the values tool
// marks cells, the others only show.
int featureSelectionMode(const ToolState& s)
{
    // The numbers are the modes of the features page: 0 shows the rows only, 1 selects features, 2
    // marks cells. With no tool armed the arrow decides between 0 and 1.
    switch (s.currentTool) {
    case -1:
        return s.selectionArrow ? 1 : 0;
    case kKindDistance:
    case kKindLineAngle:
    case kKindHThickness:
    case kKindVThickness:
    case kKindCThickness:
        return 1;
    case kKindWriteValues:
        return 2;
    default:
        return 0;
    }
}

} // namespace

void WindowToolChanged(MeasurementTask& task)
{
    MeasurementDialog* w = WindowOf(task);
    ToolState* s = task.state(false);
    // The re-creation of loaded features arms tools by itself; list and tables are not to follow
    // those steps.
    if (!w || !s || !TemplatesIdle(task))
        return;
    // With the arrow the list follows the selection instead, through WindowSelectionChanged.
    if (!s->selectionArrow)
        w->FillChoice(s->currentTool == kKindPerpDistance ? kKindReferenceLine : s->currentTool, nullptr);
    if (FeaturesPage* features = FeaturesPageOf(task)) {
        const int mode = featureSelectionMode(*s);
        if (features->SelectionMode() != mode)
            features->SetSelectionMode(mode);
    }
    if (MeasurementsPage* entries = MeasurementsPageOf(task))
        entries->SetRowSelection(s->selectionArrow && s->currentTool < 0);
    w->RefreshButtons();
}

void WindowOptionsChanged(MeasurementTask& task)
{
    if (OptionsPage* p = OptionsPageOf(task))
        p->ShowOptions();
    if (WindowParts* parts = PartsOf(task, false))
        if (parts->advancedOptions)
            parts->advancedOptions->ShowOptions();
    if (MeasurementDialog* w = WindowOf(task))
        w->RefreshButtons();
}

// ---- The settings of the window ----

void LoadWindowSettings(MeasurementTask& task, ToolState& s)
{
    const auto store = OpenPageStore(task.MainWindow());
    // Without a settings store the state keeps the values it was made with.
    if (!store)
        return;
    const WindowSettings w = ReadWindowSettings(*store);
    s.labelFont = w.font;
    // Height, weight and face are held twice: in labelFont and in fields that the attribute
    // commands change. LabelFontOf joins them again, with the separate fields taking precedence,
    // so both have to be set here.
    s.fontHeight = w.font.lfHeight;
    s.fontWeight = w.font.lfWeight;
    s.fontFace = std::string(w.font.lfFaceName, strnlen(w.font.lfFaceName, LF_FACESIZE));
    s.autoAdd = w.autoAdd;
    s.currentMeasures = w.measures;
    s.layout = w.advanced ? 1 : 0;
    s.page = w.page;
    // Taken from the state passed in and not through PartsOf with `create`: loading settings must
    // not make the window's parts.
    if (WindowParts* parts = s.window.get())
        for (int page = 0; page < kPageCount; ++page)
            if (MeasurementPage* p = parts->page(page))
                p->LoadSettings(*store);
}

void SaveWindowSettings(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (!s)
        return;
    const auto store = OpenPageStore(task.MainWindow());
    if (!store)
        return;
    // The pages write their own keys first, whether or not a page was shown, followed by those of
    // the window.
    if (WindowParts* parts = s->window.get())
        for (int page = 0; page < kPageCount; ++page)
            if (MeasurementPage* p = parts->page(page))
                p->SaveSettings(*store);
    WindowSettings w;
    // LabelFontOf supplies the font as it is really used, so a height or face set by a command is
    // stored too and not just what was last loaded.
    w.font = LabelFontOf(*s);
    w.autoAdd = s->autoAdd;
    w.measures = s->currentMeasures;
    w.advanced = s->layout == 1;
    WriteWindowSettings(w, *store);
    // The page as it was last: also one a command chose without a window.
    store->setInt("CurrentPage", s->page);
}

} // namespace vtmsur
