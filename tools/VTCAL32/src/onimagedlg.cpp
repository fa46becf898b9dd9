// The on-image reference dialogs (onimagedlg.h): one object on the image's
// marker overlay per dialog, its geometry kept with the image under the
// dialog's tag, and on OK the value it gives set on the current
// calibration and recorded as the statement that repeats it.
#include "onimagedlg.h"

#include "marker.h"
#include "task.h"

#include "kspfx/export.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "ksedit.h"
#include "ksovr50/graphovr.h"
#include "ksovr50/graphpoint.h"
#include "ksovr50/graphrect.h"
#include "corimg.h"
#include "opxcal.h"
#include "tool.h"
#include "vtmcall32_commands.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace vtcal {

// Each axis is sorted on its own, so the result is the bounding rectangle's corners: (10, 50)-(40,
// 20) becomes (10, 20)-(40, 50).
RefLine RefLineOrdered(RefLine line)
{
    if (line.x1 > line.x2)
        std::swap(line.x1, line.x2);
    if (line.y1 > line.y2)
        std::swap(line.y1, line.y2);
    return line;
}

RefLine RefLineFirst(const RefLine* stored, RECT visible)
{
    if (stored) {
        const RefLine r = RefLineOrdered(*stored);
        // A line is a rectangle of no width or height: it meets the part
        // when it touches it.
        if (r.x1 <= visible.right && r.x2 >= visible.left && r.y1 <= visible.bottom && r.y2 >= visible.top)
            return r;
    }
    // The edges are inclusive, hence the + 1. A visible part of 0 to 639 by 0 to 479 gives a line
    // from (192, 144) to (320, 240).
    const long w = visible.right - visible.left + 1, h = visible.bottom - visible.top + 1;
    return RefLine {static_cast<int>(visible.left + w * 3 / 10), static_cast<int>(visible.top + h * 3 / 10),
        static_cast<int>(visible.left + w * 5 / 10), static_cast<int>(visible.top + h * 5 / 10)};
}

bool ScaleFromLine(int dx, int dy, double known, double px, double py, double& x, double& y)
{
    // A line without length or a known length that is zero, negative, NaN or infinite has no
    // scale; x and y are then left as they were.
    if ((dx == 0 && dy == 0) || !(known > 0.0) || !std::isfinite(known))
        return false;
    const double c = px > 0.0 && py > 0.0 ? px / py : 1.0;
    const double cdy = c * dy;
    x = std::sqrt(static_cast<double>(dx) * dx + cdy * cdy) / known;
    y = x / c;
    return std::isfinite(x) && std::isfinite(y) && x > 0.0 && y > 0.0;
}

bool AspectFromLine(int dx, int dy, double px, double& ratio, double& y)
{
    // A level or upright line cannot be the diagonal of a square and would give a ratio of zero or
    // a division by zero.
    if (dx == 0 || dy == 0)
        return false;
    // The sides of a square are equal in units, so dx / px must equal dy / y. With dx 100, dy 50
    // and px 4 the ratio is 2 and y becomes 2: both sides are 25 units. The signs are dropped, so
    // either diagonal will do.
    ratio = std::abs(static_cast<double>(dx)) / std::abs(static_cast<double>(dy));
    y = px / ratio;
    return std::isfinite(y) && y > 0.0;
}

double AngleFromLine(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return 0.0;
    // -dx taken whole: an upright line gives 0, never -0.
    double a = std::atan2(static_cast<double>(-dx), static_cast<double>(dy)) * 57.29577951307855;
    // atan2 answers from -180 to 180 and the negative half is moved up, so the result lies between
    // 0 and 180. Level lines give 90 in both directions: dx 10, dy 0 starts as -90, dx -10, dy 0
    // is 90 at once.
    if (a < 0.0)
        a += 180.0;
    return a + 0.0;
}

