// The colour channel property sheet: a modeless sheet over the main window
// with the pages Extract, Merge and Convert.  Each page lists the images it
// can work on; OK and Apply run the current page's operation, which
// records the statement that repeats it.
#include "colr.h"
#include "sheet.h"

#include "appfw/dialog.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "kspfx/toolevent.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/placement.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <memory>
#include <string>
#include <vector>

namespace vtcolr {

namespace {

// Builds and runs the modeless channel sheet and keeps its choices between sessions. OpenSheet
// loads the saved choices once, creates the sheet and registers a client, whose events return
// through SheetEvent to refresh, enable or close it. Each page fills its image lists from the open
// image windows and turns the chosen title back into a window when it runs. Pages and sheet share
// the ColrTool object, which holds the main window, the choices, the client slot and the pointer
// to the open sheet. Closing goes through ChannelSheet::close, which saves the position before
// destroying the window, and the destroy message writes the choices and clears the pointer.
constexpr const char* kPlacementSection = "ColorChannel";
constexpr const char* kPlacementKey = "WinPos";
constexpr const char* kNone = "なし";
constexpr int kHelpTopic = 26;

// kTitle1, kCheck1 and kGrey1 each start a run of three ids addressed as base + channel, so
// kCheck1 covers 1011 to 1013 and kGrey1 1014 to 1016. Keep the two ids after each base free. The
// pages are separate dialogs, which lets them reuse ids such as kPick and kNewImage.
enum : int {
    kSourceModel = 1000,
    kPick = 1002,
    kDestModel = 1003,
    kTitle1 = 1007,
    kMergeModel = 1010,
    kCheck1 = 1011,
    kGrey1 = 1014,
    kDestList = 1018,
    kNewImage = 1019,
    kInPlace = 1020,
    kConvertImage = 1022,
    kExtractImage = 1027,
};

constexpr DWORD kCombo = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kStatic = WS_CHILD | WS_VISIBLE | SS_LEFT;
constexpr DWORD kCheck = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kPageStyle = WS_CHILD | WS_CAPTION;

const VtDlgItem kExtractItems[] = {
    {-1, "STATIC", "Colour image:", kStatic, 0, 7, 9, 60, 8},
    {kPick, "BUTTON", "Pick", kButton, 0, 190, 6, 36, 14},
    {-1, "STATIC", "Source model:", kStatic, 0, 7, 27, 60, 8},
    {-1, "STATIC", "Extract as:", kStatic, 0, 7, 45, 60, 8},
    {kCheck1, "BUTTON", "H", kCheck, 0, 7, 64, 24, 10},
    {kTitle1, "EDIT", "", kEdit, 0, 34, 62, 150, 12},
    {kCheck1 + 1, "BUTTON", "S", kCheck, 0, 7, 80, 24, 10},
    {kTitle1 + 1, "EDIT", "", kEdit, 0, 34, 78, 150, 12},
    {kCheck1 + 2, "BUTTON", "I", kCheck, 0, 7, 96, 24, 10},
    {kTitle1 + 2, "EDIT", "", kEdit, 0, 34, 94, 150, 12},
    {kExtractImage, "COMBOBOX", "", kCombo, 0, 70, 7, 114, 90},
    {kSourceModel, "COMBOBOX", "", kCombo, 0, 70, 25, 60, 60},
    {kDestModel, "COMBOBOX", "", kCombo, 0, 70, 43, 60, 60},
};
const VtDlgTemplate kExtractPage = {nullptr, 150, "Extract", kPageStyle, 0, 0, 232, 116, kExtractItems,
    int(std::size(kExtractItems)), "MS Sans Serif", 8};

// The labels R, G and B last only until relabel writes those of the chosen model.
const VtDlgItem kMergeItems[] = {
    {-1, "STATIC", "Model:", kStatic, 0, 7, 9, 60, 8},
    {kCheck1, "BUTTON", "R", kCheck, 0, 7, 28, 24, 10},
    {kCheck1 + 1, "BUTTON", "G", kCheck, 0, 7, 45, 24, 10},
    {kCheck1 + 2, "BUTTON", "B", kCheck, 0, 7, 62, 24, 10},
    {-1, "STATIC", "Into:", kStatic, 0, 7, 82, 25, 8},
    {kPick, "BUTTON", "Pick", kButton, 0, 190, 79, 36, 14},
    {kNewImage, "BUTTON", "New image", kCheck, 0, 34, 98, 80, 10},
    {kGrey1, "COMBOBOX", "", kCombo, 0, 34, 26, 150, 90},
    {kGrey1 + 1, "COMBOBOX", "", kCombo, 0, 34, 43, 150, 90},
    {kGrey1 + 2, "COMBOBOX", "", kCombo, 0, 34, 60, 150, 90},
    {kDestList, "COMBOBOX", "", kCombo, 0, 34, 80, 150, 90},
    {kMergeModel, "COMBOBOX", "", kCombo, 0, 70, 7, 60, 60},
};
const VtDlgTemplate kMergePage
    = {nullptr, 151, "Merge", kPageStyle, 0, 0, 232, 116, kMergeItems, int(std::size(kMergeItems)), "MS Sans Serif", 8};

const VtDlgItem kConvertItems[] = {
    {-1, "STATIC", "Colour image:", kStatic, 0, 7, 9, 60, 8},
    {kPick, "BUTTON", "Pick", kButton, 0, 190, 6, 36, 14},
    {-1, "STATIC", "From model:", kStatic, 0, 7, 27, 60, 8},
    {-1, "STATIC", "To model:", kStatic, 0, 7, 45, 60, 8},
    {kInPlace, "BUTTON", "Convert in place", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | WS_GROUP, 0, 7,
        66, 100, 10},
    {kNewImage, "BUTTON", "Into a new image", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 7, 80, 100, 10},
    {kConvertImage, "COMBOBOX", "", kCombo, 0, 70, 7, 114, 90},
    {kSourceModel, "COMBOBOX", "", kCombo | WS_GROUP, 0, 70, 25, 60, 60},
    {kDestModel, "COMBOBOX", "", kCombo, 0, 70, 43, 60, 60},
};
const VtDlgTemplate kConvertPage = {nullptr, 152, "Convert", kPageStyle, 0, 0, 232, 116, kConvertItems,
    int(std::size(kConvertItems)), "MS Sans Serif", 8};

// Answers -1 when nothing is selected; callers that need a model raise that to 0 with std::max.
int comboIndex(HWND dialog, int id)
{
    const LRESULT i = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    return i == CB_ERR ? -1 : int(i);
}

std::string comboText(HWND dialog, int id)
{
    const int i = comboIndex(dialog, id);
    if (i < 0)
        return "";
    char text[300] = {};
    SendDlgItemMessage(dialog, id, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    return text;
}

// The entries are added in model order, so a list index is itself the model number, and the pages
// store comboIndex as the model. Sorting the list would break that. A selection out of range is
// clamped to the nearest model.
void fillModels(HWND dialog, int id, int selected)
{
    SendDlgItemMessage(dialog, id, CB_RESETCONTENT, 0, 0);
    for (int m = 0; m < kModels; ++m)
        SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(modelName(m)));
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, WPARAM(std::clamp(selected, 0, kModels - 1)), 0);
}

// The window of an image list's entry (its title), null for none.
HWND windowTitled(HWND app, const std::string& title)
{
    if (title.empty() || title == kNone)
        return nullptr;
    // Matching is by exact title, and the first window that carries it is the answer.
    for (const pfx::ImageWindow& w : pfx::ImageWindows(app))
        if (pfx::WindowTitle(app, w.window) == title)
            return w.window;
    return nullptr;
}

// Fills an image list with the titles of the image windows whose image
// fits (colour or grey); keeps the entry chosen, else the active window's,
// else the first.  "なし" and a disabled list when none fits.  Answers the
// number of images listed.
int fillImageList(HWND app, HWND dialog, int id, bool colour, int pickButton = 0)
{
    // The chosen title must be read before the reset below empties the list.
    const std::string kept = comboText(dialog, id);
    HWND list = GetDlgItem(dialog, id);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    const HWND active = pfx::ActiveWindow(app);
    std::string activeTitle;
    int count = 0;
    for (const pfx::ImageWindow& w : pfx::ImageWindows(app)) {
        const int type = typeOf(w.image);
        // The same loop serves both kinds of list: colour images for sources and destinations,
        // channel images for the merge inputs.
        if (colour ? !isColourType(type) : !isChannelType(type))
            continue;
        const std::string title = pfx::WindowTitle(app, w.window);
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
        if (w.window == active)
            activeTitle = title;
        ++count;
    }
    // The placeholder stays selected so that the list is not blank. windowTitled maps it to null,
    // so no operation takes it for an image.
    if (count == 0) {
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNone));
        SendMessage(list, CB_SETCURSEL, 0, 0);
        EnableWindow(list, FALSE);
        if (pickButton)
            EnableWindow(GetDlgItem(dialog, pickButton), FALSE);
        return 0;
    }
    EnableWindow(list, TRUE);
    if (pickButton)
        EnableWindow(GetDlgItem(dialog, pickButton), TRUE);
    // The earlier choice wins over the active window. If the kept text is the placeholder or the
    // title of a closed image, the search fails and the active window's title is tried. That title
    // is empty when the active image does not fit this list.
    for (const std::string& want : {kept, activeTitle}) {
        const LRESULT at = want.empty()
            ? CB_ERR
            : SendMessage(list, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(want.c_str()));
        if (at != CB_ERR) {
            SendMessage(list, CB_SETCURSEL, WPARAM(at), 0);
            return count;
        }
    }
    SendMessage(list, CB_SETCURSEL, 0, 0);
    return count;
}

