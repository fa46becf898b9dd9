// The options page: the settings of the collection cycle (collect mode and
// the rules of the conditional update, the blocks kept) and of the table's
// look (blank rows between blocks, row title parts, module names, column
// width, significant digits).  The settings are read from the tool's
// settings when the window is made and stored when it goes; every change
// on the page is recorded as the VtDcSet statement that makes it.
#include "window.h"

#include "kspfx/kspfx.h"
#include "vtutil/resources.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace vtdata {

namespace {

constexpr int kTemplateId = 131;

enum : int {
    kIdAppend = 1023,
    kIdConditional = 1032,
    kIdCollectImage = 1024,
    kIdCollectPrior = 1034,
    kIdCollectBitmap = 1035,
    kIdFirstImage = 1025,
    kIdAnyImage = 1026,
    kIdSkipLine = 1028,
    kIdModuleName = 1027,
    kIdRowNumber = 1029,
    kIdBlockNumber = 1030,
    kIdRowInBlock = 1031,
    kIdColumnWidth = 1039,
    kIdDigits = 1040,
    kIdRetain = 1046,
    kIdLength = 1041,
    kIdLengthSpin = 1047,
    kIdLookGroup = 1038,
};

constexpr UINT kTextRange = 10151;
constexpr UINT kTextInteger = 10152;

const VtStringEntry kStrings[] = {
    {kTextRange, "%d から %d までの整数を入力してください。"},
    {kTextInteger, "整数を入力してください。"},
};
const vtutil::StringTable g_strings(kStrings);

constexpr int kWidthLow = 8, kWidthHigh = 50, kDigitsLow = 5, kDigitsHigh = 20;
constexpr int kLengthLow = 0, kLengthHigh = 10000;

using namespace vtutil::styles;
constexpr DWORD kChild = WS_CHILD;
constexpr DWORD kNumber = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kSpin = WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS;

const VtDlgItem kItems[] = {
    {-1, "BUTTON", "収集モード", kChild | kFrame, 0, 4, 2, 262, 90},
    {kIdAppend, "BUTTON", "常に前のデータブロックの後に新しいデータを追加", kChild | kRadio | WS_GROUP, 0, 10, 11, 250,
        10},
    {kIdConditional, "BUTTON", "条件付きで更新", kChild | kRadio, 0, 10, 22, 250, 10},
    {kIdCollectImage, "BUTTON", "同じ画像からは前のデータブロックを上書き", kChild | kCheck | WS_GROUP, 0, 22, 33, 238,
        10},
    {kIdCollectPrior, "BUTTON", "前のデータと同じ画像とデータなら新しいデータを無視", kChild | kCheck, 0, 22, 44, 238,
        10},
    {kIdCollectBitmap, "BUTTON", "画素値でも画像を比較する (低速)", kChild | kCheck, 0, 22, 55, 238, 10},
    {kIdFirstImage, "BUTTON", "データを最初に収集した画像にソース画像を限定", kChild | kRadio | WS_GROUP, 0, 10, 67,
        250, 10},
    {kIdAnyImage, "BUTTON", "アクティブな画像から収集", kChild | kRadio, 0, 10, 78, 250, 10},
    {kIdLookGroup, "BUTTON", "表示と保持", kChild | kFrame | WS_GROUP, 0, 4, 94, 262, 82},
    {kIdSkipLine, "BUTTON", "データブロックの間に空行を挿入", kChild | kCheck, 0, 10, 103, 250, 10},
    {kIdModuleName, "BUTTON", "列タイトルにモジュール名を表示", kChild | kCheck, 0, 10, 114, 250, 10},
    {-1, "STATIC", "行タイトル:", kChild | kLabel, 0, 10, 127, 46, 10},
    {kIdRowNumber, "BUTTON", "行番号", kChild | kCheck, 0, 58, 126, 56, 10},
    {kIdBlockNumber, "BUTTON", "ブロック番号", kChild | kCheck, 0, 116, 126, 64, 10},
    {kIdRowInBlock, "BUTTON", "ブロック内の行", kChild | kCheck, 0, 182, 126, 80, 10},
    {-1, "STATIC", "列幅:", kChild | kLabel, 0, 10, 142, 46, 10},
    {kIdColumnWidth, "EDIT", "", kNumber, 0, 58, 140, 30, 12},
    {-1, "STATIC", "有効桁数:", kChild | kLabel, 0, 116, 142, 50, 10},
    {kIdDigits, "EDIT", "", kNumber, 0, 168, 140, 30, 12},
    {kIdRetain, "BUTTON", "ブロック数を制限 (最後の n ブロックを保持)", kChild | kCheck, 0, 10, 159, 196, 10},
    {kIdLength, "EDIT", "", kNumber, 0, 208, 157, 40, 12},
    {kIdLengthSpin, UPDOWN_CLASS, "", kSpin, 0, 248, 157, 10, 12},
};
const VtDlgTemplate kTemplate = {
    nullptr, kTemplateId, "オプション", kPageStyle, 0, 0, 270, 190, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

// An edit's text as a number: true when the whole text (blanks around it
// aside) is one that fits.
bool parseNumber(const char* text, long& value)
{
    while (*text == ' ')
        ++text;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE)
        return false;
    while (*end == ' ')
        ++end;
    return *end == '\0';
}

class OptionsPage : public ControlsPage {
public:
    explicit OptionsPage(CollectorTask& task)
        : ControlsPage(task, kTemplate)
    {
        LoadOptionSettings(task);
        m_appliedWidth = task.settings.columnWidth;
        m_appliedDigits = task.settings.significantDigits;
    }
    ~OptionsPage() override { StoreOptionSettings(m_task); }
    OptionsPage(const OptionsPage&) = delete;
    OptionsPage& operator=(const OptionsPage&) = delete;