namespace {

// One stored position is shared by all kinds of the dialog.
constexpr const char* kPlacementValue = "SCalOnImageDlgPos";
constexpr const char* kNoCalibration
    = "この画像には空間較正がありません。値を設定する空間較正がないため、画像は較正されません。\n"
      "新しい空間較正を作成して、この画像に適用しますか?";
constexpr const char* kNoKnownLength = "既知の長さには 0 より大きい数値を入力して下さい。";
constexpr double kDefaultKnownLength = 10.0;

// The marker overlay's events that the tool keeps for itself: the
// selection, creation, deletion key and the moves of objects and handles.
bool isMarkerEvent(UINT code)
{
    switch (code) {
    case 0:
    case OVN_SELECTED:
    case OVN_DESELECTED:
    case OVN_CREATED:
    case OVN_DELKEY:
    case OVN_MOVED:
    case OVN_HANDLEMOVED:
    case OVN_MOVING:
    case OVN_HANDLEMOVING:
        return true;
    default:
        return false;
    }
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The STATIC kOnImageZoomPlace has the zoom button's rectangle but no WS_VISIBLE, so it is created
// hidden under the button.
const VtDlgItem kScaleItems[] = {
    {-1, "STATIC", "画像上の線を既知の長さの対象に合わせ、その長さを入力して下さい。", kChild | SS_LEFT, 0, 7, 7, 150,
        24},
    {kOnImageKnownLength, KSEDIT_CLASS, "長さ", kChild | WS_TABSTOP | KSES_REAL | KSES_CAPTION(3), 0, 7, 34, 110, 13},
    {kOnImageZoomPlace, "STATIC", "", WS_CHILD | SS_LEFT, 0, 122, 34, 35, 13},
    {kOnImageZoom, "BUTTON", "拡大", kChild | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, 0, 122, 34, 35, 13},
    {IDOK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 47, 54, 52, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 105, 54, 52, 14},
};
const VtDlgItem kOriginItems[] = {
    {-1, "STATIC", "画像上の点を原点の位置に移動して下さい。", kChild | SS_LEFT, 0, 7, 7, 150, 24},
    {IDOK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 47, 36, 52, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 105, 36, 52, 14},
};
const VtDlgItem kAngleItems[] = {
    {-1, "STATIC", "画像上の線を 0 度の方向に合わせて下さい。", kChild | SS_LEFT, 0, 7, 7, 150, 24},
    {IDOK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 47, 36, 52, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 105, 36, 52, 14},
};
const VtDlgItem kAspectItems[] = {
    {-1, "STATIC", "画像上の線を正方形の対象の対角線に合わせて下さい。", kChild | SS_LEFT, 0, 7, 7, 150, 24},
    {IDOK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 47, 36, 52, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 105, 36, 52, 14},
};

// The count comes from the array's type, so a template follows its item list when a control is
// added or removed.
template<size_t N> constexpr int count(const VtDlgItem (&)[N])
{
    return static_cast<int>(N);
}

const VtDlgTemplate kScaleTemplate
    = {nullptr, 12, "スケーリング", kPopup, 0, 0, 164, 75, kScaleItems, count(kScaleItems), "MS Sans Serif", 8};
const VtDlgTemplate kOriginTemplate
    = {nullptr, 13, "原点", kPopup, 0, 0, 164, 57, kOriginItems, count(kOriginItems), "MS Sans Serif", 8};
const VtDlgTemplate kAngleTemplate
    = {nullptr, 14, "角度", kPopup, 0, 0, 164, 57, kAngleItems, count(kAngleItems), "MS Sans Serif", 8};
const VtDlgTemplate kAspectTemplate
    = {nullptr, 15, "縦横比", kPopup, 0, 0, 164, 57, kAspectItems, count(kAspectItems), "MS Sans Serif", 8};

const VtDlgTemplate* templateOf(OnImageKind kind)
{
    switch (kind) {
    case OnImageKind::Origin:
        return &kOriginTemplate;
    case OnImageKind::Angle:
        return &kAngleTemplate;
    case OnImageKind::Aspect:
        return &kAspectTemplate;
    // Scale and WizardLine share this template; both need the length edit and the zoom button that
    // the other templates lack.
    default:
        return &kScaleTemplate;
    }
}

bool isLineKind(OnImageKind kind)
{
    return kind != OnImageKind::Origin;
}

bool readLine(int32_t image, LONG tag, RefLine& line)
{
    // The stored size is checked before reading because v has room for exactly four 32-bit
    // numbers; data of another size counts as no line. On failure `line` keeps its value.
    LONG size = 0;
    if (CorImgGetDataSize(image, tag, &size) != 0 || size != static_cast<LONG>(4 * sizeof(int32_t)))
        return false;
    int32_t v[4] = {};
    if (CorImgGetData(image, tag, v) != 0)
        return false;
    line = RefLine {v[0], v[1], v[2], v[3]};
    return true;
}

void writeLine(int32_t image, LONG tag, const RefLine& line)
{
    // The order x1, y1, x2, y2 is the one readLine expects back.
    const int32_t v[4] = {line.x1, line.y1, line.x2, line.y2};
    CorImgSetData(image, v, static_cast<LONG>(sizeof v), tag);
}

double readKnown(int32_t image)
{
    LONG size = 0;
    // The default stands in when the image has no length, when the stored data has another size or
    // when the number is not finite.
    double known = kDefaultKnownLength;
    if (CorImgGetDataSize(image, kTagKnownLength, &size) == 0 && size == static_cast<LONG>(sizeof known))
        CorImgGetData(image, kTagKnownLength, &known);
    return std::isfinite(known) ? known : kDefaultKnownLength;
}

double value(CalHandle cal, int code, int axis)
{
    return OpxCalSpatialValue(toOpx(cal), code, axis);
}

void setValue(CalHandle cal, int code, int axis, double v)
{
    OpxCalSpatialAttr(toOpx(cal), code, axis, 0, &v);
}

std::string format(const char* pattern, double a, double b = 0.0)
{
    char text[128];
    // Both numbers are passed even if the pattern uses one; printf-style functions ignore surplus
    // arguments.
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

} // namespace

// The dialog object: one per open dialog, kept by the task.
class OnImageSubDialog : public CkTaskDlg {
public:
    OnImageSubDialog(SpatialCalTask& task, HWND owner, OnImageKind kind)
        : CkTaskDlg(templateOf(kind), owner, nullptr)
        , m_task(task)
        , m_owner(owner)
        , m_kind(kind)
    {
        m_autoDelete = true;
    }

    OnImageKind kind() const { return m_kind; }
    CkGraphObj* object() const { return m_object; }
    CkGraphOverlay* overlay() const { return m_overlay; }

    bool onInitDialog() override
    {
        appfw::Dialog::onInitDialog();
        const HWND main = m_task.MainWindow();
        // The window and its image are taken once, here. The object, the stored line and the
        // repaints stay with them even if another window becomes active while the dialog is open.
        m_window = pfx::ActiveWindow(main);
        m_image = m_window ? pfx::WindowImage(main, m_window) : -1;
        ::RestoreWindowPlacement(m_hwnd, main, kSettingsSection, kPlacementValue);
        m_overlay = m_image >= 0 ? MarkerMakeOverlay(m_task, m_image) : nullptr;
        m_task.setDrawingWindow(m_window);
        // Without an overlay there is no object; the dialog still opens, and the methods that use
        // m_object test it first.
        if (m_overlay)
            place();
        // These two kinds are centred after the restore, so the stored position does not decide
        // where they appear.
        if (m_kind == OnImageKind::Aspect || m_kind == OnImageKind::Origin)
            CenterDlgBox(m_hwnd, GetParent(m_hwnd));
        if (m_kind == OnImageKind::Scale || m_kind == OnImageKind::WizardLine)
            knownLengthAndZoom();
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The button is an automatic check box, so its state has already changed when BN_CLICKED
        // arrives and isChecked gives the new one.
        if (LOWORD(wParam) == kOnImageZoom && HIWORD(wParam) == BN_CLICKED) {
            zoom(isChecked(kOnImageZoom));
            return true;
        }
        return CkTaskDlg::onCommand(wParam, lParam);
    }

    void onOK() override
    {
        // Everything that can refuse comes before finish(), which takes the object off and works
        // only once. A bad length or a declined calibration therefore leaves the dialog open with
        // its line still movable.
        double known = 0.0;
        if (m_kind == OnImageKind::Scale || m_kind == OnImageKind::WizardLine) {
            SendMessage(item(kOnImageKnownLength), KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&known));
            if (!(known > 0.0) || !std::isfinite(known)) {
                message(kNoKnownLength, MB_OK | MB_ICONWARNING);
                return;
            }
        }
        // The wizard's line needs no calibration, since its result goes into the task's state and
        // not onto a calibration.
        if (m_kind != OnImageKind::WizardLine && !ensureCalibration())
            return;
        const RefLine line = finish();
        if (m_kind == OnImageKind::WizardLine) {
            auto& state = m_task.drawingDialogs();
            const double dx = line.x2 - line.x1, dy = line.y2 - line.y1;
            // This is the plain length in pixels, with no correction for the aspect: dx 30 and dy
            // 40 give 50.
            state.wizardPixels = std::sqrt(dx * dx + dy * dy);
            state.wizardKnown = known;
            // The two flags have different readers: wizardAccepted lets OnImageTakeWizardLine hand
            // the result out, m_accepted picks the command that postNcDestroy sends to the owner.
            state.wizardAccepted = true;
            m_accepted = true;
        } else {
            compute(line, known);
        }
        // This runs OnDestroy and postNcDestroy, after which the object may have deleted itself
        // (m_autoDelete), so no member may be touched from here on.
        DestroyWindow(m_hwnd);
    }

    void onCancel() override
    {
        // Cancel leaves the calibration alone, but finish() still stores the line with the image,
        // so the next dialog can start from it.
        finish();
        DestroyWindow(m_hwnd);
    }

    // The filter's answer for an event of `obj`.
    int owns(UINT code, const CkGraphObj* obj) const
    {
        if (!obj || obj != m_object)
            return 0;
        // The scale dialog claims just the events in isMarkerEvent for its object; the other kinds
        // claim every event of theirs. A 0 here is not final: OnImageOverlayEvent then applies its
        // general rule.
        if (m_kind != OnImageKind::Scale)
            return 1;
        return isMarkerEvent(code) ? 1 : 0;
    }

    void setPenColour(COLORREF colour)
    {
        if (m_object) {
            m_object->SetPenColor(colour);
            if (m_window)
                InvalidateRect(m_window, nullptr, TRUE);
        }
    }

    // The object's end points (a point: both the same).
    RefLine geometry() const
    {
        // Once finish() has removed the object, the last stored geometry answers instead.
        if (!m_object)
            return m_last;
        const CPoint a = m_object->GetHandlePoint(1);
        const CPoint b = isLineKind(m_kind) ? m_object->GetHandlePoint(2) : a;
        return RefLine {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y)};
    }