constexpr const char* kSettingsSection = "ColorChannel";

// A stored value outside the models, such as -1, gives the fallback rather than the nearest model.
int modelSetting(const CkSetting& s, const char* key, int fallback)
{
    const int v = s.GetInt(key, fallback);
    return v >= 0 && v < kModels ? v : fallback;
}

// The choices kept in the settings, read when the tool first opens its
// sheet; a value out of range keeps the default.
void readChoices(HWND app, SheetChoices& c)
{
    const CkSetting s(app, kSettingsSection);
    c.extractFrom = modelSetting(s, "Ext Src Model", kRgb);
    c.extractTo = modelSetting(s, "Ext Dest Model", kHsi);
    c.mergeModel = modelSetting(s, "Merge Model", kRgb);
    c.convertFrom = modelSetting(s, "Cnv Src Model", kRgb);
    c.convertTo = modelSetting(s, "Cnv Dest Model", kRgb);
    c.mergeNewImage = s.GetInt("New Image", 0) != 0 ? 1 : 0;
    // Without a value of its own, the Convert flag takes the Merge flag, so the line above must
    // run first.
    c.convertNewImage = s.GetInt("Cnv New Image", c.mergeNewImage) != 0 ? 1 : 0;
    c.lastTab = std::clamp(s.GetInt("LastTab", 0), 0, 2);
    for (int i = 0; i < 3; ++i) {
        c.extractChannels[size_t(i)] = s.GetInt(("ExtractCh" + std::to_string(i)).c_str(), 0) != 0 ? 1 : 0;
        c.mergeChannels[size_t(i)] = s.GetInt(("MergeCh" + std::to_string(i)).c_str(), 0) != 0 ? 1 : 0;
    }
}

