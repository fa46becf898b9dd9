// The step tablet dialog: Locate asks for a line along the tablet, finds the
// tablet's band and steps, measures each step's mean level and marks the
// steps on the image with movable outlines; OK reads the known value typed
// for each step and builds a free-form calibration of the image from the
// pairs (measured level, known value).  The located tablet stays with the
// image for the next opening.
#include "steptablet.h"

#include "itask.h"
#include "tabletpoints.h"
#include "tool.h"

#include "corimg.h"
#include "kspfx/export.h"
#include "kspfx/host.h"
#include "kspfx/profile.h"
#include "kspfx/kspfx.h"
#include "opxcal.h"
#include "opxhst.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace vtcal {
namespace {

// Runs one modeless dialog that turns a drawn line into a list of steps and then into an intensity
// calibration. StepTabletRun creates or reshows the dialog, open() restores earlier state,
// locate() fills m_record through findTablet(), and finish() stores and calibrates on OK. Index i
// means the same step in m_record.positions, m_record.markerIds, m_measured and the edit fields,
// so measure(), order() and drawMarkers() run in that sequence. The dialog can be destroyed while
// the line input is still waiting inside locate(), and two flags postpone its deletion for that
// case.
constexpr int kDialogId = 22;
constexpr const char* kDialogCaption = "ステップタブレット較正";
constexpr const char* kCaption = "ステップタブレット";
constexpr const char* kNotSupported = "この画像ﾃﾞｰﾀ形式はｻﾎﾟｰﾄしていません";
constexpr const char* kPrompt
    = "タブレット上の最初の輝度ステップをクリックして下さい。\n最後のステップをクリックして下さい。";
constexpr const char* kTooManySteps = "ｽﾃｯﾌﾟが多すぎます。ｽﾃｯﾌﾟﾀﾌﾞﾚｯﾄが見つかりません。";
constexpr const char* kNotFound = "ｽﾃｯﾌﾟﾀﾌﾞﾚｯﾄが見つかりません。";
constexpr const char* kPositionNotSet = "ｽﾃｯﾌﾟﾀﾌﾞﾚｯﾄの位置は設定されてません。ダイアログを閉じますか?";
constexpr const char* kValuesNotValid = "入力した値は不適切です。ダイアログを閉じますか?";
constexpr const char* kCellNotValid = "セル#%dの値は不適切です。ダイアログを閉じますか?";
constexpr const char* kSection = "STEPTABLET";
// Drawing styles of the markers: moved along x or along y only; the
// numbers are green and never hit.
constexpr LONG kMarkerAlongX = 0x1000;
constexpr LONG kMarkerAlongY = 0x2000;
constexpr LONG kLabelStyle = -32767;
// Notices from drawings arrive as WM_COMMAND ids counted from here: command id 4099 is a notice
// about drawing 3, with the start or end code in the low word of lParam.
constexpr int kNotifyBase = 4096;
constexpr int kNotifyStart = 1;
constexpr int kNotifyEnd = 2;
constexpr int kGetPoints = 102;
constexpr int kGetState = 1;
constexpr int kSetNotify = 1;
// A marker or number id that names no drawing.
constexpr int16_t kNoDrawing = -1;

struct FitEntry {
    const char* text;
    int mode;
};
// The position in this table is also the combo box index, so open() and finish() translate between
// the two by index alone: entry 3 means mode 1. The first entry is the fallback when the stored
// mode is unknown or nothing is selected.
constexpr FitEntry kFits[] = {
    {"ラグランジュ 1次", 4},
    {"ラグランジュ 2次", 5},
    {"ラグランジュ 3次", 6},
    {"多項式 1次", 1},
    {"多項式 2次", 2},
    {"多項式 3次", 3},
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

// One label and one edit field for step r, counted from 1, in columns of seven. For r = 9 the
// column is 8 / 7 = 1 and the row 8 % 7 = 1, so the label stands at (66, 51), the field at (82,
// 49), and the field's id is kTabletFirstValue + 8. The ids must stay consecutive because the
// loops over the steps address the fields as kTabletFirstValue + i.
#define TABLET_ROW(r)                                                                                                  \
    {-1, "STATIC", #r ":", kChild | SS_RIGHT, 0, 4 + 62 * (((r)-1) / 7), 36 + 15 * (((r)-1) % 7), 14, 8},              \
    {                                                                                                                  \
        kTabletFirstValue + (r)-1, "EDIT", "", kEdit, 0, 20 + 62 * (((r)-1) / 7), 34 + 15 * (((r)-1) % 7), 42, 12      \
    }

const VtDlgItem kItems[] = {
    {kTabletLocate, "BUTTON", "タブレット検出", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 7, 64, 14},
    {-1, "STATIC", "単位:", kChild | SS_LEFT, 0, 80, 10, 22, 8},
    {kTabletUnit, "EDIT", "", kEdit, 0, 102, 8, 36, 12},
    {-1, "STATIC", "近似:", kChild | SS_LEFT, 0, 144, 10, 22, 8},
    {kTabletFit, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 166, 8, 88, 90},
    {-1, "STATIC", "既知の値 (ステップ 1-28):", kChild | SS_LEFT, 0, 7, 24, 120, 8},
    TABLET_ROW(1),
    TABLET_ROW(2),
    TABLET_ROW(3),
    TABLET_ROW(4),
    TABLET_ROW(5),
    TABLET_ROW(6),
    TABLET_ROW(7),
    TABLET_ROW(8),
    TABLET_ROW(9),
    TABLET_ROW(10),
    TABLET_ROW(11),
    TABLET_ROW(12),
    TABLET_ROW(13),
    TABLET_ROW(14),
    TABLET_ROW(15),
    TABLET_ROW(16),
    TABLET_ROW(17),
    TABLET_ROW(18),
    TABLET_ROW(19),
    TABLET_ROW(20),
    TABLET_ROW(21),
    TABLET_ROW(22),
    TABLET_ROW(23),
    TABLET_ROW(24),
    TABLET_ROW(25),
    TABLET_ROW(26),
    TABLET_ROW(27),
    TABLET_ROW(28),
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 88, 144, 50, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 144, 144, 50, 14},
    {kTabletHelp, "BUTTON", "ヘルプ", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 200, 144, 50, 14},
};

#undef TABLET_ROW

const VtDlgTemplate kTemplate = {nullptr, kDialogId, kDialogCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 261, 165,
    kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// Checked when the dialog is opened and again in locate(), since another image may have become
// active in between.
bool colourType(LONG type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

class StepTabletDialog;
// The single open dialog, or null. postNcDestroy() clears it, so a later StepTabletRun creates a
// new dialog instead of using a dead pointer.
StepTabletDialog* g_dialog = nullptr;

} // namespace

// Found and cancelled give an empty text because neither is a failure to report. A code without
// its own case, kTabletNotFound among them, gets the general explanation that no steps were found
// along the line.
std::string TabletFailureText(int result)
{
    const std::string notFound = kNotFound;
    switch (result) {
    case kTabletFound:
    case kTabletCancelled:
        return {};
    case kTabletNoWindow:
        return notFound + "\n画像ウィンドウがありません。";
    case kTabletLineTooShort:
        return notFound + "\n引いた線が短すぎます。縦か横に 50 ピクセル以上の線を引いて下さい。";
    case kTabletTooOblique:
        return notFound + "\n引いた線が斜めすぎます。タブレットに沿って水平か垂直に線を引いて下さい。";
    default:
        return notFound + "\n線に沿って輝度ステップが見つかりませんでした。";
    }
}

namespace {

// Holds the tablet as one plain record, m_record, which is saved and restored as a whole, with the
// measured levels kept beside it. The code that runs after VtGetLine returns must look at
// m_endedWhilePicking before it touches the window, because the window may be gone by then.
class StepTabletDialog : public CkTaskDlg {
public:
    StepTabletDialog(IntensityCalTask& task, HWND owner)
        : CkTaskDlg(&kTemplate, owner, nullptr)
        , m_task(task)
        , m_owner(owner)
    {
        m_autoDelete = true;
    }

    bool onInitDialog() override
    {
        appfw::Dialog::onInitDialog();
        for (const FitEntry& f : kFits)
            SendMessage(item(kTabletFit), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.text));
        open();
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam);
        // Drawing notices are taken out first, before the id is compared with any control, as
        // their ids depend on the drawing and match no fixed control.
        if (id >= kNotifyBase) {
            markerNotice(id - kNotifyBase, static_cast<int>(lParam & 0xFFFF));
            return true;
        }
        if (id == kTabletLocate && HIWORD(wParam) == BN_CLICKED) {
            locate();
            return true;
        }
        if (id == kTabletHelp)
            return true;
        return CkTaskDlg::onCommand(wParam, lParam);
    }

    void onOK() override
    {
        // finish() returns false when the user answers a question with No. The window then stays,
        // so the values can be corrected.
        if (finish())
            DestroyWindow(m_hwnd);
    }

    // Nothing is written on this path: the tablet record and the profile are saved only by
    // finish(), so a tablet located since opening is forgotten.
    void onCancel() override { DestroyWindow(m_hwnd); }

    bool picking() const { return m_picking; }

protected:
    // Runs while the window handle still exists. The cursor clip applies to the whole desktop, so
    // it must be released here in case the window goes during a marker drag. The end notice is
    // posted, not sent, so the owner handles it after this destruction has run its course, and it
    // is skipped when the owner is already gone.
    void OnDestroy() override
    {
        // A line still being drawn is ended (the line input returns to
        // locate(), which then lets the object go).
        if (m_picking)
            VtGetLine("", nullptr, nullptr, 0, 0);
        ClipCursor(nullptr);
        clearMarkers();
        if (m_owner && IsWindow(m_owner))
            PostMessage(m_owner, WM_COMMAND, kTabletEnded, 0);
    }

    void postNcDestroy() override
    {
        if (g_dialog == this)
            g_dialog = nullptr;
        // Ended while the line input waits in locate(): the object goes
        // when that returns.
        if (m_picking) {
            // Freeing the object now would leave locate() and findTablet(), still on the stack
            // below, running on freed memory. The flag passes the deletion on to locate().
            m_endedWhilePicking = true;
            return;
        }
        CkTaskDlg::postNcDestroy();
    }

private:
    HWND main() const { return m_task.MainWindow(); }

    // Follows the window the tablet was located in, not the active one, so activating another
    // image does not redirect the measurement. Gives -1 when no window was recorded or it has been
    // closed; callers test for a negative value.
    int32_t tabletImage() const
    {
        return m_record.imageWindow && IsWindow(m_record.imageWindow) ? pfx::WindowImage(main(), m_record.imageWindow)
                                                                      : -1;
    }

    int message(const std::string& text, UINT flags) const { return MessageBox(m_hwnd, text.c_str(), kCaption, flags); }

    // Step 1: the settings, then the tablet the active image keeps.
    void open()
    {
        std::memset(&m_record, 0, sizeof m_record);
        // Zero could be a real drawing id, so after the memset the id arrays need the explicit "no
        // drawing" value.
        std::fill(std::begin(m_record.markerIds), std::end(m_record.markerIds), kNoDrawing);
        std::fill(std::begin(m_record.labelIds), std::end(m_record.labelIds), kNoDrawing);
        m_measured.fill(0.0);
        m_ini = pfx::ProfilePath(main());
        // The fields are filled before the kept tablet is restored, because order() below reads
        // the known values back out of them. Text that does not parse is shown as an empty field.
        for (int i = 0; i < kTabletMaxSteps; ++i) {
            char key[16], text[64] = {};
            std::snprintf(key, sizeof key, "Step%d", i + 1);
            GetPrivateProfileString(kSection, key, "", text, sizeof text, m_ini.c_str());
            double v = 0;
            setItemText(kTabletFirstValue + i, ParseKnownValue(text, v) ? text : "");
        }
        m_record.transmissive = GetPrivateProfileInt(kSection, "Transmissive", 0, m_ini.c_str()) ? 1 : 0;
        GetPrivateProfileString(kSection, "UnitName", "", m_record.unitName, sizeof m_record.unitName, m_ini.c_str());
        m_record.fitMode = GetPrivateProfileInt(kSection, "DegreeFit", 0, m_ini.c_str());

        const int32_t image = pfx::ActiveImage(main());
        if (image >= 0) {
            StepTabletRecord kept {};
            LONG size = 0;
            // The size must match exactly, so a change to the layout of StepTabletRecord that
            // alters its size makes tablets stored earlier be ignored instead of misread.
            if (CorImgGetDataSize(image, kTabletTag, &size) == 0 && size == static_cast<LONG>(sizeof kept)
                && CorImgGetData(image, kTabletTag, &kept) == 0) {
                // The stored record replaces the unit and fit read from the profile, but the
                // profile's transmissive setting is carried across and wins over the stored one.
                const int transmissive = m_record.transmissive;
                m_record = kept;
                m_record.transmissive = transmissive;
                // The count comes from stored data and bounds the loops over the fixed arrays, so
                // it is forced into 0 to kTabletMaxSteps before anything uses it.
                m_record.count = std::clamp(m_record.count, 0, kTabletMaxSteps);
                // The stored window handles belong to the session that saved them. Both are
                // replaced before measure(), which finds its image through imageWindow.
                m_record.notifyWindow = m_hwnd;
                m_record.imageWindow = pfx::ActiveWindow(main());
                measure();
                order();
                drawMarkers();
            }
            // A calibration the image already has decides the fit, ahead of both the stored record
            // and the profile.
            if (const OPXCAL own = OpxCalGetIntensity(image)) {
                SHORT fit = 0;
                if (OpxCalIntensityAttr(own, OPXCAL_IN_FIT, 0, 0, &fit) == 0)
                    m_record.fitMode = fit;
            }
        }
        setItemText(kTabletUnit, m_record.unitName);
        int entry = 0;
        for (int i = 0; i < static_cast<int>(std::size(kFits)); ++i)
            if (kFits[i].mode == m_record.fitMode)
                entry = i;
        SendMessage(item(kTabletFit), CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        enableFields();
    }

    // Only the fields of steps that exist can be edited. Disabled fields keep their text, and
    // saveSettings() still writes it.
    void enableFields()
    {
        for (int i = 0; i < kTabletMaxSteps; ++i)
            EnableWindow(item(kTabletFirstValue + i), i < m_record.count ? TRUE : FALSE);
    }

    LONG documentOf(HWND window) const
    {
        return static_cast<LONG>(pfx::Request(main(), REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)));
    }

    // Clears by document, not by single id, then forgets the ids so that stepOfMarker() cannot
    // match a drawing that is gone. The step count and positions stay as they are.
    void clearMarkers()
    {
        if (m_record.imageWindow && IsWindow(m_record.imageWindow))
            VtDrawClearDoc(documentOf(m_record.imageWindow));
        std::fill(std::begin(m_record.markerIds), std::end(m_record.markerIds), kNoDrawing);
        std::fill(std::begin(m_record.labelIds), std::end(m_record.labelIds), kNoDrawing);
    }

    // Step 2: the tablet along a line the user draws.
    void locate()
    {
        const int32_t image = pfx::ActiveImage(main());
        if (image >= 0 && colourType(CorImgTypeOf(image))) {
            message(kNotSupported, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        const HWND window = pfx::ActiveWindow(main());
        if (window) {
            m_record.imageWindow = window;
            clearMarkers();
        }
        // The dialog is hidden and disabled while the line is drawn, so it neither covers the
        // image nor accepts a second Locate or OK during the wait.
        EnableWindow(m_hwnd, FALSE);
        ShowWindow(m_hwnd, SW_HIDE);
        bool tooMany = false;
        const int result = window ? findTablet(window, image, tooMany) : kTabletNoWindow;
        // This test must come before any use of members or of m_hwnd. postNcDestroy() has already
        // run and left the object to this function, so nothing may follow the delete except the
        // return.
        if (m_endedWhilePicking) {
            // The window went while the line was drawn: nothing is left
            // to show the result in.
            delete this;
            return;
        }
        if (result == kTabletFound) {
            measure();
            order();
            drawMarkers();
        } else {
            // findTablet() leaves the old geometry in the record when it fails. A count of zero is
            // what makes the other methods treat the tablet as absent, and it applies to a
            // cancelled line as well.
            m_record.count = 0;
            if (tooMany)
                message(kTooManySteps, MB_OK | MB_ICONEXCLAMATION);
            if (result != kTabletCancelled)
                message(TabletFailureText(result), MB_OK | MB_ICONEXCLAMATION);
        }
        EnableWindow(m_hwnd, TRUE);
        ShowWindow(m_hwnd, SW_SHOW);
        enableFields();
    }

    int findTablet(HWND window, int32_t image, bool& tooMany)
    {
        const LONG document = documentOf(window);
        POINT points[2] = {};
        SHORT count = 0;
        // True exactly while VtGetLine waits. OnDestroy() reads it to end the input, and
        // postNcDestroy() reads it to postpone the deletion.
        m_picking = true;
        const LONG picked = VtGetLine(kPrompt, points, &count, 2, 0);
        m_picking = false;
        // A line drawn in another document, or a change of active window meanwhile, counts as
        // cancelled: the points would not belong to `image`. Cancelled results produce no message,
        // whereas fewer than two points are reported as not found.
        if (m_endedWhilePicking || picked < 0 || picked != document || pfx::ActiveWindow(main()) != window)
            return kTabletCancelled;
        if (count < 2)
            return kTabletNotFound;
        std::vector<uint8_t> store;
        TabletImage lines;
        if (!TabletImageOfCore(image, store, lines))
            return kTabletNotFound;
        TabletLocation found;
        const int result = LocateTablet(lines, points[0].x, points[0].y, points[1].x, points[1].y, found);
        tooMany = found.tooMany;
        if (result != kTabletFound)
            return result;
        m_record.count = found.count;
        m_record.stepWidth = found.stepWidth;
        m_record.bandThickness = found.bandThickness;
        m_record.bandStart = found.bandStart;
        m_record.horizontal = found.horizontal ? 1 : 0;
        // Entries past the count are zeroed because the whole record is stored with the image, and
        // a previous, longer tablet would otherwise remain in it.
        for (int i = 0; i < kTabletMaxSteps; ++i)
            m_record.positions[i] = static_cast<int16_t>(i < found.count ? found.positions[static_cast<size_t>(i)] : 0);
        m_record.imageWindow = window;
        m_record.notifyWindow = m_hwnd;
        return kTabletFound;
    }

    // The right and bottom edges name the last pixel, not one past it. A horizontal tablet with
    // position 100, width 20, band start 40 and thickness 30 gives {100, 40, 119, 69}; a vertical
    // one swaps the axes to {40, 100, 69, 119}. Width and thickness are raised to at least 1, so
    // the rectangle is never inverted.
    RECT stepRect(int i) const
    {
        const LONG p = m_record.positions[i], w = std::max(m_record.stepWidth, 1);
        const LONG b = m_record.bandStart, t = std::max(m_record.bandThickness, 1);
        return m_record.horizontal ? RECT {p, b, p + w - 1, b + t - 1} : RECT {b, p, b + t - 1, p + w - 1};
    }

    // Step 3: the mean level of each step's rectangle.
    void measure()
    {
        m_measured.fill(0.0);
        const int32_t image = tabletImage();
        if (image < 0)
            return;
        const LONG type = CorImgTypeOf(image);
        double range[2] = {0.0, 255.0};
        CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        const int bins = type == IMC_GRAY12 || type == IMC_FLOAT || type == IMC_GRAY16 ? 4096 : 256;
        std::vector<DWORD> counts(static_cast<size_t>(bins));
        for (int i = 0; i < m_record.count; ++i) {
            const RECT r = stepRect(i);
            CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, &r);
            if (!area)
                continue;
            std::fill(counts.begin(), counts.end(), DWORD {0});
            const bool read = OpxHstCompute(area, counts.data(), bins, 0) == 0;
            CorImgCloseArea(area);
            if (!read)
                continue;
            // The mean is taken from the histogram, weighting each bin by its count: bin 100
            // counted three times and bin 104 once give 404 / 4 = 101.
            double sum = 0, n = 0;
            for (int b = 0; b < bins; ++b) {
                sum += static_cast<double>(b) * counts[static_cast<size_t>(b)];
                n += counts[static_cast<size_t>(b)];
            }
            const double mean = n > 0 ? sum / n : 0.0;
            // Converts the mean bin back to image values. For 16-bit images each of the 4096 bins
            // spans 16 levels, so bin 1000 becomes 16000. For float images bins 0 to 4095 spread
            // over the intensity range, so with a range of 0 to 1 bin 819 becomes 0.2. For the
            // other types the bin is already the level.
            m_measured[static_cast<size_t>(i)] = type == IMC_FLOAT ? range[0] + (range[1] - range[0]) * mean / 4095.0
                : type == IMC_GRAY16                               ? mean * 16.0
                                                                   : mean;
        }
    }

    // Returns an entry for each of the kTabletMaxSteps fields, disabled ones included, as
    // saveSettings() indexes them all. Each text is cut to 31 bytes.
    std::vector<std::string> fieldTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < kTabletMaxSteps; ++i) {
            std::string t = itemText(kTabletFirstValue + i);
            texts.push_back(t.size() > 31 ? t.substr(0, 31) : t);
        }
        return texts;
    }

    std::vector<double> measuredValues() const
    {
        return std::vector<double>(m_measured.begin(), m_measured.begin() + m_record.count);
    }

    // Step 4: the steps in the order of the transmissive setting.
    void order()
    {
        const std::vector<double> known = LeadingKnownValues(fieldTexts(), m_record.count);
        std::vector<int> positions(m_record.positions, m_record.positions + m_record.count);
        std::vector<double> measured = measuredValues();
        if (!OrderTabletSteps(positions, measured, known, m_record.transmissive != 0))
            return;
        for (int i = 0; i < m_record.count; ++i) {
            m_record.positions[i] = static_cast<int16_t>(positions[static_cast<size_t>(i)]);
            m_measured[static_cast<size_t>(i)] = measured[static_cast<size_t>(i)];
        }
    }

    void drawLabel(int i)
    {
        const RECT r = stepRect(i);
        const POINT corner {r.left, r.top};
        char text[8];
        std::snprintf(text, sizeof text, "%d", i + 1);
        const LONG id = VtDrawText(text, &corner, kLabelStyle);
        m_record.labelIds[i] = static_cast<int16_t>(id >= 0 ? id : kNoDrawing);
    }

    // Step 5: an outline and a number over each step.
    void drawMarkers()
    {
        // The dialog's handle id is attached to each outline so that its drag notices reach
        // onCommand(). The number drawn beside it gets none.
        const uint32_t notify = vtHandleId(m_hwnd);
        for (int i = 0; i < m_record.count; ++i) {
            const RECT r = stepRect(i);
            // Five points, the first repeated, close the rectangle.
            const POINT outline[5]
                = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
            const LONG id = VtDraw(outline, 5, m_record.horizontal ? kMarkerAlongX : kMarkerAlongY);
            m_record.markerIds[i] = static_cast<int16_t>(id >= 0 ? id : kNoDrawing);
            if (id >= 0)
                VtDrawSet(kSetNotify, id, &notify);
            drawLabel(i);
        }
    }

    int stepOfMarker(int id) const
    {
        for (int i = 0; i < m_record.count; ++i)
            if (m_record.markerIds[i] != kNoDrawing && m_record.markerIds[i] == id)
                return i;
        return -1;
    }

    void markerNotice(int id, int code)
    {
        // Notices can concern drawings that are not current markers; those give -1 and are
        // ignored.
        const int i = stepOfMarker(id);
        if (i < 0)
            return;
        if (code == kNotifyStart) {
            SHORT state = 0;
            VtDrawGet(kGetState, id, &state);
            if (state != 0 || m_record.count < 2 || !IsWindow(m_record.imageWindow))
                return;
            // The cursor stays inside the image window, along the tablet
            // between the ends of the neighbouring steps.
            RECT client {};
            GetClientRect(m_record.imageWindow, &client);
            const RECT first = stepRect(i > 0 ? i - 1 : i), last = stepRect(i + 1 < m_record.count ? i + 1 : i);
            // An end step lacks one neighbour and gets a zero point in its place. The converted
            // result of that point is never used, because the same conditions guard the limits
            // below.
            POINT image[2] = {{i > 0 ? first.right : 0, i > 0 ? first.bottom : 0},
                {i + 1 < m_record.count ? last.left : 0, i + 1 < m_record.count ? last.top : 0}};
            POINT window[2] = {};
            PointListRequest convert {m_record.imageWindow, image, window, 2};
            pfx::Request(main(), REQ_POINTS_TO_WINDOW, &convert);
            RECT confine = client;
            if (m_record.horizontal) {
                if (i > 0)
                    confine.left = std::max(confine.left, window[0].x);
                if (i + 1 < m_record.count)
                    confine.right = std::min(confine.right, window[1].x);
            } else {
                if (i > 0)
                    confine.top = std::max(confine.top, window[0].y);
                if (i + 1 < m_record.count)
                    confine.bottom = std::min(confine.bottom, window[1].y);
            }
            // The limits are in client coordinates up to here, while ClipCursor expects screen
            // coordinates.
            POINT a {confine.left, confine.top}, b {confine.right, confine.bottom};
            ClientToScreen(m_record.imageWindow, &a);
            ClientToScreen(m_record.imageWindow, &b);
            confine = {a.x, a.y, b.x, b.y};
            ClipCursor(&confine);
        } else if (code == kNotifyEnd) {
            // The clip is released before anything else, so the mouse is free again even if the
            // outline cannot be read back.
            ClipCursor(nullptr);
            if (m_record.labelIds[i] != kNoDrawing)
                VtDrawClear(m_record.labelIds[i]);
            POINT outline[5] = {};
            if (VtDrawGet(kGetPoints, id, outline) == 0) {
                // The smallest coordinate along the tablet is the new start, whichever corner the
                // outline begins with: x values of 130 and 149 give 130. Width and band do not
                // change, and the level is not measured again until finish().
                LONG start = m_record.horizontal ? outline[0].x : outline[0].y;
                for (const POINT& p : outline)
                    start = std::min(start, m_record.horizontal ? p.x : p.y);
                m_record.positions[i] = static_cast<int16_t>(start);
            }
            drawLabel(i);
        }
    }

    // Steps 6-8: the known values read, the tablet kept with the image and
    // the calibration built; false when the user keeps the dialog open.
    bool finish()
    {
        const int32_t image = tabletImage();
        // Markers may have been dragged since the last measurement, so the levels are taken again
        // from the current positions.
        if (image >= 0)
            measure();
        const std::vector<std::string> texts = fieldTexts();
        std::vector<double> known;
        bool allValid = true;
        for (int i = 0; i < m_record.count; ++i) {
            double v = 0;
            if (!ParseKnownValue(texts[static_cast<size_t>(i)], v)) {
                allValid = false;
                char question[160];
                std::snprintf(question, sizeof question, kCellNotValid, i + 1);
                // No leaves before anything has been stored. Yes stops reading at this cell: no
                // calibration is built, but the tablet and the settings are still saved below.
                if (message(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
                    return false;
                break;
            }
            known.push_back(v);
        }
        const std::vector<double> measured = measuredValues();
        m_record.transmissive = MeasuredFallsWithKnown(measured, known) ? 1 : 0;
        std::string unit = itemText(kTabletUnit);
        // Cut to one byte less than the buffer, so the memset that follows guarantees a
        // terminating zero.
        unit.resize(std::min<size_t>(unit.size(), sizeof m_record.unitName - 1));
        std::memset(m_record.unitName, 0, sizeof m_record.unitName);
        std::memcpy(m_record.unitName, unit.data(), unit.size());
        const auto entry = static_cast<int>(SendMessage(item(kTabletFit), CB_GETCURSEL, 0, 0));
        m_record.fitMode = entry >= 0 && entry < static_cast<int>(std::size(kFits)) ? kFits[entry].mode : kFits[0].mode;
        // Stored before the calibration is attempted, so the located tablet survives even if the
        // values turn out to be unusable. An empty tablet does not overwrite a stored one.
        if (m_record.count > 0 && image >= 0)
            CorImgSetLocalData(image, &m_record, sizeof m_record, kTabletTag, -1);
        bool close = true;
        if (allValid)
            close = buildCalibration(image, measured, known);
        // Reached whether or not the dialog will close, so after a rejected set of values the
        // profile already holds what was typed.
        saveSettings(texts);
        return close;
    }

    // The result says whether the dialog may close, not whether a calibration was built: answering
    // Yes to either question also returns true.
    bool buildCalibration(int32_t image, const std::vector<double>& measured, const std::vector<double>& known)
    {
        // With no tablet located, the loop in finish() has nothing to check and arrives here with
        // count 0, so this is where the missing position is reported. One step alone is refused
        // too.
        if (m_record.count < 2 || image < 0)
            return message(kPositionNotSet, MB_YESNO | MB_ICONQUESTION) == IDYES;
        std::vector<std::pair<double, double>> points;
        if (TabletCurvePoints(measured, known, m_record.transmissive != 0, points) != kTabletPointsOk)
            return message(kValuesNotValid, MB_YESNO | MB_ICONQUESTION) == IDYES;
        // A calibration the image already has is rewritten in place; a new one is created only
        // when there is none.
        CalHandle cal = fromOpx(OpxCalGetIntensity(image));
        if (cal == 0)
            cal = m_task.create();
        if (cal == 0)
            return true;
        const OPXCAL c = toOpx(cal);
        const LONG type = CorImgTypeOf(image);
        double range[2] = {0.0, 255.0};
        CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        // Pairs are laid out flat as level, value, level, value. Points (10, 0.1) and (20, 0.2)
        // become four doubles, but the count passed with them below is the number of pairs, 2.
        std::vector<double> flat;
        for (const auto& p : points) {
            flat.push_back(p.first);
            flat.push_back(p.second);
        }
        const bool deep
            = type == IMC_GRAY12 || type == IMC_FLOAT || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48;
        OpxCalIntensityAttr(c, OPXCAL_IN_SET_TYPE, kFreeCurve, 0, nullptr);
        OpxCalIntensityAttr(c, OPXCAL_IN_SET_CLASS, type, 0, nullptr);
        OpxCalIntensityAttr(c, OPXCAL_IN_SET_UNIT, 0, 0, m_record.unitName);
        OpxCalIntensityAttr(c, OPXCAL_IN_SET_FIT, m_record.fitMode, 1, nullptr);
        OpxCalIntensityAttr(c, OPXCAL_IN_SET_SAMPLE_COUNT, deep ? 4096 : 256, 0, nullptr);
        OpxCalIntensityAttr(c, OPXCAL_IN_SET_LOW, 0, 0, &range[0]);
        OpxCalIntensityAttr(c, OPXCAL_IN_SET_HIGH, 0, 0, &range[1]);
        OpxCalIntensityAttr(c, OPXCAL_IN_SET_POINTS, static_cast<LONG>(points.size()), 0, flat.data());
        m_task.attach(m_record.imageWindow, cal);
        m_task.setCurrent(cal);
        return true;
    }

    // Expects kTabletMaxSteps texts, as fieldTexts() returns. Text that does not parse is written
    // as an empty string, which replaces an older value under that key.
    void saveSettings(const std::vector<std::string>& texts) const
    {
        for (int i = 0; i < kTabletMaxSteps; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "Step%d", i + 1);
            double v = 0;
            const std::string& t = texts[static_cast<size_t>(i)];
            WritePrivateProfileString(kSection, key, ParseKnownValue(t, v) ? t.c_str() : "", m_ini.c_str());
        }
        pfx::WriteProfileInt(m_ini, kSection, "Transmissive", m_record.transmissive ? 1 : 0);
        WritePrivateProfileString(kSection, "UnitName", m_record.unitName, m_ini.c_str());
        pfx::WriteProfileInt(m_ini, kSection, "DegreeFit", m_record.fitMode);
    }

    IntensityCalTask& m_task;
    HWND m_owner;
    // Geometry, marker ids, unit and fit in one block of plain bytes, stored with the image by a
    // raw copy. Members that own memory or hold pointers to it would not survive that.
    StepTabletRecord m_record {};
    // Level of each step, parallel to m_record.positions. It is not part of the stored record, so
    // open() measures again after restoring a tablet.
    std::array<double, kTabletMaxSteps> m_measured {};
    std::string m_ini;
    bool m_picking = false;
    bool m_endedWhilePicking = false;
};

} // namespace

// Returns true once the dialog is on screen; the calibration is made later, when OK is pressed. If
// a dialog is already open it is only brought forward, and the task and owner passed in are not
// applied to it.
bool StepTabletRun(IntensityCalTask& task, HWND owner)
{
    const int32_t image = pfx::ActiveImage(task.MainWindow());
    if (image >= 0 && colourType(CorImgTypeOf(image))) {
        MessageBox(owner, kNotSupported, kCaption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!g_dialog) {
        g_dialog = new (std::nothrow) StepTabletDialog(task, owner ? owner : task.MainWindow());
        if (!g_dialog)
            return false;
        g_dialog->SetTask(&task);
        if (!g_dialog->Create()) {
            StepTabletDialog* failed = g_dialog;
            // The global is cleared before the delete so that it never points at a freed object.
            g_dialog = nullptr;
            delete failed;
            return false;
        }
    }
    ShowWindow(g_dialog->hwnd(), SW_SHOW);
    SetActiveWindow(g_dialog->hwnd());
    return true;
}

HWND StepTabletWindow()
{
    return g_dialog ? g_dialog->hwnd() : nullptr;
}

// Destroying the window normally clears g_dialog through postNcDestroy(). If a line is being drawn
// at that moment, the object itself lives on until locate() returns and deletes it.
void StepTabletDestroy()
{
    if (HWND window = StepTabletWindow())
        DestroyWindow(window);
    g_dialog = nullptr;
}

} // namespace vtcal

// The step tablet dialog on the active image, owned by `owner` (the main
// window when null), as the intensity dialog's Step tablet button opens
// it: its window, null when it was refused or cannot be made.
PFX_EXPORT(HWND, StepTabletShow, (HWND owner), (owner), nullptr)
{
    vtcal::IntensityCalTask* task = vtcal::tool().intensity(true);
    if (!task || !vtcal::StepTabletRun(*task, owner))
        return nullptr;
    return vtcal::StepTabletWindow();
}