    // The object onto `line`: a line kind's ends on its ends, a point on
    // its first end.
    void lay(const RefLine& line)
    {
        // The whole object is moved first and then, for a line, both handles, which set its length
        // and direction; a point needs the first move alone. The callers make sure that m_object
        // is not null.
        m_object->MoveObjTo(CPoint(line.x1, line.y1), FALSE, FALSE);
        if (isLineKind(m_kind)) {
            m_object->MoveHandleTo(1, CPoint(line.x1, line.y1), FALSE, FALSE);
            m_object->MoveHandleTo(2, CPoint(line.x2, line.y2), FALSE, FALSE);
        }
    }

    void move(const RefLine& line)
    {
        if (!m_object)
            return;
        lay(line);
        if (m_window)
            InvalidateRect(m_window, nullptr, TRUE);
    }

protected:
    void OnDestroy() override
    {
        // Covers a window destroyed without OK or Cancel, such as when its owner goes away; after
        // those two it returns at once. The edit and the window's position can still be read at
        // this stage.
        finish();
        ::SaveWindowPlacement(m_hwnd, m_task.MainWindow(), kSettingsSection, kPlacementValue);
    }

    void postNcDestroy() override
    {
        auto& state = m_task.drawingDialogs();
        // Frees the task's single place for such a dialog, so that OpenOnImageDialog can open the
        // next one.
        if (state.onImage == this)
            state.onImage = nullptr;
        // The owner and the command are copied before the base call because the object may be
        // deleted in it.
        const HWND owner = m_owner;
        const int command = m_kind == OnImageKind::WizardLine && m_accepted ? kOnImageAccepted : kOnImageClosed;
        CkTaskDlg::postNcDestroy();
        // Posted and not sent, so the owner acts on it after this teardown has returned; the owner
        // may itself have been destroyed by now, hence the IsWindow test.
        if (owner && IsWindow(owner))
            PostMessage(owner, WM_COMMAND, static_cast<WPARAM>(command), 0);
    }

private:
    int message(const char* text, UINT flags)
    {
        char caption[128] = {};
        GetWindowText(m_hwnd, caption, sizeof caption);
        return pfx::Message(m_task.MainWindow(), m_hwnd, caption, text, flags);
    }