// Written when the sheet closes; "New Image" from the page shown last.
void writeChoices(HWND app, const SheetChoices& c)
{
    CkSetting s(app, kSettingsSection);
    s.SetInt("Ext Src Model", c.extractFrom);
    s.SetInt("Ext Dest Model", c.extractTo);
    s.SetInt("Merge Model", c.mergeModel);
    s.SetInt("Cnv Src Model", c.convertFrom);
    s.SetInt("Cnv Dest Model", c.convertTo);
    s.SetInt("Channel", 0);
    // One key stores the flag for two pages. If Convert was shown last with its flag at 1, New
    // Image becomes 1, and the next reading gives it to Merge, and to Convert too when Cnv New
    // Image is absent.
    s.SetInt("New Image", c.lastTab == 2 ? c.convertNewImage : c.mergeNewImage);
    s.SetInt("LastTab", c.lastTab);
    for (int i = 0; i < 3; ++i) {
        s.SetInt(("ExtractCh" + std::to_string(i)).c_str(), c.extractChannels[size_t(i)]);
        s.SetInt(("MergeCh" + std::to_string(i)).c_str(), c.mergeChannels[size_t(i)]);
    }
}

// The sheet's counterpart of hostOf: window and progress are those stored by the latest OpenSheet
// call, and the last field is true.
Host sheetHost()
{
    ColrTool& t = tool();
    return Host {t.app, t.appProgress, true};
}

} // namespace

// One page: its template, the refresh of its lists and its operation.
class ChannelPage : public appfw::PropertyPage {
public:
    // The index must match the order in which ChannelSheet adds the pages, because it is saved as
    // lastTab and used as the start page next time.
    ChannelPage(const VtDlgTemplate* t, int index)
        : appfw::PropertyPage(t)
        , m_index(index)
    {
    }
    virtual void refresh() = 0;
    virtual void run() = 0;
    // Showing a page records it as the last one and rebuilds its lists, since images may have
    // opened or closed while another page was in front.
    bool onSetActive() override
    {
        tool().choices.lastTab = m_index;
        refresh();
        return true;
    }
    // Does no work itself: the operation runs from ChannelSheet::runCurrent, which handles OK and
    // Apply.
    bool onApply() override { return true; }

    // The pick button: the next click on an image window of a colour image
    // chooses it in `list`.
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // While picking, this page holds the mouse capture, so a click outside it still arrives
        // here. The pick button reports its click after its own button release, so the next
        // release belongs to the image.
        if (m_picking) {
            switch (msg) {
            case WM_LBUTTONUP: {
                // The position is relative to this page and can be negative when the click lies
                // left of it or above it, hence the signed macros and the conversion to screen
                // coordinates.
                POINT at {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                ClientToScreen(m_hwnd, &at);
                endPicking();
                pickAt(at);
                return 0;
            }
            case WM_CANCELMODE:
                endPicking();
                break;
            case WM_CAPTURECHANGED:
                // Losing the capture to another window cancels the pick; otherwise the page would
                // go on waiting for a click it may never receive.
                if (reinterpret_cast<HWND>(lParam) != m_hwnd)
                    endPicking();
                break;
            default:
                break;
            }
        }
        return appfw::PropertyPage::windowProc(msg, wParam, lParam);
    }
    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kPick && HIWORD(wParam) == BN_CLICKED) {
            // Any page handles its pick button here, so an override of onCommand must pass on what
            // it does not use.
            m_picking = true;
            SetCapture(m_hwnd);
            m_cursor = SetCursor(LoadCursor(nullptr, IDC_CROSS));
            return true;
        }
        return appfw::PropertyPage::onCommand(wParam, lParam);
    }

