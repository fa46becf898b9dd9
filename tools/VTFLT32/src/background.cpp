// Background correction: its dialog (DLG_BACK), the list of background
// images, and the correction of an image, its area of interest or each
// frame of its working range, by subtracting a background image or by
// dividing by it above a black level (the arithmetic is the operation
// library's, reached through CombineAreas with code 255).
//
// A frame range is all or nothing: its frames are copied before the first
// is corrected and written back when a later frame fails, so a failure
// leaves the image and the recording as they were; the copy otherwise
// becomes the range's undo state.  The black level is a whole number from
// the field to the statement, the settings and the library call alike.
#include "tool.h"
#include "kspfx/export.h"
#include "kspfx/host.h"
#include "ops.h"

#include "backhook.h"
#include "rangecopy.h"
#include "vtutil/resources.h"

#include "ksedit.h"
#include "opxaoi.h"
#include "vtproto/apprequest.h"
#include "vtutil/placement.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

// Subtracts a background image from an image, or divides the image by it, and runs the dialog in
// which the user sets this up. The dialog procedure, the event handler and the correction share
// one settings record, state.back, which holds the two windows, the method, the black level and
// the destination. OK hands that record to a Correction object, which opens both areas, corrects
// once or frame by frame, then records a macro statement and shows the result. Events from the
// program reach the dialog through BackDialogEvent, which refills the list and so can change the
// second window. The record must exist before the dialog is created, and it is deleted while the
// dialog is destroyed.
VT_EXPORT INT_PTR CALLBACK dlgBack(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Hands out the address of the live hook, not a copy: a failFrame set through it takes effect at
// the next openFrame, and the counters can be read after a run.
PFX_EXPORT(FltBackTestHook*, FltBackTestHookForTest, (), (), nullptr)
{
    return &flt::Tool().backHook;
}

namespace flt {

namespace {

constexpr UINT kStrBySubtraction = 10606;
constexpr UINT kStrByDivision = 10607;
constexpr UINT kStrNoTarget = 10609;
constexpr UINT kStrNoBackground = 10610;

const VtStringEntry kStrings[] = {
    {kStrBySubtraction, "減算による背景補正"},
    {kStrByDivision, "除算による背景補正"},
    {kStrNoTarget, "(対象画像と背景画像がありません)"},
    {kStrNoBackground, "(背景画像がありません)"},
};
const StringTable g_strings(kStrings);

constexpr int kDialogId = 5206;
constexpr int kBackgroundList = 401;
constexpr int kDivide = 403;
constexpr int kSubtract = 404;
constexpr int kBlackLevelField = 405;
constexpr int kDestinationGroup = 207;
constexpr int kMessageText = 212;
constexpr int kFrameText = 213;
constexpr int kBlackLevelMax = 255;
// Ranges of this many frames or more are reported in coarser steps, see the divisor worked out in
// readRange.
constexpr int kProgressFrameLimit = 32000;
constexpr int kCorrection = 255; // CombineAreas: the background correction
// Posted to the dialog while an image window closes: the list is filled
// again once the window has gone from the program's list.
constexpr UINT kMsgRefill = WM_APP + 0x109;

constexpr LPCSTR kIniSection = "OPSLIB";
constexpr LPCSTR kPlacementSection = "Filter";
constexpr LPCSTR kPlacementKey = "BackGndPos";

using namespace vtutil::styles;
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kNumber = WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(5); // whole numbers

// The message band (212) lies below the buttons; the dialog's height is
// fitted so that it shows only when there is nothing to correct.
const VtDlgItem kItems[] = {
    {kSubtract, "BUTTON", "背景を減算", kRadio | WS_GROUP, 0, 12, 17, 80, 11},
    {kDivide, "BUTTON", "背景で除算", kRadio, 0, 100, 17, 84, 11},
    {-1, "STATIC", "背景画像:", kLabel, 0, 8, 44, 50, 10},
    {kBackgroundList, "COMBOBOX", "", kList | WS_GROUP, 0, 60, 42, 132, 80},
    {kBlackLevelField, KSEDIT_CLASS, "黒ﾚﾍﾞﾙ", kNumber | WS_GROUP, 0, 8, 60, 120, 14},
    {208, "BUTTON", "現在の画像", kRadio | WS_GROUP, 0, 16, 92, 80, 11},
    {209, "BUTTON", "新規画像", kRadio, 0, 104, 92, 80, 11},
    {kFrameText, "STATIC", "", kLabel, 0, 8, 117, 88, 10},
    {IDOK, "BUTTON", "実行", kDefault | WS_GROUP, 0, 98, 114, 46, 14},
    {IDCANCEL, "BUTTON", "閉じる", kButton, 0, 146, 114, 46, 14},
    {kMessageText, "STATIC", "", kLabel, 0, 8, 136, 184, 10},
    // Last, so that the frames lie under the buttons they hold.
    {-1, "BUTTON", "補正の方法", WS_VISIBLE | BS_GROUPBOX, 0, 8, 4, 184, 30},
    {kDestinationGroup, "BUTTON", "出力先", WS_VISIBLE | BS_GROUPBOX, 0, 8, 80, 184, 28},
};

const VtDlgTemplate kTemplate = {"DLG_BACK", kDialogId, "背景補正", kModeless, 40, 40, 200, 152, kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

const DialogTemplates g_template {&kTemplate};

// ---- Helpers -------------------------------------------------------------------------

// The black level as the statement carries it and the command reads it
// back: truncated, 16 bits.
int blackLevelOf(const OpsSettings& r)
{
    // 12.9 gives 12 and 65541 gives 5. Levels from the field or the settings file are already held
    // to 0..255, so for them the mask changes nothing.
    return static_cast<uint16_t>(static_cast<long>(r.blackLevel) & 0xFFFF);
}

// A nonzero backMethod means subtraction. The black level field is enabled for division alone,
// because combine passes no level to the library when subtracting.
void showMethod(HWND dialog, const OpsSettings& r)
{
    CheckDlgButton(dialog, kSubtract, r.backMethod ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kDivide, r.backMethod ? BST_UNCHECKED : BST_CHECKED);
    EnableWindow(GetDlgItem(dialog, kBlackLevelField), r.backMethod == 0);
}

// The destination is stored as the id of its radio button. Any value other than kToNewImage shows
// as the first operand, the same fallback ReadBackSettings uses.
void showDestination(HWND dialog, const OpsSettings& r)
{
    CheckDlgButton(dialog, kToFirstOperand, r.destination == kToNewImage ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(dialog, kToNewImage, r.destination == kToNewImage ? BST_CHECKED : BST_UNCHECKED);
}

void showBlackLevel(HWND dialog, const OpsSettings& r)
{
    // The clamp affects what is shown; the record keeps its own value.
    double value = std::clamp(blackLevelOf(r), 0, kBlackLevelMax);
    SendDlgItemMessage(dialog, kBlackLevelField, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
}

// The level the field keeps (whole numbers only).
double fieldBlackLevel(HWND dialog)
{
    // Zero stands if the field writes nothing back. The cast drops the fraction before the clamp,
    // so 12.7 becomes 12 and 300 becomes 255.
    double value = 0;
    SendDlgItemMessage(dialog, kBlackLevelField, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    return static_cast<double>(std::clamp(static_cast<int>(value), 0, kBlackLevelMax));
}

void closeDialog(HWND dialog, HWND app)
{
    CloseToolDialog(dialog, app, kPlacementSection, kPlacementKey);
}

// ---- The correction --------------------------------------------------------------------

// The record's number mode, cleared while the background is an image
// operand and given back afterwards.
class ImageOperand {
public:
    // The old mode is saved in the initialiser list, before the body clears it. The destructor
    // gives it back on early returns and exceptions alike; the record must outlive this object,
    // which holds a reference to it.
    explicit ImageOperand(OpsSettings& r)
        : m_r(r)
        , m_mode(r.numberMode)
    {
        r.numberMode = 0;
    }
    ~ImageOperand() { m_r.numberMode = m_mode; }
    ImageOperand(const ImageOperand&) = delete;
    ImageOperand& operator=(const ImageOperand&) = delete;

private:
    OpsSettings& m_r;
    int m_mode;
};

// One correction, steps in the order the text takes them.
class Correction {
public:
    // Nothing is opened here. The black level is taken once, so the library call and the recorded
    // statement use the same number even if the record changes during the run.
    Correction(HWND dialog, OpsSettings& r, OpsToolState& state)
        : m_dialog(dialog)
        , m_r(r)
        , m_app(state.app)
        , m_callback(state.progress)
        , m_black(blackLevelOf(r))
    {
    }
    ~Correction()
    {
        // The areas go before the image they may lie on.
        m_target.close();
        m_background.close();
        // The end is sent here rather than in correctFrames, so that a failure, a cancel or an
        // exception after the begin still closes the progress display.
        if (m_progressBegun)
            m_callback(PROGRESS_END, 0, 0, 0);
        // Still set when the run failed or when no window took the image over; succeed clears it
        // once a window owns it.
        if (m_newImage >= 0)
            CorImgFree(m_newImage);
    }
    Correction(const Correction&) = delete;
    Correction& operator=(const Correction&) = delete;

    int run();

private:
    int open();
    void readRange();
    int correctFrames();
    int correctOnce();
    int combine(CORAREA target);
    CORAREA openFrame(int frame);
    void fail(int code);
    void succeed();
    std::string statement() const;

    HWND m_dialog;
    OpsSettings& m_r;
    HWND m_app;
    ProgressCallback m_callback;
    int m_black;
    // The undo request and the progress calls receive pointers into this string, so it must stay
    // unchanged once run has set it.
    std::string m_title;

    CORIMG m_image = -1;    // the first operand's image
    // Also the flag for the kind of run: a handle of zero or more means a new image is written, a
    // negative one that the first operand is corrected in place.
    CORIMG m_newImage = -1; // the result image of destination 209 (owned until shown)
    ScopedArea m_target;
    ScopedArea m_background;
    // The corrected rectangle in image pixels; right and bottom are the last pixels inside it, not
    // one past them.
    RECT m_rect {};

    bool m_frames = false;
    int m_first = 0;
    int m_count = 1;
    int m_divisor = 1;
    bool m_progressBegun = false;
    RangeCopy m_copy;
};

// Without a dialog nothing is shown and the caller has the returned code alone. A result image
// that could not be made is told as lack of memory, every other failure as a source error.
void Correction::fail(int code)
{
    // A cancelled pass left the area as it was: nothing to tell.
    if (!m_dialog || code == COR_ERR_CANCELLED)
        return;
    OpsMessage(m_app, m_dialog, code == kNoResultImage ? kStrOutOfMemory : kStrSourceError);
}

int Correction::open()
{
    m_image = WindowImage(m_app, m_r.first);
    // The target comes first because its opening fills m_rect, which the background is then opened
    // against, and sets m_newImage when the result goes to a new image.
    if (const int rc = OpenFirstOperand(m_app, m_r, m_target.out(), &m_rect, &m_newImage); rc != 0)
        return rc;
    // Opening can return 0 and still leave no area, so the area itself is checked too, here and
    // for the background.
    if (!m_target.get())
        return kAreaNotOpened;
    if (const int rc = OpenSecondOperand(m_app, m_r, m_rect, -1, m_background.out()); rc != 0)
        return rc;
    return m_background.get() ? 0 : kAreaNotOpened;
}

// The range of the image written: a new image holds exactly the range's
// frames from its frame 0.
void Correction::readRange()
{
    const CORIMG written = m_newImage >= 0 ? m_newImage : m_image;
    // Starting at zero, a query that writes nothing ends in the single pass. The test for frames >
    // 0 also keeps the upper bound of the clamps below from falling under the lower one.
    LONG frames = 0;
    CorImgControl(written, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    COR_FRAME_RANGE range {};
    m_frames = CorImgControl(written, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on && frames > 0;
    if (!m_frames)
        return;
    // The stored range may reach past the image. With 10 frames, a first of 8 and a count of 5,
    // the first stays 8 and the count is cut to 2, so frames 8 and 9 are corrected.
    m_first = m_newImage >= 0 ? 0 : static_cast<int>(std::clamp<LONG>(range.first, 0, frames - 1));
    m_count = static_cast<int>(std::clamp<LONG>(range.count, 1, frames - m_first));
    // Keeps the progress range under the limit: 40000 frames give a divisor of 2 and a range of
    // 20000, while 31999 frames or fewer give 1.
    m_divisor = m_count >= kProgressFrameLimit ? m_count / kProgressFrameLimit + 1 : 1;
}

int Correction::combine(CORAREA target)
{
    ++Tool().backHook.libraryCalls;
    const double black = m_black;
    OPXPROGRESS progress {m_callback, m_title.c_str()};
    // The library reports progress in the single pass alone; over a frame range correctFrames
    // counts whole frames itself. Both progress and black are locals, so their addresses hold just
    // for this call.
    void* reported = !m_frames && m_callback ? &progress : nullptr;
    return CombineAreas(target, m_background.get(), m_r.backMethod ? nullptr : &black, kCorrection, reported);
}

// A frame of the image written, read-write with its AOI; a first image
// without one borrows the background's again for each frame, as the first
// frame's area did.
CORAREA Correction::openFrame(int frame)
{
    ++Tool().backHook.frameOpenings;
    // The number compared is the frame's place in the image, first frame of the range included,
    // not the loop count. The opening is counted before the forced failure.
    if (Tool().backHook.failFrame == frame)
        return nullptr;
    if (m_newImage >= 0)
        return OpxAoiOpenFrameArea(m_newImage, COR_ACCESS_READWRITE, nullptr, frame);
    const CORIMG background = WindowImage(m_app, m_r.second);
    // Borrowed only when the first image has no AOI of its own and the background image is there
    // to ask.
    AOISHAPE lent = !OpxAoiGetImageAoi(m_image) && background >= 0 ? OpxAoiGetImageAoi(background) : nullptr;
    if (lent)
        OpxAoiSetImageAoi(m_image, lent);
    const CORAREA area = OpxAoiOpenFrameArea(m_image, COR_ACCESS_READWRITE, &m_rect, frame);
    // Taken off again right after the opening, whether or not it succeeded, so that the image does
    // not keep an AOI it never had.
    if (lent)
        OpxAoiSetImageAoi(m_image, nullptr);
    return area;
}

int Correction::correctFrames()
{
    // The area from open is not used for a range; each frame is opened by itself below.
    m_target.close();
    if (m_newImage < 0) {
        // Copied before progress begins and before any frame is touched, so a failure here has
        // nothing to write back. A new image needs no copy, since the destructor frees it on
        // failure.
        if (const int rc = m_copy.take(m_image, m_first, m_count); rc != 0)
            return rc;
    }
    if (m_callback) {
        m_callback(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(m_title.c_str()));
        m_callback(PROGRESS_RANGE, 0, m_count / m_divisor, 0);
        m_progressBegun = true;
    }
    for (int i = 0; i < m_count; ++i) {
        ScopedArea frame;
        frame.reset(openFrame(m_first + i));
        if (!frame.get()) {
            m_copy.restore();
            return kAreaNotOpened;
        }
        if (const int rc = combine(frame.get()); rc != 0) {
            // The failed frame's area is closed before the copy is written back over the frames.
            frame.close();
            m_copy.restore();
            return rc;
        }
        frame.close();
        // Whole frames done, scaled like the range: with a divisor of 2, frames 1 to 4 report 0,
        // 1, 1, 2. A cancel leaves the loop but not the success path, so the copy is still handed
        // over, 0 is returned and the statement is recorded.
        if (progressStep(m_callback, PROGRESS_STEP, (i + 1) / m_divisor, 0, 0) != 0)
            break; // cancelled: the frames done stay corrected
    }
    if (m_newImage < 0)
        m_copy.handOver(m_app, m_r.first, m_title.c_str());
    return 0;
}

int Correction::correctOnce()
{
    // A new image has no earlier state to keep, so the undo requests are made for the first
    // operand alone.
    const bool inPlace = m_newImage < 0;
    if (inPlace) {
        SaveUndoRequest undo {m_title.c_str(), m_rect, m_r.first};
        pfx::Request(m_app, REQ_SAVE_UNDO, reinterpret_cast<LPARAM>(&undo));
    }
    const int rc = combine(m_target.get());
    if (inPlace)
        pfx::Request(m_app, REQ_DISCARD_UNDO, 0);
    m_target.close();
    return rc;
}

std::string Correction::statement() const
{
    // The id is that of the background's window. With id 3, subtracting into a new image gives
    // VtOpBkgndSubtract(3, 1), and dividing in place above level 12 gives VtOpBkgndCorrect(3, 12,
    // 0).
    const LONG docId = static_cast<LONG>(pfx::Request(m_app, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(m_r.second)));
    const int toNew = m_r.destination == kToNewImage ? 1 : 0;
    char text[96];
    if (m_r.backMethod)
        std::snprintf(text, sizeof text, "VtOpBkgndSubtract(%d, %d)", static_cast<int>(docId), toNew);
    else
        std::snprintf(text, sizeof text, "VtOpBkgndCorrect(%d, %d, %d)", static_cast<int>(docId), m_black, toNew);
    return text;
}

void Correction::succeed()
{
    pfx::Record(m_app, statement(), MACRO_KIND_RESULT);
    if (m_newImage >= 0) {
        OpenWindowRequest request {m_newImage, nullptr, 0};
        const CORIMG image = m_newImage;
        // A zero answer means no window took the image: m_newImage stays set and the destructor
        // frees it. The local copy of the handle is needed because the member is cleared before
        // the image is marked as modified.
        if (pfx::Request(m_app, REQ_OPEN_WINDOW_NAMED, reinterpret_cast<LPARAM>(&request)) != 0) {
            m_newImage = -1; // the window owns it now
            CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
        }
        return;
    }
    CorImgControl(m_image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    // One is added because the rectangle includes its last column and row: pixels 10 to 19 become
    // the edges 10 and 20. Both corners are converted to window coordinates, so that just the
    // corrected part is redrawn.
    POINT imagePoints[2] = {{m_rect.left, m_rect.top}, {m_rect.right + 1, m_rect.bottom + 1}};
    POINT windowPoints[2] = {};
    PointListRequest points {m_r.first, imagePoints, windowPoints, 2};
    pfx::Request(m_app, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&points));
    const RECT changed {windowPoints[0].x, windowPoints[0].y, windowPoints[1].x, windowPoints[1].y};
    if (m_r.first && IsWindow(m_r.first))
        InvalidateRect(m_r.first, &changed, FALSE);
}

int Correction::run()
{
    if (!m_r.second)
        return kNoOperand;
    // Lives to the end of run, so the number mode is cleared for the openings and for each call to
    // the library.
    const ImageOperand imageOperand(m_r);
    m_title = Text(m_r.backMethod ? kStrBySubtraction : kStrByDivision);
    pfx::Request(m_app, REQ_GET_AOI, 0);
    if (const int rc = open(); rc != 0) {
        fail(rc);
        return rc;
    }
    readRange();
    const int rc = m_frames ? correctFrames() : correctOnce();
    // Closed before the result is announced, and ahead of the destructor, which would otherwise do
    // it.
    m_background.close();
    if (rc != 0) {
        fail(rc);
        return rc;
    }
    // Must be read before succeed, which sets m_newImage to -1 when a window takes the new image;
    // read afterwards, that run would look like one in place.
    const bool inPlace = m_newImage < 0;
    succeed();
    if (inPlace)
        pfx::Request(m_app, REQ_REDRAW_WINDOW, 0);
    return 0;
}

} // namespace

// ---- The routines of ops.h -----------------------------------------------------------------

int ApplyBackgroundCorrection(HWND dialog, OpsSettings& settings, OpsToolState& state)
{
    // No exception leaves this routine. Any of them becomes the out-of-memory code without a
    // message, after the Correction's destructor has closed the areas and ended the progress.
    try {
        return Correction(dialog, settings, state).run();
    } catch (...) {
        return COR_ERR_NO_MEMORY;
    }
}

void ReadBackSettings(HWND app, OpsSettings& r)
{
    const std::string ini = ProfilePath(app);
    if (ini.empty())
        return;
    // A missing destination falls back to the first operand, whereas a missing method or black
    // level keeps what the record holds. Without a settings path the whole record stays as it is.
    const int destination
        = static_cast<int>(GetPrivateProfileInt(kIniSection, "BackDest", kToFirstOperand, ini.c_str()));
    const int method = static_cast<int>(GetPrivateProfileInt(kIniSection, "BackSub", r.backMethod, ini.c_str()));
    const int black = static_cast<int>(
        GetPrivateProfileInt(kIniSection, "BlackLevel", static_cast<int>(r.blackLevel), ini.c_str()));
    // A hand-edited value outside what the dialog offers takes the
    // nearest one it does.
    r.destination = destination == kToNewImage ? kToNewImage : kToFirstOperand;
    r.backMethod = method != 0 ? 1 : 0;
    // A stored 300 becomes 255 and a stored -5 becomes 0.
    r.blackLevel = std::clamp(black, 0, kBlackLevelMax);
}

void WriteBackSettings(HWND app, const OpsSettings& r)
{
    const std::string ini = ProfilePath(app);
    if (ini.empty())
        return;
    pfx::WriteProfileInt(ini, kIniSection, "BackDest", r.destination);
    pfx::WriteProfileInt(ini, kIniSection, "BackSub", r.backMethod);
    pfx::WriteProfileInt(ini, kIniSection, "BlackLevel", static_cast<int>(r.blackLevel));
}

// Rebuilds the list and sets r.second to match it, so an earlier choice of background is lost.
// With windows A, B and C the list holds B and C and B is chosen; with fewer than two windows
// r.second is null and OK is disabled. Event 546 also takes the active window as the new target.
void FillBackgroundList(HWND dialog, OpsSettings& r, int event)
{
    auto* s = reinterpret_cast<OpsToolState*>(GetWindowLongPtr(dialog, DWLP_USER));
    const HWND main = s ? s->app : GetWindow(dialog, GW_OWNER);
    if (event == 546)
        r.first = ActiveWindow(main);
    const std::vector<HWND> windows = pfx::ImageWindowHandles(main);
    SendDlgItemMessage(dialog, kBackgroundList, CB_RESETCONTENT, 0, 0);
    // The first window is the target: the others are the backgrounds.
    if (!windows.empty())
        AddWindowItems(dialog, kBackgroundList, main, std::span(windows).subspan(1));
    const bool enough = windows.size() >= 2;
    if (enough) {
        SendDlgItemMessage(dialog, kBackgroundList, CB_SETCURSEL, 0, 0);
        r.second = windows[1];
    } else {
        r.second = nullptr;
        const bool target = event != TE_IMAGE_CLOSED && ActiveWindow(main) != nullptr;
        const std::string text = target ? Text(kStrNoBackground) : Text(kStrNoTarget);
        SetDlgItemText(dialog, kMessageText, text.c_str());
    }
    EnableWindow(GetDlgItem(dialog, IDOK), enough);
    EnableWindow(GetDlgItem(dialog, kBackgroundList), enough);

    // The message band shows only when there is nothing to correct.
    RECT box {}, band {};
    GetWindowRect(dialog, &box);
    GetWindowRect(GetDlgItem(dialog, kMessageText), &band);
    // Screen coordinates. With the band from 500 to 520, a dialog lacking images grows until its
    // bottom is at least 530, and one with enough images shrinks to 500, which cuts the band off.
    // A height that already fits is left alone, so repeated calls do not move the edge.
    LONG bottom = box.bottom;
    if (!enough && box.bottom < band.bottom + 10)
        bottom = band.bottom + 10;
    else if (enough && box.bottom > band.top)
        bottom = band.top;
    if (bottom != box.bottom)
        SetWindowPos(
            dialog, nullptr, 0, 0, box.right - box.left, bottom - box.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowBackgroundFrameText(HWND dialog, HWND app)
{
    const HWND text = GetDlgItem(dialog, kFrameText);
    // The text follows the active image, which need not be the target in the record. It is hidden
    // when there is no image, when the frame count cannot be read and for a single frame.
    const CORIMG image = ActiveImage(app);
    LONG frames = 0;
    if (image < 0 || CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames) != 0 || frames <= 1) {
        ShowWindow(text, SW_HIDE);
        return;
    }
    COR_FRAME_RANGE range {};
    const bool on = CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on;
    SetWindowText(text, Text(on ? kStrSequence : kStrDisplayedFrame).c_str());
    ShowWindow(text, SW_SHOW);
}

void BackDialogEvent(OpsToolState& state, int event, WPARAM wParam, LPARAM lParam)
{
    OpsSettings* r = state.back;
    // Events go round whether or not this dialog is open; without a record or a live window there
    // is nothing to do.
    const HWND dialog = r ? r->dialog : nullptr;
    if (!dialog || !IsWindow(dialog))
        return;
    switch (event) {
    case WM_ENABLE:
        EnableWindow(dialog, static_cast<BOOL>(wParam));
        break;
    case WM_SYSCOLORCHANGE:
        SendMessage(dialog, WM_SYSCOLORCHANGE, wParam, lParam);
        break;
    case TE_IMAGE_CLOSED: {
        // The closing window is still listed while the event goes round.
        const LRESULT listed = pfx::ImageWindowCount(state.app);
        if (listed <= 1) {
            // Destroying the dialog deletes the record r points to, so r must not be used after
            // this call.
            closeDialog(dialog, state.app);
            break;
        }
        FillBackgroundList(dialog, *r, event);
        ShowBackgroundFrameText(dialog, state.app);
        if (listed <= 2)
            EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
        PostMessage(dialog, kMsgRefill, 0, 0);
        break;
    }
    case 546:
        FillBackgroundList(dialog, *r, event);
        ShowBackgroundFrameText(dialog, state.app);
        break;
    case TE_SEQUENCE_UPDATE:
        ShowBackgroundFrameText(dialog, state.app);
        break;
    case TE_APP_EXIT:
    case TE_CLOSE_TOOLS:
        closeDialog(dialog, state.app);
        break;
    default:
        break;
    }
}

// Brings the controls in line with a record changed outside the dialog. The background is found by
// the window handle kept as item data; if it is not in the list, the selection stays where it was.
void RefreshBackDialog(HWND dialog, OpsSettings& r)
{
    if (!dialog || !IsWindow(dialog))
        return;
    showMethod(dialog, r);
    showDestination(dialog, r);
    showBlackLevel(dialog, r);
    for (LRESULT i = 0, n = SendDlgItemMessage(dialog, kBackgroundList, CB_GETCOUNT, 0, 0); i < n; ++i)
        if (reinterpret_cast<HWND>(
                SendDlgItemMessage(dialog, kBackgroundList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0))
            == r.second)
            SendDlgItemMessage(dialog, kBackgroundList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    if (auto* s = reinterpret_cast<OpsToolState*>(GetWindowLongPtr(dialog, DWLP_USER)))
        ShowBackgroundFrameText(dialog, s->app);
}

// The state travels as the creation parameter, which reaches dlgBack with WM_INITDIALOG.
HWND CreateBackDialog(OpsToolState& state)
{
    if (!state.back)
        return nullptr;
    return CreateDialogParam(Module(), "DLG_BACK", state.app, &dlgBack, reinterpret_cast<LPARAM>(&state));
}

} // namespace flt

using namespace flt;

// ---- The dialog ---------------------------------------------------------------------------

PFX_DIALOG_PROC(dlgBack)
{
    // Can be null, hence the checks in the cases below.
    OpsToolState* s = DialogState(dialog, message, lParam, &OpsToolState::back);
    switch (message) {
    case WM_INITDIALOG: {
        if (!s)
            return TRUE;
        RestoreWindowPlacement(dialog, s->app, kPlacementSection, kPlacementKey);
        OpsSettings& r = *s->back;
        // BackDialogEvent finds the dialog through this field and drops events until it is set.
        r.dialog = dialog;
        r.first = ActiveWindow(s->app);
        showMethod(dialog, r);
        showDestination(dialog, r);
        const HWND field = GetDlgItem(dialog, kBlackLevelField);
        double low = 0, high = kBlackLevelMax;
        SendMessage(field, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
        SendMessage(field, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
        // Three digits are enough for the largest level, 255.
        SendMessage(field, KSM_SETLIMITTEXT, 3, 0);
        showBlackLevel(dialog, r);
        FillBackgroundList(dialog, r, 0);
        ShowBackgroundFrameText(dialog, s->app);
        return TRUE;
    }
    case WM_ACTIVATE:
        if (s)
            OpsDialogActivated(dialog, *s, wParam, 0);
        return FALSE;
    case WM_SYSCOLORCHANGE:
        SendDlgItemMessage(dialog, kBlackLevelField, WM_SYSCOLORCHANGE, wParam, lParam);
        return TRUE;
    case kMsgRefill:
        if (s && s->back) {
            FillBackgroundList(dialog, *s->back, TE_IMAGE_CLOSED);
            ShowBackgroundFrameText(dialog, s->app);
        }
        return TRUE;
    case WM_COMMAND: {
        if (!s || !s->back)
            return FALSE;
        OpsSettings& r = *s->back;
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IDOK:
            // The returned code is not needed here, as the correction has already shown its own
            // message. The macro wait is released and the placement saved even when nothing was
            // corrected.
            if (r.second)
                ApplyBackgroundCorrection(dialog, r, *s);
            ReleaseMacroWait(s->app);
            SaveWindowPlacement(dialog, s->app, kPlacementSection, kPlacementKey);
            return TRUE;
        case IDCANCEL:
            closeDialog(dialog, s->app);
            return TRUE;
        case kToFirstOperand:
        case kToNewImage:
            // The record changes only if the button that sent the command is now the checked one;
            // its id is the value stored.
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED)
                r.destination = id;
            return TRUE;
        case kBackgroundList:
            if (code == CBN_SELCHANGE) {
                const LRESULT item = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
                // The index is negative when nothing is selected, and the earlier background is
                // then kept.
                if (item >= 0)
                    r.second = reinterpret_cast<HWND>(
                        SendDlgItemMessage(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
            }
            return TRUE;
        case kDivide:
        case kSubtract:
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) {
                r.backMethod = id == kSubtract ? 1 : 0;
                EnableWindow(GetDlgItem(dialog, kBlackLevelField), r.backMethod == 0);
            }
            return TRUE;
        case kBlackLevelField:
            // The level is taken when editing ends or the spin button is released, not at every
            // keystroke, so half-typed numbers do not reach the record.
            if (code == KSN_SPINRELEASED || code == KSN_EDITEND) {
                r.blackLevel = fieldBlackLevel(dialog);
                // The field shows what is kept.
                showBlackLevel(dialog, r);
            }
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_CLOSE:
        // Without a state there is no placement to save and no record to release, so the window is
        // destroyed directly.
        if (s)
            closeDialog(dialog, s->app);
        else
            DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        if (s && s->back) {
            // The settings are written first, because the function passed to EndToolDialog deletes
            // the record. Clearing the pointer there makes later events and messages find no
            // record and stop.
            WriteBackSettings(s->app, *s->back);
            EndToolDialog(dialog, s->app, kPlacementSection, kPlacementKey, "VtOpShow(2)", [s] {
                delete s->back;
                s->back = nullptr;
            });
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// ---- The tests' table ------------------------------------------------------------------------

namespace {

// Filled by position, so the order must match the fields of BackTestEntries.
const BackTestEntries kEntries = {
    &CreateBackDialog,
    &ReadBackSettings,
    &WriteBackSettings,
    &ApplyBackgroundCorrection,
    &FillBackgroundList,
    &ShowBackgroundFrameText,
    &BackDialogEvent,
    &RefreshBackDialog,
};

} // namespace

PFX_TABLE_EXPORT(flt::BackTestEntries, FltBackTestEntries, kEntries)