    // The visible part of the image in the window, in image pixels.
    RECT visible() const
    {
        RECT client {0, 0, 0, 0};
        GetClientRect(m_window, &client);
        const POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
        POINT image[2] = {};
        // If the two corners cannot both be converted, client coordinates serve as image pixels.
        if (PfxClientToVirtual(m_window, corners, image, 2) != 2) {
            image[0] = corners[0];
            image[1] = corners[1];
        }
        // Taking the minimum and maximum keeps left <= right and top <= bottom, which RefLineFirst
        // needs, whichever way round the conversion gives the corners.
        return RECT {std::min(image[0].x, image[1].x), std::min(image[0].y, image[1].y),
            std::max(image[0].x, image[1].x), std::max(image[0].y, image[1].y)};
    }

    void place()
    {
        RefLine line;
        if (isLineKind(m_kind)) {
            const LONG tag
                = m_kind == OnImageKind::Angle || m_kind == OnImageKind::Aspect ? kTagAngleLine : kTagScaleLine;
            RefLine stored;
            // The scale dialog gives an image without a stored line a level one, 100 pixels long.
            // RefLineFirst still replaces it when it lies outside the visible part. The wizard's
            // line uses the same tag but stores no such start.
            if (m_kind == OnImageKind::Scale && !readLine(m_image, kTagScaleLine, stored))
                writeLine(m_image, kTagScaleLine, RefLine {10, 20, 110, 20});
            const bool have = readLine(m_image, tag, stored);
            line = RefLineFirst(have ? &stored : nullptr, visible());
        } else {
            // The point starts at the current calibration's origin, cut to whole pixels; without a
            // calibration `line` keeps its default values.
            SpatialValues v;
            if (m_task.current() && SpatialCalTask::read(m_task.current(), v))
                line = RefLine {static_cast<int>(v.origin[0]), static_cast<int>(v.origin[1]),
                    static_cast<int>(v.origin[0]), static_cast<int>(v.origin[1])};
        }
        const CRuntimeClass* cls = isLineKind(m_kind) ? RUNTIME_CLASS(CkGraphObjLine) : RUNTIME_CLASS(CkGraphObjPoint);
        const int shape = m_kind == OnImageKind::Origin                           ? 3
            : (m_kind == OnImageKind::Scale || m_kind == OnImageKind::WizardLine) ? 1
                                                                                  : 2;
        m_object = m_overlay->CreateObj(cls, shape, TRUE);
        // Leaving here skips the edit mode; finish() ends it regardless and also clears the
        // drawing window.
        if (!m_object)
            return;
        // The object gets its place before it joins the overlay, so it does not first appear
        // somewhere else.
        lay(line);
        m_overlay->AddObj(m_object);
        m_object->ModifyStyle(0x2800, 0);
        m_object->CreationDone(FALSE);
        MarkerSetEditMode(m_task, true);
        if (m_window)
            InvalidateRect(m_window, nullptr, TRUE);
    }