protected:
    // The list the pick button chooses in.
    virtual int pickList() const = 0;
    void endPicking()
    {
        if (!m_picking)
            return;
        // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
        // straight back to windowProc, which must then see the pick as over.
        m_picking = false;
        SetCursor(m_cursor);
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
    }
    // The image window under a screen point, when it shows a colour image,
    // chosen in the page's list by its title.
    void pickAt(POINT at)
    {
        const HWND under = WindowFromPoint(at);
        for (const pfx::ImageWindow& w : pfx::ImageWindows(app())) {
            // The image window, its frame (caption and border) or a
            // window inside them.
            const HWND frame = GetParent(w.window);
            // The null test comes first since WindowFromPoint finds nothing where there is no
            // window.
            const bool inside
                = under && (under == w.window || IsChild(w.window, under) || under == frame || IsChild(frame, under));
            // A click on a window without a colour image matches nothing and leaves the selection
            // as it was.
            if (!inside || !isColourType(typeOf(w.image)))
                continue;
            const std::string title = pfx::WindowTitle(app(), w.window);
            const LRESULT i = SendDlgItemMessage(
                m_hwnd, pickList(), CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(title.c_str()));
            if (i != CB_ERR) {
                SendDlgItemMessage(m_hwnd, pickList(), CB_SETCURSEL, WPARAM(i), 0);
                // CB_SETCURSEL sends no notification, so the change is announced by hand. The page
                // then reacts as if the user had chosen the entry; on the Extract page this renews
                // the titles.
                SendMessage(m_hwnd, WM_COMMAND, MAKEWPARAM(pickList(), CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(m_hwnd, pickList())));
            }
            return;
        }
    }
    bool m_picking = false;
    HCURSOR m_cursor = nullptr;
    HWND app() const { return tool().app; }
    // Enables OK and Apply when the page has images to work on.
    void available(bool any)
    {
        // The OK button belongs to the sheet, not the page, so it is reached through the parent
        // window.
        setModified(any);
        if (HWND ok = GetDlgItem(GetParent(m_hwnd), IDOK))
            EnableWindow(ok, any);
    }
    bool checked(int id) const { return IsDlgButtonChecked(m_hwnd, id) == BST_CHECKED; }
    int m_index;
};

namespace {

// Splits a colour image into grey channel images of a chosen model. Its controls are copied to the
// shared choices on every change, so closing with Cancel still saves them.
class ExtractPage : public ChannelPage {
public:
    ExtractPage()
        : ChannelPage(&kExtractPage, 0)
    {
    }
    int pickList() const override { return kExtractImage; }
    bool onInitDialog() override
    {
        const SheetChoices& c = tool().choices;
        fillModels(m_hwnd, kSourceModel, c.extractFrom);
        fillModels(m_hwnd, kDestModel, c.extractTo);
        for (int i = 0; i < 3; ++i)
            CheckDlgButton(m_hwnd, kCheck1 + i, c.extractChannels[size_t(i)] ? BST_CHECKED : BST_UNCHECKED);
        // Comes after the model lists are filled, because refresh calls retitle, which reads the
        // target model from its list.
        refresh();
        return true;
    }
    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam);
        // The target model decides the channel names and the chosen image ends each title, so both
        // need retitle.
        if ((id == kDestModel || id == kExtractImage || id == kSourceModel) && HIWORD(wParam) == CBN_SELCHANGE) {
            keep();
            retitle();
            return true;
        }
        if (id >= kCheck1 && id < kCheck1 + 3 && HIWORD(wParam) == BN_CLICKED) {
            keep();
            return true;
        }
        return ChannelPage::onCommand(wParam, lParam);
    }
    void refresh() override
    {
        const int n = fillImageList(app(), m_hwnd, kExtractImage, true, kPick);
        // Filling the list selects an entry without a notification, so the titles are renewed
        // explicitly.
        retitle();
        available(n > 0);
    }
    void run() override
    {
        keep();
        retitle();
        HWND window = windowTitled(app(), comboText(m_hwnd, kExtractImage));
        const CORIMG image = window ? pfx::WindowImage(app(), window) : -1;
        // Also covers the placeholder entry and a window closed since the list was filled.
        if (image < 0)
            return;
        const SheetChoices& c = tool().choices;
        int mask = 0, count = 0, single = 0;
        std::array<std::string, 3> titles;
        // All titles are collected, ticked or not, so that each stays at its channel's index; the
        // mask alone says which channels are extracted.
        for (int i = 0; i < 3; ++i) {
            char text[260] = {};
            GetDlgItemText(m_hwnd, kTitle1 + i, text, sizeof text);
            titles[size_t(i)] = text;
            if (c.extractChannels[size_t(i)]) {
                mask |= 1 << i;
                ++count;
                single = i;
            }
        }
        if (count == 0)
            return;
        ExtractChannels(sheetHost(), image, c.extractFrom, c.extractTo, mask, titles);
        retitle();
        char statement[96];
        // Follows the channel coding that serveVtCmChannelExtract decodes. With only channel 2
        // ticked the last argument is 2; with 0 and 2 ticked the mask is 5 and the argument 13,
        // from which the command subtracts 8 again.
        std::snprintf(statement, sizeof statement, "VtCmChannelExtract(%s, %s, %d)", modelConstant(c.extractFrom),
            modelConstant(c.extractTo), count == 1 ? single : 8 + mask);
        pfx::Record(app(), statement);
    }