    void activate() override
    {
        show();
        growWindowToFit();
    }
    void refresh() override { show(); }
    bool acceptInput() override;

protected:
    void initialise() override;
    void command(int id, int code) override;

private:
    void setNumber(int id, int value);
    void show();
    void enable();
    void readChecks();
    bool readNumber(int id, int low, int high, int& into);
    void growWindowToFit();
    void record(const char* name, int value) const
    {
        RecordWindowStatement(m_task, std::string("VtDcSet(") + name + ", " + std::to_string(value) + ")");
    }

    int m_appliedWidth = 0;
    int m_appliedDigits = 0;
    bool m_showing = false;
    bool m_refusing = false;
};

void OptionsPage::setNumber(int id, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    char now[32] = "";
    GetDlgItemText(window(), id, now, sizeof now);
    if (std::string(now) != text)
        SetDlgItemText(window(), id, text);
}

// The controls show the task's settings.  The width and digits edits are
// left as the user is typing them unless the settings changed since they
// were last applied (a macro set them).
void OptionsPage::show()
{
    if (!window())
        return;
    const CollectSettings& s = m_task.settings;
    m_showing = true;
    check(kIdAppend, s.collectMode != 1);
    check(kIdConditional, s.collectMode == 1);
    check(kIdCollectImage, s.collectImage);
    check(kIdCollectPrior, s.collectPrior);
    check(kIdCollectBitmap, s.collectBitmap);
    check(kIdFirstImage, !s.collectAnyImage);
    check(kIdAnyImage, s.collectAnyImage);
    check(kIdSkipLine, s.skipLine != 0);
    check(kIdModuleName, s.showModuleName != 0);
    check(kIdRowNumber, (s.rowTitles & 1) != 0);
    check(kIdBlockNumber, (s.rowTitles & 2) != 0);
    check(kIdRowInBlock, (s.rowTitles & 4) != 0);
    check(kIdRetain, s.retainLast != 0);
    if (s.columnWidth != m_appliedWidth || GetWindowTextLength(item(kIdColumnWidth)) == 0) {
        setNumber(kIdColumnWidth, s.columnWidth);
        m_appliedWidth = s.columnWidth;
    }
    if (s.significantDigits != m_appliedDigits || GetWindowTextLength(item(kIdDigits)) == 0) {
        setNumber(kIdDigits, s.significantDigits);
        m_appliedDigits = s.significantDigits;
    }
    setNumber(kIdLength, s.bufferLength);
    m_showing = false;
    enable();
}

void OptionsPage::enable()
{
    const bool conditional = checked(kIdConditional);
    for (int id : {kIdCollectImage, kIdCollectPrior, kIdCollectBitmap})
        EnableWindow(item(id), conditional);
    const bool retain = checked(kIdRetain);
    EnableWindow(item(kIdLength), retain);
    EnableWindow(item(kIdLengthSpin), retain);
}

void OptionsPage::readChecks()
{
    CollectSettings& s = m_task.settings;
    s.collectMode = checked(kIdConditional) ? 1 : 0;
    s.collectImage = checked(kIdCollectImage);
    s.collectPrior = checked(kIdCollectPrior);
    s.collectBitmap = checked(kIdCollectBitmap);
    s.collectAnyImage = checked(kIdAnyImage);
    s.skipLine = checked(kIdSkipLine) ? 1 : 0;
    s.showModuleName = checked(kIdModuleName) ? 1 : 0;
    s.rowTitles
        = (checked(kIdRowNumber) ? 1 : 0) | (checked(kIdBlockNumber) ? 2 : 0) | (checked(kIdRowInBlock) ? 4 : 0);
    s.retainLast = checked(kIdRetain) ? 1 : 0;
}

bool OptionsPage::readNumber(int id, int low, int high, int& into)
{
    char text[64] = "";
    GetDlgItemText(window(), id, text, sizeof text);
    long value = 0;
    const bool number = parseNumber(text, value);
    if (number && value >= low && value <= high) {
        into = static_cast<int>(value);
        return true;
    }
    // The focus the message takes and gives back asks again: one message
    // a refusal.
    if (m_refusing)
        return false;
    m_refusing = true;
    char said[256];
    if (number)
        std::snprintf(said, sizeof said, Text(kTextRange).c_str(), low, high);
    else
        std::snprintf(said, sizeof said, "%s", Text(kTextInteger).c_str());
    messageBox(m_task, said, nullptr, MB_OK | MB_ICONEXCLAMATION, IDOK);
    if (HWND edit = item(id)) {
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 0, -1);
    }
    m_refusing = false;
    return false;
}