    void knownLengthAndZoom()
    {
        const HWND edit = item(kOnImageKnownLength);
        // The edit's lower limit is 0 while a scale needs more than 0, so onOK tests the value
        // again.
        double low = 0.0, high = 1e98, known = m_image >= 0 ? readKnown(m_image) : kDefaultKnownLength;
        SendMessage(edit, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
        SendMessage(edit, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
        SendMessage(edit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&known));
        int16_t open = 0;
        // An already open zoom shows as a pressed button and keeps its settings; otherwise the
        // first press in this dialog is marked to set them.
        if (VtLocZoomGet(102, &open) == 0 && open != 0)
            check(kOnImageZoom, true);
        else
            m_task.drawingDialogs().zoomFirstUse = true;
    }

    void zoom(bool on)
    {
        if (!on) {
            VtLocZoomShow(0);
            return;
        }
        VtLocZoomShow(1);
        auto& state = m_task.drawingDialogs();
        // Only the first press sets 400; later ones leave alone what the user has chosen since.
        if (state.zoomFirstUse) {
            VtLocZoomSet(100, 400);
            state.zoomFirstUse = false;
        }
        VtLocZoomSet(101, 1);
    }

    // Without a current calibration the user is told that the image would
    // not be calibrated and may have one made; whether there is one now.
    bool ensureCalibration()
    {
        if (m_task.current())
            return true;
        // Any answer but Yes makes onOK return with the dialog still open.
        if (message(kNoCalibration, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        const HWND main = m_task.MainWindow();
        const CalHandle cal = m_task.create();
        if (cal <= 0 || m_image < 0 || !m_window)
            return false;
        // Each statement is recorded after its step has been carried out and in the same order, so
        // that replaying them makes the calibration before it is used.
        pfx::Record(main, "VtSCalCreate()");
        m_task.attach(m_window, m_image, cal);
        m_task.setCurrent(cal);
        pfx::Record(main, "VtSCalSetLong(-1, 32, 0)");
        return m_task.current() != 0;
    }

    // Stores the geometry, takes the object off and ends the editing; the
    // last geometry.  Once only.
    RefLine finish()
    {
        if (m_finished)
            return m_last;
        // Set before the work, since OK and Cancel go on to DestroyWindow and so come back here
        // through OnDestroy.
        m_finished = true;
        // Must be read before the object is removed below; everything later, including compute(),
        // works from this copy.
        m_last = geometry();
        // The origin point is not stored with the image, as place() takes it from the current
        // calibration.
        if (m_image >= 0 && m_object) {
            if (m_kind == OnImageKind::Angle)
                writeLine(m_image, kTagAngleLine, m_last);
            else if (m_kind != OnImageKind::Origin)
                writeLine(m_image, kTagScaleLine, m_last);
            if (m_kind == OnImageKind::Scale || m_kind == OnImageKind::WizardLine) {
                double known = 0.0;
                SendMessage(item(kOnImageKnownLength), KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&known));
                CorImgSetData(m_image, &known, static_cast<LONG>(sizeof known), kTagKnownLength);
            }
        }
        if (m_object && m_overlay) {
            m_object->ModifyStyle(0x1000, 0);
            m_overlay->RemoveObj(m_object);
            // With the pointer cleared, owns(), setPenColour() and move() treat the dialog as
            // having no object.
            m_object = nullptr;
        }
        MarkerSetEditMode(m_task, false);
        m_task.setDrawingWindow(nullptr);
        // The image's window may have been closed while the dialog was open.
        if (m_window && IsWindow(m_window))
            InvalidateRect(m_window, nullptr, TRUE);
        return m_last;
    }

    void compute(const RefLine& line, double known)
    {
        const CalHandle cal = m_task.current();
        if (!cal)
            return;
        const HWND main = m_task.MainWindow();
        const int dx = line.x2 - line.x1, dy = line.y2 - line.y1;
        // The present scale is read before anything is set: Scale needs its ratio and Aspect keeps
        // its x value.
        const double px = value(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0);
        const double py = value(cal, OPXCAL_SP_PIXELS_PER_UNIT, 1);
        switch (m_kind) {
        case OnImageKind::Scale: {
            double x = 0.0, y = 0.0;
            // A line that gives no scale sets and records nothing, and the dialog closes all the
            // same.
            if (!ScaleFromLine(dx, dy, known, px, py, x, y))
                return;
            setValue(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 0, x);
            setValue(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 1, y);
            // The calibration gets the full doubles, the recorded statement six decimals:
            // 2.12345678 is written as 2.123457.
            pfx::Record(main, format("VtSCalSetUnit(%f, %f)", x, y));
            break;
        }
        case OnImageKind::Aspect: {
            double ratio = 0.0, y = 0.0;
            if (!AspectFromLine(dx, dy, px, ratio, y))
                return;
            // Only the y scale changes. The statement carries the ratio instead, so replaying it
            // does not depend on the y value computed here.
            setValue(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 1, y);
            pfx::Record(main, format("VtSCalSetAspect(%f)", ratio));
            break;
        }
        case OnImageKind::Angle: {
            const double angle = AngleFromLine(dx, dy);
            setValue(cal, OPXCAL_SP_SET_ANGLE, 0, angle);
            pfx::Record(main, format("VtSCalSetAngle(%f)", angle));
            break;
        }
        case OnImageKind::Origin: {
            setValue(cal, OPXCAL_SP_SET_ORIGIN, 0, line.x1);
            setValue(cal, OPXCAL_SP_SET_ORIGIN, 1, line.y1);
            char text[96];
            // The coordinates are whole pixels; the added .0 writes them as real numbers, as in
            // VtSCalSetOrigin(120.0, 45.0).
            std::snprintf(text, sizeof text, "VtSCalSetOrigin(%d.0, %d.0)", line.x1, line.y1);
            pfx::Record(main, text);
            break;
        }
        default:
            return;
        }
        // Reached only when a value has been set; the early returns above skip it.
        m_task.listsChanged();
    }

    SpatialCalTask& m_task;
    HWND m_owner;
    OnImageKind m_kind;
    HWND m_window = nullptr;
    int32_t m_image = -1;
    CkGraphOverlay* m_overlay = nullptr;
    CkGraphObj* m_object = nullptr;
    RefLine m_last;
    bool m_finished = false;
    bool m_accepted = false;
};

HWND OpenOnImageDialog(SpatialCalTask& task, HWND owner, OnImageKind kind)
{
    auto& state = task.drawingDialogs();
    // A task has one such dialog at a time; a second request gets null and the open one stays.
    if (state.onImage)
        return nullptr;
    if (!pfx::ActiveWindow(task.MainWindow()) || pfx::ActiveImage(task.MainWindow()) < 0)
        return nullptr;
    auto* dialog = new (std::nothrow) OnImageSubDialog(task, owner ? owner : task.MainWindow(), kind);
    if (!dialog)
        return nullptr;
    dialog->SetTask(&task);
    // Registered before Create, because onInitDialog already lays the object on the overlay and an
    // event raised by that has to find its dialog.
    state.onImage = dialog;
    if (!dialog->Create()) {
        // Cleared before the delete so that the task never holds a pointer to a dead dialog.
        state.onImage = nullptr;
        delete dialog;
        return nullptr;
    }
    ShowWindow(dialog->hwnd(), SW_SHOW);
    return dialog->hwnd();
}

void OnImageCancelFromOutside(SpatialCalTask& task)
{
    if (OnImageSubDialog* dialog = task.drawingDialogs().onImage)
        dialog->onCancel();
}

int OnImageOverlayEvent(SpatialCalTask& task, const OverlayNotify* notify)
{
    if (!notify || !notify->pOverlay || !notify->pOverlay->IsOvrKindOf(kMarkerOverlayKind))
        return 0;
    if (OnImageSubDialog* dialog = task.drawingDialogs().onImage)
        if (const int answer = dialog->owns(notify->hdr.code, notify->pObj))
            return answer;
    return isMarkerEvent(notify->hdr.code) ? 1 : 0;
}

void OnImageSetPenColour(SpatialCalTask& task, COLORREF colour)
{
    if (OnImageSubDialog* dialog = task.drawingDialogs().onImage)
        dialog->setPenColour(colour);
}

bool OnImageTakeWizardLine(SpatialCalTask& task, double& pixels, double& known)
{
    auto& state = task.drawingDialogs();
    if (!state.wizardAccepted)
        return false;
    // The result can be taken once: clearing the flag makes the next call return false, with
    // `pixels` and `known` untouched.
    state.wizardAccepted = false;
    pixels = state.wizardPixels;
    known = state.wizardKnown;
    return true;
}

namespace {

OnImageSubDialog* openDialog()
{
    SpatialCalTask* task = tool().spatial(false);
    return task ? task->drawingDialogs().onImage : nullptr;
}

HWND entryOpen(HWND owner, int kind)
{
    SpatialCalTask* task = tool().spatial(true);
    // The check keeps the cast below within the enumeration and relies on WizardLine being its
    // last value.
    if (!task || kind < 0 || kind > static_cast<int>(OnImageKind::WizardLine))
        return nullptr;
    return OpenOnImageDialog(*task, owner, static_cast<OnImageKind>(kind));
}

bool entryPlace(int x1, int y1, int x2, int y2)
{
    OnImageSubDialog* dialog = openDialog();
    // An open dialog without an object has nothing to move, so this is false too.
    if (!dialog || !dialog->object())
        return false;
    dialog->move(RefLine {x1, y1, x2, y2});
    return true;
}

bool entryWhere(int* out)
{
    OnImageSubDialog* dialog = openDialog();
    if (!dialog || !out)
        return false;
    // Four numbers are written, so `out` must have room for x1, y1, x2 and y2; for the origin the
    // second pair repeats the first.
    const RefLine line = dialog->geometry();
    out[0] = line.x1;
    out[1] = line.y1;
    out[2] = line.x2;
    out[3] = line.y2;
    return true;
}

HWND entryWindow()
{
    OnImageSubDialog* dialog = openDialog();
    return dialog ? dialog->hwnd() : nullptr;
}

int entryFilter(int code, bool ownObject, bool markerOverlay)
{
    SpatialCalTask* task = tool().spatial(false);
    OnImageSubDialog* dialog = openDialog();
    if (!task)
        return -1;
    // These overlays live only for this call. `other` plays a foreign overlay, which the filter
    // answers with 0; `spare` is a marker overlay for when no dialog is open or it has none.
    CkGraphOverlay other(1, nullptr);
    CkGraphOverlay* overlay = markerOverlay ? (dialog ? dialog->overlay() : nullptr) : &other;
    CkGraphOverlay spare(kMarkerOverlayKind, nullptr);
    if (!overlay)
        overlay = &spare;
    OverlayNotify notify {};
    notify.hdr.code = static_cast<UINT>(code);
    notify.pOverlay = overlay;
    notify.pObj = ownObject && dialog ? dialog->object() : nullptr;
    return OnImageOverlayEvent(*task, &notify);
}

bool entryWizardLine(double* pixels, double* known)
{
    SpatialCalTask* task = tool().spatial(false);
    return task && pixels && known && OnImageTakeWizardLine(*task, *pixels, *known);
}

int entryNotify(HWND window, const void* record)
{
    SpatialCalTask* task = tool().spatial(false);
    if (!task)
        return -1;
    // Sent through the task's own message procedure, so the test covers the way a real WM_NOTIFY
    // takes and not just the filter.
    return task->ClientProc(window, task->GetClientId(), 1, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(record));
}

const OnImageEntries kEntries
    = {&entryOpen, &entryPlace, &entryWhere, &entryWindow, &entryFilter, &entryWizardLine, &entryNotify};

} // namespace
} // namespace vtcal

PFX_TABLE_EXPORT(vtcal::OnImageEntries, CalOnImageEntries, vtcal::kEntries)