private:
    void keep()
    {
        SheetChoices& c = tool().choices;
        // With no selection comboIndex gives -1, which becomes model 0 so that the stored choice
        // is always a usable number.
        c.extractFrom = std::max(0, comboIndex(m_hwnd, kSourceModel));
        c.extractTo = std::max(0, comboIndex(m_hwnd, kDestModel));
        for (int i = 0; i < 3; ++i)
            c.extractChannels[size_t(i)] = checked(kCheck1 + i) ? 1 : 0;
    }
    // The titles the extracted images will get: channel name, the next
    // untitled number and the image's title (Red12-Cells.tif).
    void retitle()
    {
        const int to = std::max(0, comboIndex(m_hwnd, kDestModel));
        char next[262] = {};
        pfx::Request(app(), REQ_NEXT_UNTITLED_NAME, reinterpret_cast<LPARAM>(next));
        int number = 0;
        // The number is the two bytes that follow the 260-byte name area. Since number starts at 0
        // and is masked to 16 bits, it cannot turn negative: bytes holding 12 give
        // Red12-Cells.tif.
        std::memcpy(&number, next + 260, 2);
        const std::string image = comboText(m_hwnd, kExtractImage);
        for (int i = 0; i < 3; ++i) {
            SetDlgItemText(m_hwnd, kCheck1 + i, channelLabel(to, i));
            // With no image to name, the title boxes are left empty.
            const std::string title = image == kNone
                ? std::string()
                : std::string(channelName(to, i)) + std::to_string(number & 0xFFFF) + "-" + image;
            SetDlgItemText(m_hwnd, kTitle1 + i, title.c_str());
        }
    }
};

// Joins up to three grey images into a colour image, either a new one or an existing destination.
// A channel takes part only when its box is ticked and its list names an open window.
class MergePage : public ChannelPage {
public:
    MergePage()
        : ChannelPage(&kMergePage, 1)
    {
    }
    int pickList() const override { return kDestList; }
    bool onInitDialog() override
    {
        const SheetChoices& c = tool().choices;
        fillModels(m_hwnd, kMergeModel, c.mergeModel);
        for (int i = 0; i < 3; ++i)
            CheckDlgButton(m_hwnd, kCheck1 + i, c.mergeChannels[size_t(i)] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_hwnd, kNewImage, c.mergeNewImage ? BST_CHECKED : BST_UNCHECKED);
        // The boxes must be set before this call. refresh ends up in keep, which copies them into
        // the shared choices, so unset boxes would overwrite the saved ones.
        refresh();
        return true;
    }
    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam);
        if (id == kMergeModel && HIWORD(wParam) == CBN_SELCHANGE) {
            // keep stores the new model, relabel shows its channel names, and preselect then looks
            // for images whose titles fit those names.
            keep();
            relabel();
            preselect();
            return true;
        }
        if (((id >= kCheck1 && id < kCheck1 + 3) || id == kNewImage) && HIWORD(wParam) == BN_CLICKED) {
            keep();
            // Reads the choices that keep has just stored, so the order matters.
            enableLists();
            return true;
        }
        return ChannelPage::onCommand(wParam, lParam);
    }
    void refresh() override
    {
        int greys = 0;
        // The three lists are filled from the same images, so the count left from the last one
        // holds for all of them.
        for (int i = 0; i < 3; ++i)
            greys = fillImageList(app(), m_hwnd, kGrey1 + i, false);
        const int colours = fillImageList(app(), m_hwnd, kDestList, true, kPick);
        // With no colour image to merge into, a new image is the only possibility, so the box is
        // ticked and locked. It stays ticked when a colour image appears later, but can then be
        // changed.
        if (colours == 0)
            CheckDlgButton(m_hwnd, kNewImage, BST_CHECKED);
        EnableWindow(GetDlgItem(m_hwnd, kNewImage), colours > 0);
        relabel();
        preselect();
        // Stores the box that may just have been forced on, before enableLists decides from the
        // choices which lists to open.
        keep();
        enableLists();
        // Only grey images are required, since a merge can do without a destination by making a
        // new image.
        available(greys > 0);
    }
    void run() override
    {
        keep();
        const SheetChoices& c = tool().choices;
        MergeJob job;
        job.model = c.mergeModel;
        // -1 marks a channel left out, which is what serveVtCmChannelMerge3 skips.
        std::array<LONG, 3> docs {-1, -1, -1};
        bool any = false;
        for (int i = 0; i < 3; ++i) {
            if (!c.mergeChannels[size_t(i)])
                continue;
            HWND w = windowTitled(app(), comboText(m_hwnd, kGrey1 + i));
            if (!w)
                continue;
            docs[size_t(i)] = DocIdOf(app(), w);
            job.channels[size_t(i)] = pfx::WindowImage(app(), w);
            any = true;
        }
        // Nothing is recorded or merged unless at least one ticked channel has a window.
        if (!any)
            return;
        // Stays 0 for a new image, where the command does not look at this argument.
        LONG destDoc = 0;
        if (!c.mergeNewImage) {
            job.destWindow = windowTitled(app(), comboText(m_hwnd, kDestList));
            job.dest = job.destWindow ? pfx::WindowImage(app(), job.destWindow) : -1;
            if (job.dest < 0)
                return;
            destDoc = DocIdOf(app(), job.destWindow);
        }
        char statement[128];
        // With documents 3 and 5 for channels 0 and 2, the channel arguments read 3, -1, 5. The
        // order must stay that of serveVtCmChannelMerge3: destination, channels, model, new-image
        // flag.
        std::snprintf(statement, sizeof statement, "VtCmChannelMerge3(%ld, %ld, %ld, %ld, %s, %d)", long(destDoc),
            long(docs[0]), long(docs[1]), long(docs[2]), modelConstant(c.mergeModel), c.mergeNewImage);
        pfx::Record(app(), statement);
        MergeChannels(sheetHost(), job);
    }