// Leaving the page: the width and the digits must be in their ranges; a
// new width rebuilds the grids, new digits redraw them.
bool OptionsPage::acceptInput()
{
    if (!window())
        return true;
    readChecks();
    int width = 0, digits = 0;
    if (!readNumber(kIdColumnWidth, kWidthLow, kWidthHigh, width)
        || !readNumber(kIdDigits, kDigitsLow, kDigitsHigh, digits))
        return false;
    CollectSettings& s = m_task.settings;
    s.columnWidth = width;
    s.significantDigits = digits;
    const bool newWidth = width != m_appliedWidth, newDigits = digits != m_appliedDigits;
    m_appliedWidth = width;
    m_appliedDigits = digits;
    if (newWidth)
        tool().refresh(m_task);
    record("DC_COLWIDTH", width);
    if (newDigits)
        if (CollectorWindow* w = WindowOf(m_task, false))
            for (int p : {kPageDataList, kPageStatistics})
                if (CollectorPage* page = w->page(p); page && page->grid())
                    InvalidateRect(page->grid(), nullptr, TRUE);
    record("DC_SIGNIF", digits);
    return true;
}

// The window grows until the page's controls fit into it.
void OptionsPage::growWindowToFit()
{
    HWND top = GetParent(window());
    if (!top || !IsWindowVisible(top))
        return;
    RECT frame {}, group {}, length {};
    GetWindowRect(top, &frame);
    GetWindowRect(item(kIdLookGroup), &group);
    GetWindowRect(item(kIdLength), &length);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int newWidth = group.right >= frame.right ? group.right + 10 - frame.left : width;
    const int newHeight = length.bottom >= frame.bottom ? length.bottom + 20 - frame.top : height;
    if (newWidth != width || newHeight != height)
        SetWindowPos(top, nullptr, 0, 0, newWidth, newHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OptionsPage::command(int id, int code)
{
    if (m_showing)
        return;
    CollectSettings& s = m_task.settings;
    if (id == kIdLength) {
        if (code != EN_CHANGE)
            return;
        char text[32] = "";
        GetDlgItemText(window(), id, text, sizeof text);
        long value = 0;
        if (parseNumber(text, value) && value >= kLengthLow && value <= kLengthHigh) {
            s.bufferLength = static_cast<int>(value);
            record("DC_BUFFER_LENGTH", s.bufferLength);
        }
        return;
    }
    if (code != BN_CLICKED)
        return;
    readChecks();
    switch (id) {
    case kIdAppend:
    case kIdConditional:
        enable();
        record("DC_AUTO", s.autoState());
        break;
    case kIdFirstImage:
    case kIdAnyImage:
    case kIdCollectPrior:
    case kIdCollectBitmap:
    case kIdCollectImage:
        // One of the two rules stays on: the one not just switched off.
        if (!s.collectImage && !s.collectPrior) {
            const int kept = id == kIdCollectImage ? kIdCollectPrior : kIdCollectImage;
            check(kept, true);
            readChecks();
        }
        record("DC_AUTOMODE",
            (s.collectImage ? 1 : 0) + (s.collectBitmap ? 2 : 0) + (s.collectPrior ? 4 : 0)
                + (s.collectAnyImage ? 8 : 0));
        break;
    case kIdSkipLine:
        record("DC_BREAK", s.skipLine);
        break;
    case kIdModuleName:
        tool().refresh(m_task);
        record("DC_TOPLINE", s.showModuleName);
        break;
    case kIdRowNumber:
    case kIdBlockNumber:
    case kIdRowInBlock:
        record("DC_LEFTCOL", s.rowTitles);
        break;
    case kIdRetain:
        enable();
        record("DC_RETAIN_LAST", s.retainLast);
        break;
    default:
        break;
    }
}

void OptionsPage::initialise()
{
    if (HWND spin = item(kIdLengthSpin)) {
        SendMessage(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(item(kIdLength)), 0);
        SendMessage(spin, UDM_SETRANGE32, kLengthLow, kLengthHigh);
    }
    for (int id : {kIdColumnWidth, kIdDigits})
        SendMessage(item(id), EM_LIMITTEXT, 6, 0);
    SendMessage(item(kIdLength), EM_LIMITTEXT, 8, 0);
    show();
}

int clamp(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

} // namespace

void LoadOptionSettings(CollectorTask& task)
{
    const CkSetting settings(task.MainWindow(), kTaskName);
    CollectSettings& s = task.settings;
    const CollectSettings d;
    s.collectMode = settings.GetInt("CollectMode", d.collectMode) == 1 ? 1 : 0;
    s.skipLine = settings.GetInt("SkipLine", d.skipLine) != 0;
    s.showModuleName = settings.GetInt("ShowModuleName", d.showModuleName) != 0;
    s.rowTitles = (settings.GetInt("ShowRowNumber", 1) ? 1 : 0) | (settings.GetInt("ShowBlockNumber", 1) ? 2 : 0)
        | (settings.GetInt("ShowRowInBlock", 0) ? 4 : 0);
    s.collectAnyImage = settings.GetInt("CollectAnyImage", 1) != 0;
    s.collectBitmap = settings.GetInt("CollectBitmap", 0) != 0;
    s.collectImage = settings.GetInt("CollectImage", 0) != 0;
    s.collectPrior = settings.GetInt("CollectPrior", 1) != 0;
    if (!s.collectImage && !s.collectPrior)
        s.collectImage = true;
    s.columnWidth = clamp(settings.GetInt("ColumnWidth", d.columnWidth), kWidthLow, kWidthHigh);
    s.significantDigits = clamp(settings.GetInt("SignificantDigits", d.significantDigits), kDigitsLow, kDigitsHigh);
    s.retainLast = settings.GetInt("UseCircularBuffer", 0) != 0;
    s.bufferLength = settings.GetInt("CircularBufferLength", d.bufferLength);
}

void StoreOptionSettings(CollectorTask& task)
{
    CkSetting settings(task.MainWindow(), kTaskName);
    const CollectSettings& s = task.settings;
    settings.SetInt("CollectMode", s.collectMode);
    settings.SetInt("SkipLine", s.skipLine ? 1 : 0);
    settings.SetInt("ShowModuleName", s.showModuleName ? 1 : 0);
    settings.SetInt("ShowRowNumber", s.rowTitles & 1 ? 1 : 0);
    settings.SetInt("ShowBlockNumber", s.rowTitles & 2 ? 1 : 0);
    settings.SetInt("ShowRowInBlock", s.rowTitles & 4 ? 1 : 0);
    settings.SetInt("CollectAnyImage", s.collectAnyImage ? 1 : 0);
    settings.SetInt("CollectBitmap", s.collectBitmap ? 1 : 0);
    settings.SetInt("CollectImage", s.collectImage ? 1 : 0);
    settings.SetInt("CollectPrior", s.collectPrior ? 1 : 0);
    settings.SetInt("ColumnWidth", s.columnWidth);
    settings.SetInt("SignificantDigits", s.significantDigits);
    settings.SetInt("UseCircularBuffer", s.retainLast ? 1 : 0);
    settings.SetInt("CircularBufferLength", s.bufferLength);
}

ShowingSettings::~ShowingSettings()
{
    if (CollectorWindow* w = WindowOf(m_task, false))
        for (int p : {kPageOutput, kPageOptions})
            if (CollectorPage* page = w->page(p))
                page->refresh();
}

std::unique_ptr<CollectorPage> MakeOptionsPage(CollectorTask& task)
{
    return std::unique_ptr<CollectorPage>(new (std::nothrow) OptionsPage(task));
}

} // namespace vtdata