private:
    void keep()
    {
        SheetChoices& c = tool().choices;
        c.mergeModel = std::max(0, comboIndex(m_hwnd, kMergeModel));
        for (int i = 0; i < 3; ++i)
            c.mergeChannels[size_t(i)] = checked(kCheck1 + i) ? 1 : 0;
        c.mergeNewImage = checked(kNewImage) ? 1 : 0;
    }
    void relabel()
    {
        const int model = std::max(0, comboIndex(m_hwnd, kMergeModel));
        for (int i = 0; i < 3; ++i)
            SetDlgItemText(m_hwnd, kCheck1 + i, channelLabel(model, i));
    }
    // Narrows what fillImageList enabled: a channel list is open only if its box is ticked, and
    // the destination and its pick button only when no new image is wanted.
    void enableLists()
    {
        const SheetChoices& c = tool().choices;
        // Lists holding the placeholder are passed over, so they stay disabled even when their box
        // is ticked.
        for (int i = 0; i < 3; ++i)
            if (comboText(m_hwnd, kGrey1 + i) != kNone)
                EnableWindow(GetDlgItem(m_hwnd, kGrey1 + i), c.mergeChannels[size_t(i)] != 0);
        const bool dest = !c.mergeNewImage && comboText(m_hwnd, kDestList) != kNone;
        EnableWindow(GetDlgItem(m_hwnd, kDestList), dest);
        EnableWindow(GetDlgItem(m_hwnd, kPick), dest);
    }
    // Each channel list whose entry does not begin with the model's
    // channel name takes the first entry that does.
    void preselect()
    {
        const int model = std::max(0, comboIndex(m_hwnd, kMergeModel));
        // With fewer than two entries there is nothing to choose between. The first list speaks
        // for all three, as they hold the same titles.
        if (SendDlgItemMessage(m_hwnd, kGrey1, CB_GETCOUNT, 0, 0) < 2)
            return;
        for (int i = 0; i < 3; ++i) {
            const std::string name = channelName(model, i);
            auto begins = [&](const std::string& text) {
                // Case is ignored. The titles proposed on the Extract page begin with the channel
                // name, so Red12-Cells.tif is found for a channel called Red.
                return text.size() >= name.size() && strncasecmp(text.c_str(), name.c_str(), name.size()) == 0;
            };
            // A choice that already fits is left alone, so a refresh does not replace one matching
            // image with another.
            if (begins(comboText(m_hwnd, kGrey1 + i)))
                continue;
            const int n = int(SendDlgItemMessage(m_hwnd, kGrey1 + i, CB_GETCOUNT, 0, 0));
            for (int k = 0; k < n; ++k) {
                char text[300] = {};
                SendDlgItemMessage(m_hwnd, kGrey1 + i, CB_GETLBTEXT, WPARAM(k), reinterpret_cast<LPARAM>(text));
                if (begins(text)) {
                    SendDlgItemMessage(m_hwnd, kGrey1 + i, CB_SETCURSEL, WPARAM(k), 0);
                    break;
                }
            }
        }
    }
};

// Changes a colour image from one model to another, in place or into a new image. The controls are
// copied to the shared choices in run alone, not on each change as on the other pages.
class ConvertPage : public ChannelPage {
public:
    ConvertPage()
        : ChannelPage(&kConvertPage, 2)
    {
    }
    int pickList() const override { return kConvertImage; }
    bool onInitDialog() override
    {
        const SheetChoices& c = tool().choices;
        fillModels(m_hwnd, kSourceModel, c.convertFrom);
        fillModels(m_hwnd, kDestModel, c.convertTo);
        // The range runs from the lower id, kNewImage (1019), to kInPlace (1020), although the
        // buttons appear in the other order on the page.
        CheckRadioButton(m_hwnd, kNewImage, kInPlace, c.convertNewImage ? kNewImage : kInPlace);
        refresh();
        return true;
    }
    // The model lists do not depend on the open images, so only the image list is rebuilt.
    void refresh() override { available(fillImageList(app(), m_hwnd, kConvertImage, true, kPick) > 0); }
    void run() override
    {
        SheetChoices& c = tool().choices;
        c.convertFrom = std::max(0, comboIndex(m_hwnd, kSourceModel));
        c.convertTo = std::max(0, comboIndex(m_hwnd, kDestModel));
        c.convertNewImage = checked(kNewImage) ? 1 : 0;
        HWND window = windowTitled(app(), comboText(m_hwnd, kConvertImage));
        // Passes the target model before the source. With the placeholder selected, window is null
        // and nothing runs.
        if (window)
            TransformModel(sheetHost(), window, c.convertTo, c.convertFrom, c.convertNewImage != 0);
    }
};

} // namespace

// Holds the pages as members and frees itself through auto-delete, so nothing here may use the
// object once close() has destroyed its window.
class ChannelSheet : public appfw::PropertySheet {
public:
    ChannelSheet(HWND app, int startPage)
        : appfw::PropertySheet("Colour Channels", app, startPage)
        , m_app(app)
    {
        // The order sets the tab numbers 0, 1 and 2 that the pages report as lastTab.
        addPage(&m_extract);
        addPage(&m_merge);
        addPage(&m_convert);
        setAutoDelete(true);
    }
    ~ChannelSheet() override
    {
        // The pages are members of this class and are destroyed before the base part, so the list
        // is emptied first to keep the base destructor from meeting pointers to dead pages.
        m_pages.clear();
        // The comparison keeps a sheet on its way out from clearing the pointer to a newer one.
        if (tool().sheet == this)
            tool().sheet = nullptr;
    }

    // Builds the sheet's dialog template at run time and creates the window from it. Template,
    // items and caption are members because the template only points at the items and the text.
    bool open()
    {
        // In dialog units: width 240, tabs 134 high, buttons at y 142, total height 160. The 134
        // is a 14-unit tab strip, the 116 of a page and a margin of 4, so a larger page means
        // changing these numbers as well.
        const int width = 232 + 2 * 4, tabsHeight = 14 + 116 + 4, buttonsY = 4 + tabsHeight + 4;
        const int height = buttonsY + 14 + 4;
        m_sheetItems = {
            {appfw::IDC_SHEET_TABS, WC_TABCONTROL, "", WS_VISIBLE | WS_TABSTOP | TCS_MULTILINE, 0, 4, 4, width - 8,
                tabsHeight},
            {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, width - 3 * 54, buttonsY, 50, 14},
            {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, width - 2 * 54, buttonsY, 50,
                14},
            {appfw::IDC_SHEET_APPLY, "BUTTON", "&Apply", WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 0,
                width - 54, buttonsY, 50, 14},
        };
        m_sheetTemplate = VtDlgTemplate {};
        m_sheetTemplate.caption = m_caption.c_str();
        m_sheetTemplate.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
        m_sheetTemplate.x = 40;
        m_sheetTemplate.y = 40;
        m_sheetTemplate.cx = width;
        m_sheetTemplate.cy = height;
        // Taken after the items are assigned; refilling m_sheetItems later could move them and
        // leave this pointer stale.
        m_sheetTemplate.items = m_sheetItems.data();
        m_sheetTemplate.itemCount = int(m_sheetItems.size());
        m_template = &m_sheetTemplate;
        m_active = -1;
        return create(m_app);
    }

    bool onInitDialog() override
    {
        appfw::PropertySheet::onInitDialog();
        RestoreWindowPlacement(m_hwnd, m_app, kPlacementSection, kPlacementKey);
        // Left at the edge of a larger screen, it comes back whole.
        KeepWindowOnWorkArea(m_hwnd);
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        switch (LOWORD(wParam)) {
        case IDOK:
            // The operation comes before close, because it reads its settings from the page's
            // controls, which go with the window.
            runCurrent();
            close();
            return true;
        case IDCANCEL:
            close();
            return true;
        case appfw::IDC_SHEET_APPLY:
        case 1187:
            runCurrent();
            return true;
        default:
            return appfw::PropertySheet::onCommand(wParam, lParam);
        }
    }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_ACTIVATE:
            pfx::TakeFrontWhenActivated(m_app, m_hwnd, wParam, tool().clientSlot);
            break;
        // The low four bits of wParam are used by the system and must be masked off before
        // comparing. Closing from here, like WM_CLOSE, goes through close() so that the position
        // is saved.
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                close();
                return 0;
            }
            break;
        case WM_CLOSE:
            close();
            return 0;
        // Every way of closing ends here, Cancel included, so the shared choices are written in
        // each case. The front window and the active slot are given up, and the pointer is cleared
        // so that later events find no sheet.
        case WM_DESTROY:
            writeChoices(m_app, tool().choices);
            pfx::Request(m_app, REQ_SET_FRONT_WINDOW, 0);
            pfx::Request(m_app, REQ_SET_ACTIVE_SLOT, -1);
            if (tool().sheet == this)
                tool().sheet = nullptr;
            break;
        default:
            break;
        }
        return appfw::PropertySheet::windowProc(msg, wParam, lParam);
    }

    void close()
    {
        // Makes a call without a window harmless, so the position is never read from a null
        // handle.
        if (!m_hwnd)
            return;
        // Must come before DestroyWindow, while the window still has a position to save.
        SaveWindowPlacement(m_hwnd, m_app, kPlacementSection, kPlacementKey);
        DestroyWindow(m_hwnd);
    }

    void refresh()
    {
        // Skips the refresh when there is no active page or its window does not exist yet, as the
        // lists live in that window.
        if (auto* p = dynamic_cast<ChannelPage*>(activePage()); p && p->hwnd())
            p->refresh();
    }

private:
    void runCurrent()
    {
        if (auto* p = dynamic_cast<ChannelPage*>(activePage()); p && p->hwnd())
            p->run();
        // The operation may have added or changed images, so the lists are rebuilt even when run
        // returned early.
        refresh();
    }

    HWND m_app;
    ExtractPage m_extract;
    MergePage m_merge;
    ConvertPage m_convert;
};

ColrTool::~ColrTool()
{
    CloseSheet();
}

// Opens the sheet, or brings the existing one forward, so there is one sheet at a time. Window and
// progress are stored first because the pages reach them through tool().
void OpenSheet(HWND mainWindow, ProgressCallback progress)
{
    ColrTool& t = tool();
    t.app = mainWindow;
    t.appProgress = progress;
    // Read once per ColrTool object; after that the choices in memory count, and reopening the
    // sheet does not reload them.
    if (!t.settingsRead) {
        readChoices(mainWindow, t.choices);
        t.settingsRead = true;
    }
    if (t.sheet && t.sheet->hwnd()) {
        SetActiveWindow(t.sheet->hwnd());
        return;
    }
    auto* sheet = new ChannelSheet(mainWindow, std::clamp(t.choices.lastTab, 0, 2));
    // Set before open(), since the pages and the window procedure may look for the sheet through
    // tool() while it is being created.
    t.sheet = sheet;
    if (!sheet->open()) {
        t.sheet = nullptr;
        delete sheet;
        return;
    }
    ShowWindow(sheet->hwnd(), SW_SHOW);
    pfx::Request(mainWindow, REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(sheet->hwnd()));
    // The slot outlives the sheet: it is registered at the first successful opening and reused
    // until TE_APP_EXIT gives it back. A failed registration leaves -1, so the next newly created
    // sheet tries again.
    if (t.clientSlot < 0) {
        ClientRegistration registration {CLIENT_TYPE_FOLLOWS, &ChannelToolClientProc};
        const LRESULT slot = pfx::Request(mainWindow, REQ_REGISTER_CLIENT, &registration);
        t.clientSlot = slot >= 0 ? int(slot) : -1;
    }
    // Repeated for every new sheet, because WM_DESTROY sets the active slot to -1.
    if (t.clientSlot >= 0)
        pfx::Request(mainWindow, REQ_SET_ACTIVE_SLOT, t.clientSlot);
}

// Can be called at any time, also with no sheet open. The window's destruction clears t.sheet, so
// the pointer is not used after close.
void CloseSheet()
{
    ColrTool& t = tool();
    if (t.sheet && t.sheet->hwnd())
        t.sheet->close();
}

// Handles the application events that concern the sheet and leaves the rest to the common answer,
// which is given CloseSheet as its way to close the tool.
int SheetEvent(UINT event, WPARAM /*wParam*/, LPARAM lParam)
{
    ColrTool& t = tool();
    switch (event) {
    case WM_ENABLE:
        // The sheet is a window of its own, so it copies the main window's state, for instance
        // while ColrTool::menu has that disabled.
        if (t.sheet && t.sheet->hwnd())
            EnableWindow(t.sheet->hwnd(), IsWindowEnabled(t.app));
        return 0;
    // Another image window became active, so the lists are rebuilt. A choice that is still listed
    // is kept in preference to the new active image.
    case WM_MDIACTIVATE:
        if (t.sheet && t.sheet->hwnd())
            t.sheet->refresh();
        return 0;
    case TE_IMAGE_CLOSED:
        if (t.sheet && t.sheet->hwnd()) {
            // At a count of one or none the sheet closes; with two or more it stays and drops
            // titles that are no longer listed.
            if (pfx::ImageWindowCount(t.app) <= 1)
                t.sheet->close();
            else
                t.sheet->refresh();
        }
        return 0;
    case TE_APP_EXIT:
        // The sheet goes first, while the client slot is still registered, because its closing
        // sends requests to the application. The slot is then reset to -1 so that it is not given
        // back twice.
        CloseSheet();
        if (t.clientSlot >= 0)
            pfx::Request(t.app, REQ_UNREGISTER_CLIENT, t.clientSlot);
        t.clientSlot = -1;
        return 0;
    default:
        return pfx::AnswerCommonEvent(event, lParam, kHelpTopic, CloseSheet);
    }
}

} // namespace vtcolr
