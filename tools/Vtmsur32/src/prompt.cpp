// The prompt window: what to do with the mouse to make a feature, and,
// while stored features are made again, which one comes next and where it
// lay on its image.
//
// One modeless window at a time, owned by the program's main window: the
// creation prompt (dialog 174) or the loading prompt (dialog 175).  A
// prompt shown again while its window is visible is updated in place; the
// other kind's window is closed first.  The window's place is kept under
// "PromptPos" in the tool's settings section.
#include "measwindow.h"
#include "meastools.h"

#include "kspfx/dialogowner.h"
#include "kspfx/kspfx.h"
#include "vtutil/resources.h"

#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace vtmsur {

namespace {

constexpr int kCreationDialog = 174;
constexpr int kLoadingDialog = 175;

// Both templates contain kIdInstruction, so showTexts can fill it without asking which dialog is
// open. The title, the layout box, the skip button and the preview exist in the loading template
// alone.
enum : int {
    kIdDoNotShow = 2016,
    kIdInstruction = 2017,
    kIdSkip = 2019,
    kIdTitle = 2020,
    kIdShowLayout = 2021,
    kIdPreview = 2022,
};

constexpr const char* kPlacementKey = "PromptPos";

constexpr UINT kTextCreating = 10030;
constexpr UINT kTextLoading = 10031;
// The kind is added to these three bases, so each table must follow the order of the kinds. Kind
// 3, the circle, has its name at 40005, its creation help at 40105 and its loading help at 40205.
// The highest offset in use is 21, so the ranges do not meet.
constexpr UINT kTextKindName = 40002;     // + kind
constexpr UINT kTextCreationHelp = 40102; // + kind
constexpr UINT kTextLoadingHelp = 40202;  // + kind
// Wordings for best-fit features that were stored with no more points than the shape needs. They
// lie outside the ranges indexed by kind, and instruction picks them only while features are
// loaded.
constexpr UINT kTextTwoPointLine = 40250;
constexpr UINT kTextThreePointCircle = 40251;
constexpr UINT kTextThreePointArc = 40252;

constexpr const char* kTraceHelp
    = "画像内をクリックしてポイントを置きます。\nトレースを終了する時は、右クリックします\n"
      "自動トレースはダブルクリックします。";
constexpr const char* kPolygonHelp
    = "画像内をクリックしてポイントを置きます。\n多角形を終了する時は、右クリックします。\n"
      "自動トレースはダブルクリックします。";
constexpr const char* kFitLineHelp
    = "画像内をクリックして2つ以上の点を置きます。\n最後の点を指定する時は、ダブルクリックし"
      "ます。\nこれで最適直線が自動作成されます。";
constexpr const char* kFitCircleHelp
    = "画像内をクリックして3つ以上の点を置きます。\n最後の点を指定する時は、ダブルクリック"
      "します。\nこれで最適円が自動作成されます。";
constexpr const char* kAngleHelp
    = "画像内をドラッグして２本の線を引きます。\n線が引かれると、その２本が成す角度が算出されます。";
constexpr const char* kFitArcHelp
    = "画像内をクリックして3つ以上の点を置きます。\n最後の点を指定する時は、ダブルクリックし"
      "ます。\nこれで最適円弧が自動作成されます。";
constexpr const char* kThicknessHelp
    = "[Ctrl]キーを押しながら２本のトレース線ないし\n直線をクリックして選択し、間隔を測定します";
constexpr const char* kCurveHelp
    = "[Ctrl]キーを押しながら２本の湾曲したトレース線、直線、\n閉じた自由曲線をクリックして選択し、間隔を測定します";
constexpr const char* kPerpendicularHelp = "ﾄﾞﾗｯｸﾞして基準線を引きます。引き終えたらﾏｳｽﾎﾞﾀﾝを離します。次に距離を測定"
                                           "する点を左ｸﾘｯｸしていきます。\n終了する時は、右クリックします。";
constexpr const char* kSpotHelp = "代表のｽﾎﾟｯﾄをﾜﾝﾄﾞでｸﾘｯｸします。右ｸﾘｯｸでカウントが実行されます。";
constexpr const char* kReferenceHelp = "参照オブジェクトを選択します";

// The two captions must keep their conversions in this order: showTexts passes the name alone
// while creating, and the name, the number and the total while loading. Offsets 16 and 17 have no
// help text because instruction turns those kinds into the perpendicular distance, offset 18,
// before it looks one up.
const VtStringEntry kStrings[] = {
    {kTextCreating, "%sを作成中"},
    {kTextLoading, "%sをロード中(#%d / %d)"},
    {kTextKindName + 0, "ポイント"},
    {kTextKindName + 1, "直線"},
    {kTextKindName + 2, "矩形"},
    {kTextKindName + 3, "円"},
    {kTextKindName + 4, "トレース"},
    {kTextKindName + 5, "多角形"},
    {kTextKindName + 6, "最適点"},
    {kTextKindName + 7, "最適直線"},
    {kTextKindName + 8, "最適円"},
    {kTextKindName + 9, "間隔"},
    {kTextKindName + 10, "角度測定1"},
    {kTextKindName + 11, "角度測定2"},
    {kTextKindName + 12, "最適円弧"},
    {kTextKindName + 13, "水平幅"},
    {kTextKindName + 14, "垂直幅"},
    {kTextKindName + 15, "曲線幅"},
    {kTextKindName + 16, "垂線の基準線"},
    {kTextKindName + 17, "垂線の点"},
    {kTextKindName + 18, "垂線長"},
    {kTextKindName + 19, "ｽﾎﾟｯﾄのｶｳﾝﾄ"},
    {kTextKindName + 20, "測定値を画像上にｵｰﾊﾞｰﾚｲ表示"},
    {kTextKindName + 21, "参照オブジェクト"},
    {kTextCreationHelp + 0, "画像内をクリックすると画像上にポイントを置くことができます"},
    {kTextCreationHelp + 1, "ドラッグして直線を作成します"},
    {kTextCreationHelp + 2, "ドラッグして矩形を作成します"},
    {kTextCreationHelp + 3,
        "画像内をクリックして円の中心となる点を置き、\n引き続きマウスをドラッグして半径を指定すると円"
        "ができます。"},
    {kTextCreationHelp + 4, kTraceHelp},
    {kTextCreationHelp + 5, kPolygonHelp},
    {kTextCreationHelp + 7, kFitLineHelp},
    {kTextCreationHelp + 8, kFitCircleHelp},
    {kTextCreationHelp + 9, "[Ctrl]キーを押しながら２つの図形をクリックして選択し、\n間隔を測定します"},
    {kTextCreationHelp + 10, kAngleHelp},
    {kTextCreationHelp + 11,
        "[Ctrl]キーを押しながら２つの直線をクリックします。\nその2本の直線が成す角度を測定します。"},
    {kTextCreationHelp + 12, kFitArcHelp},
    {kTextCreationHelp + 13, kThicknessHelp},
    {kTextCreationHelp + 14, kThicknessHelp},
    {kTextCreationHelp + 15, kCurveHelp},
    {kTextCreationHelp + 18, kPerpendicularHelp},
    {kTextCreationHelp + 19, kSpotHelp},
    {kTextCreationHelp + 20,
        "図形ﾀﾌﾞのｾﾙを[Ctrl]キーを押しながら左ｸﾘｯｸします。次に右ｸﾘｯｸすると当ｾﾙの示す図形、測定値"
        "を画面に書き込みます。"},
    {kTextCreationHelp + 21, kReferenceHelp},
    {kTextLoadingHelp + 0, "画像内をクリックしてポイントを作成します"},
    {kTextLoadingHelp + 1, "クリック、ドラッグして直線を作成します"},
    {kTextLoadingHelp + 2, "クリック、ドラッグして矩形を作成します"},
    {kTextLoadingHelp + 3, "クリックして円の中心を指定し、ドラッグして円を作成します"},
    {kTextLoadingHelp + 4, kTraceHelp},
    {kTextLoadingHelp + 5, kPolygonHelp},
    {kTextLoadingHelp + 7, kFitLineHelp},
    {kTextLoadingHelp + 8, kFitCircleHelp},
    {kTextLoadingHelp + 9, "[Ctrl]キーを押しながら２つの図形をクリックして選択し、\n距離を測定します"},
    {kTextLoadingHelp + 10, kAngleHelp},
    {kTextLoadingHelp + 11, "画像上の2本の直線を選択すると、2直線がなす角度が測定されます"},
    {kTextLoadingHelp + 12, kFitArcHelp},
    {kTextLoadingHelp + 13, kThicknessHelp},
    {kTextLoadingHelp + 14, kThicknessHelp},
    {kTextLoadingHelp + 15, kCurveHelp},
    {kTextLoadingHelp + 18, kPerpendicularHelp},
    {kTextLoadingHelp + 19, kSpotHelp},
    {kTextLoadingHelp + 20,
        "図形ﾀﾌﾞのｾﾙを[Ctrl]キーを押しながら左ｸﾘｯｸして選択します。右ｸﾘｯｸで選択されたｾﾙの測定値が"
        "画像上に表示されます。"},
    {kTextLoadingHelp + 21, kReferenceHelp},
    {kTextTwoPointLine, "画像内をクリックして2つの点を置き、\n直線を定義します"},
    {kTextThreePointCircle, "画像内をクリックして3つの点を置き、\n円を定義します"},
    {kTextThreePointArc, "画像内をクリックして3つの点を置き、\n円弧を定義します"},
};

const vtutil::StringTable g_strings(kStrings);

using namespace vtutil::styles;

// WS_VISIBLE is left out, so a new window stays hidden while its place, texts and height are set;
// bringToFront shows it at the end.
constexpr DWORD kPromptStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

const VtDlgItem kCreationItems[] = {
    {kIdInstruction, "STATIC", "", kLabel, 0, 7, 7, 200, 42},
    {kIdDoNotShow, "BUTTON", "以後はこのプロンプトを表示しない", kCheck, 0, 7, 54, 200, 10},
};
const VtDlgTemplate kCreationTemplate = {nullptr, kCreationDialog, "", kPromptStyle, 0, 0, 214, 70, kCreationItems,
    vtutil::ItemCount(kCreationItems), "MS UI Gothic", 9};

// The preview has to stay the lowest control: fitHeight hides it by ending the window at its top
// edge, which would cut off anything placed beneath it as well.
const VtDlgItem kLoadingItems[] = {
    {kIdTitle, "STATIC", "", kLabel, 0, 7, 7, 200, 9},
    {kIdInstruction, "STATIC", "", kLabel, 0, 7, 19, 200, 38},
    {kIdShowLayout, "BUTTON", "図形のレイアウトを表示", kCheck, 0, 7, 62, 110, 10},
    {kIdSkip, "BUTTON", "この図形をスキップ", kButton, 0, 7, 76, 90, 14},
    {IDCANCEL, "BUTTON", "取り消し", kButton, 0, 102, 76, 56, 14},
    {kIdPreview, "STATIC", "", WS_VISIBLE, 0, 7, 96, 200, 120},
};
const VtDlgTemplate kLoadingTemplate = {nullptr, kLoadingDialog, "", kPromptStyle, 0, 0, 214, 222, kLoadingItems,
    vtutil::ItemCount(kLoadingItems), "MS UI Gothic", 9};

const vtutil::DialogTemplates g_templates {&kCreationTemplate, &kLoadingTemplate};

// The address of a template that lives in this module finds the module, so dialogs and texts are
// looked up there even when another program has loaded the code.
HINSTANCE ownModule()
{
    return vtsysModuleFromAddress(&kCreationTemplate);
}

std::string text(UINT id)
{
    return vtutil::LoadText(ownModule(), id);
}

// The range is tested before the cast, because a negative kind would become a huge unsigned number
// and so a wrong id. Outside the range the name is empty.
std::string kindName(int kind)
{
    return kind >= 0 && kind < kKindCount ? text(kTextKindName + static_cast<UINT>(kind)) : std::string();
}

// The instruction of a kind.  The perpendicular's base line and points
// are drawn with the perpendicular distance's tool: its words serve them.
std::string instruction(int kind, bool loading, const ToolState* s)
{
    if (kind == kKindReferenceLine || kind == kKindPerpPoint)
        kind = kKindPerpDistance;
    // Tested after the two perpendicular kinds have been replaced, and before the kind is used as
    // an offset; an unknown kind leaves the instruction blank.
    if (kind < 0 || kind >= kKindCount)
        return {};
    // The stored point counts choose the wording. With linePoints at 2 a best-fit line gets text
    // 40250, with 3 it gets the general text 40209. Without a state the general text is used.
    if (loading && s) {
        if (kind == kKindBestFitLine && s->options.linePoints <= 2)
            return text(kTextTwoPointLine);
        if (kind == kKindBestFitCircle && s->options.circlePoints <= 3)
            return text(kTextThreePointCircle);
        if (kind == kKindBestFitArc && s->options.arcPoints <= 3)
            return text(kTextThreePointArc);
    }
    return text((loading ? kTextLoadingHelp : kTextCreationHelp) + static_cast<UINT>(kind));
}

} // namespace

// One object is used again for window after window. m_hwnd and m_mode tell which dialog, if any,
// is open and have to change together. m_frame and m_scale are worked out by ShowLoading and used
// later by the painting. The task is held by reference and must outlive the object.
class FeaturePrompt {
public:
    explicit FeaturePrompt(MeasurementTask& task)
        : m_task(task)
    {
    }
    // Closing sends WM_DESTROY, whose handler still uses the members and asks the task for its
    // main window, so the task has to be usable when the object is deleted.
    ~FeaturePrompt() { Close(); }
    FeaturePrompt(const FeaturePrompt&) = delete;
    FeaturePrompt& operator=(const FeaturePrompt&) = delete;

    HWND Window() const { return m_hwnd; }

    void ShowCreation(int kind)
    {
        // When the same prompt is already on screen nothing is done, so it does not take the
        // activation away from the window the user is working in. Another kind, or a hidden
        // window, goes on to the update.
        if (m_hwnd && m_mode == Mode::creation && m_kind == kind && IsWindowVisible(m_hwnd))
            return;
        // The two dialogs have different controls, so a window can be updated in place only for
        // its own mode.
        if (m_hwnd && m_mode != Mode::creation)
            Close();
        if (!m_hwnd && !make(Mode::creation))
            return;
        m_kind = kind;
        const ToolState* s = m_task.state(false);
        // The box says the opposite of the option: with showPrompts true it is clear. It is clear
        // without a state too.
        CheckDlgButton(m_hwnd, kIdDoNotShow, s && !s->options.showPrompts ? BST_CHECKED : BST_UNCHECKED);
        showTexts();
        bringToFront();
    }

    // Unlike ShowCreation this has no early return, because the name and the number change from
    // one stored feature to the next even when the kind stays the same. The index counts from 0
    // and must be the feature's place in the state's templates, since paintPreview marks the
    // template at that place.
    void ShowLoading(int kind, const std::string& name, int index, int count)
    {
        if (m_hwnd && m_mode != Mode::loading)
            Close();
        if (!m_hwnd && !make(Mode::loading))
            return;
        m_kind = kind;
        m_name = name;
        m_index = index;
        m_count = count;
        const ToolState* s = m_task.state(false);
        // A missing state counts as layout shown. fitHeight makes the same choice, so the box and
        // the height of the window agree.
        CheckDlgButton(m_hwnd, kIdShowLayout, !s || s->options.showLayout ? BST_CHECKED : BST_UNCHECKED);
        showTexts();
        // fitHeight changes the window but not the preview control, so the frame can be computed
        // before it. The repaint is then requested explicitly, because a window reused for the
        // next feature must move its red mark.
        computePreview();
        fitHeight();
        InvalidateRect(GetDlgItem(m_hwnd, kIdPreview), nullptr, TRUE);
        bringToFront();
    }

    // DestroyWindow runs the WM_DESTROY handler before it returns, so the place is saved while
    // m_hwnd is still set. With the members cleared, a second call destroys nothing.
    void Close()
    {
        if (m_hwnd)
            DestroyWindow(m_hwnd);
        m_hwnd = nullptr;
        m_mode = Mode::none;
    }

private:
    enum class Mode { none, creation, loading };

    // Callers make sure that no window is open. The mode is set before the window exists, because
    // messages reach Proc while it is being created; if the creation fails the mode goes back to
    // none, so that it agrees with the null handle.
    bool make(Mode mode)
    {
        const VtDlgTemplate* t = mode == Mode::creation ? &kCreationTemplate : &kLoadingTemplate;
        m_mode = mode;
        m_hwnd = CreateDialogIndirectParam(
            ownModule(), t, m_task.MainWindow(), &FeaturePrompt::Proc, reinterpret_cast<LPARAM>(this));
        if (!m_hwnd) {
            m_mode = Mode::none;
            return false;
        }
        // Only the loading dialog has this control. The object's pointer is stored before the
        // procedure is replaced, so PreviewProc finds it from its first message on. The old
        // procedure is kept for the messages PreviewProc does not handle.
        if (HWND preview = GetDlgItem(m_hwnd, kIdPreview)) {
            SetWindowLongPtr(preview, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            m_previewProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(preview, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FeaturePrompt::PreviewProc)));
        }
        return true;
    }

    // Both Show methods call this last, so a new window does not appear half filled. The zeros
    // given to SetWindowPos are ignored because of the two flags; only the stacking order changes.
    void bringToFront()
    {
        ShowWindow(m_hwnd, SW_SHOW);
        SetWindowPos(m_hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetActiveWindow(m_hwnd);
    }

    void showTexts()
    {
        const std::string name = kindName(m_kind);
        char caption[512];
        // m_index counts from 0 but is shown from 1: index 0 of 5 reads "#1 / 5". A caption too
        // long for the buffer is cut.
        if (m_mode == Mode::creation)
            std::snprintf(caption, sizeof caption, text(kTextCreating).c_str(), name.c_str());
        else
            std::snprintf(caption, sizeof caption, text(kTextLoading).c_str(), name.c_str(), m_index + 1, m_count);
        SetWindowText(m_hwnd, caption);
        const ToolState* s = m_task.state(false);
        SetDlgItemText(m_hwnd, kIdInstruction, instruction(m_kind, m_mode == Mode::loading, s).c_str());
        if (m_mode == Mode::loading) {
            const std::string title = name + " '" + m_name + "'";
            SetDlgItemText(m_hwnd, kIdTitle, title.c_str());
        }
    }

    // The size of the image the stored features lay on: the saved size, or
    // without one the extent of their points.
    SIZE imageSize() const
    {
        const ToolState* s = m_task.state(false);
        if (!s)
            return {1, 1};
        // Both sides must be positive, since computePreview divides by them.
        if (s->templateImageSize.cx > 0 && s->templateImageSize.cy > 0)
            return s->templateImageSize;
        // Starting at 1 x 1 keeps both divisors above zero when there are no templates or no
        // points. The points are a flat list of x, y, x, y, and an odd last number is ignored. The
        // extent is one more than the largest coordinate: a point at x 639 needs a width of 640.
        SIZE extent {1, 1};
        for (const FeatureTemplate& t : s->templates)
            for (size_t i = 0; i + 1 < t.points.size(); i += 2) {
                extent.cx = std::max<LONG>(extent.cx, t.points[i] + 1);
                extent.cy = std::max<LONG>(extent.cy, t.points[i + 1] + 1);
            }
        return extent;
    }

    // Fits the image into the preview with its proportions kept and centres it. The longer side of
    // the image gets the shorter side of the preview less 8 pixels, but at least 1. In a preview
    // of 300 x 180 that is 172, so an image of 640 x 480 gets a frame of 172 x 129 at left 64, top
    // 25, with a scale of 0.26875.
    void computePreview()
    {
        RECT client {};
        GetClientRect(GetDlgItem(m_hwnd, kIdPreview), &client);
        const int w = client.right - client.left, h = client.bottom - client.top;
        const int side = std::max(std::min(w, h) - 8, 1);
        const SIZE image = imageSize();
        const double W = static_cast<double>(image.cx), H = static_cast<double>(image.cy);
        int frameWidth = side, frameHeight = side;
        // The first quotient is the larger one when the image is taller than it is wide. The
        // height then takes the full length and the width shrinks; otherwise it is the other way
        // round, and a square image keeps both.
        if (side / W > side / H)
            frameWidth = static_cast<int>(std::lround(side * W / H));
        else
            frameHeight = static_cast<int>(std::lround(side * H / W));
        m_frame.left = (w - frameWidth) / 2;
        m_frame.top = (h - frameHeight) / 2;
        m_frame.right = m_frame.left + frameWidth;
        m_frame.bottom = m_frame.top + frameHeight;
        m_scale = side / std::max(W, H);
    }

    // The window ends below the preview while the layout is shown, at its
    // top (hiding it) otherwise.
    void fitHeight()
    {
        const ToolState* s = m_task.state(false);
        const bool shown = !s || s->options.showLayout;
        RECT preview {}, window {}, client {};
        GetWindowRect(GetDlgItem(m_hwnd, kIdPreview), &preview);
        // The preview's corners are turned into client coordinates, so the height of caption and
        // borders has to be added again. With the preview from 150 to 340 and 28 pixels of caption
        // and borders, the window is 374 high with the layout and 178 without it.
        POINT corner {preview.left, preview.top}, far {preview.right, preview.bottom};
        ScreenToClient(m_hwnd, &corner);
        ScreenToClient(m_hwnd, &far);
        GetWindowRect(m_hwnd, &window);
        GetClientRect(m_hwnd, &client);
        const int frame = (window.bottom - window.top) - (client.bottom - client.top);
        const int height = (shown ? far.y + 6 : corner.y) + frame;
        SetWindowPos(
            m_hwnd, nullptr, 0, 0, window.right - window.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Turns an image position into one in the preview's client area. With the frame at 64, 25 and
    // a scale of 0.26875, the point 320, 160 lands at 150, 68.
    POINT mapped(int x, int y) const
    {
        return {m_frame.left + static_cast<LONG>(std::lround(x * m_scale)),
            m_frame.top + static_cast<LONG>(std::lround(y * m_scale))};
    }

    void paintPreview(HDC dc, const RECT& client)
    {
        // The whole area has to be filled here, because PreviewProc reports the background as
        // erased without painting it.
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        FillRect(dc, &client, grey);
        DeleteObject(grey);
        HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HPEN red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, black);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, m_frame.left, m_frame.top, m_frame.right, m_frame.bottom);
        // The brush is empty from here on, so that a circle drawn later does not paint over the
        // features already there.
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        const ToolState* s = m_task.state(false);
        if (s)
            for (size_t i = 0; i < s->templates.size(); ++i) {
                SelectObject(dc, static_cast<int>(i) == m_index ? red : black);
                drawTemplate(dc, s->templates[i]);
            }
        // The old objects go back first, because a pen must not be deleted while it is selected
        // into a device context.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(black);
        DeleteObject(red);
    }

    void drawTemplate(HDC dc, const FeatureTemplate& t) const
    {
        std::vector<POINT> points;
        for (size_t i = 0; i + 1 < t.points.size(); i += 2)
            points.push_back(mapped(t.points[i], t.points[i + 1]));
        switch (t.type) {
        case kKindPoint:
            if (!points.empty()) {
                // LineTo leaves out its end point, so ending at +7 after starting at -6 gives the
                // cross arms of equal length.
                const POINT p = points[0];
                MoveToEx(dc, p.x - 6, p.y, nullptr);
                LineTo(dc, p.x + 7, p.y);
                MoveToEx(dc, p.x, p.y - 6, nullptr);
                LineTo(dc, p.x, p.y + 7);
            }
            return;
        case kKindCircle:
        case kKindBestFitCircle:
            // The four points are read as the circle's top, left, bottom and right: the left edge
            // comes from the second, the top edge from the first. With fewer points nothing is
            // drawn.
            if (points.size() >= 4)
                Ellipse(dc, points[1].x, points[0].y, points[3].x, points[2].y);
            return;
        // These kinds measure between other features and get no shape of their own in the layout.
        case kKindDistance:
        case kKindLineAngle:
        case kKindHThickness:
        case kKindVThickness:
        case kKindCThickness:
            return;
        // For this kind parentIds holds not ids but the number of points in each outline, the
        // outlines lying end to end in the point list. Counts of 5, 1 and 4 draw points 0 to 4,
        // pass over point 5 and draw points 6 to 9. A negative count is taken as 0, and one that
        // would run past the end stops the drawing.
        case kKindSpotCount: {
            size_t first = 0;
            for (int count : t.parentIds) {
                const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
                if (first + n > points.size())
                    break;
                if (n >= 2)
                    Polyline(dc, points.data() + first, static_cast<int>(n));
                first += n;
            }
            return;
        }
        default:
            // The vector is a local copy, so repeating the first point closes the outline without
            // changing the stored template.
            if (points.size() >= 2) {
                if (t.type == kKindRect || t.type == kKindPolygon)
                    points.push_back(points.front());
                Polyline(dc, points.data(), static_cast<int>(points.size()));
            }
            return;
        }
    }

    static LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<FeaturePrompt*>(GetWindowLongPtr(window, GWLP_USERDATA));
        if (!self)
            return DefWindowProc(window, message, wParam, lParam);
        switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint {};
            // BeginPaint also marks the area as valid; without it WM_PAINT would keep coming.
            // EndPaint is called even when there was no device context to draw with.
            HDC dc = BeginPaint(window, &paint);
            RECT client {};
            GetClientRect(window, &client);
            if (dc)
                self->paintPreview(dc, client);
            EndPaint(window, &paint);
            return 0;
        }
        default:
            return self->m_previewProc ? CallWindowProc(self->m_previewProc, window, message, wParam, lParam)
                                       : DefWindowProc(window, message, wParam, lParam);
        }
    }

    // The saved place is used only if it is exactly two LONG values and the corner lies within the
    // primary screen's limits. On a screen 1920 wide the left edge may be anywhere from -50 to
    // 1870. Both dialogs share the one key, so each opens where the last one closed.
    void restorePlace()
    {
        LONG corner[2] = {};
        RECT window {};
        GetWindowRect(m_hwnd, &window);
        const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
        if (CkSetting(m_task.MainWindow(), kSection).GetBinary(kPlacementKey, corner, sizeof corner) != sizeof corner
            || corner[0] < -50 || corner[1] < 0 || corner[0] > screenWidth - 50 || corner[1] > screenHeight - 50) {
            // First shown at the top right of the screen, off the images.
            corner[0] = std::max<LONG>(0, screenWidth - (window.right - window.left) - 8);
            corner[1] = 8;
        }
        SetWindowPos(m_hwnd, nullptr, corner[0], corner[1], 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Runs from WM_DESTROY, when the window still has its rectangle. If the rectangle cannot be
    // read, the earlier saved place is kept.
    void savePlace()
    {
        RECT window {};
        if (!GetWindowRect(m_hwnd, &window))
            return;
        const LONG corner[2] = {window.left, window.top};
        CkSetting(m_task.MainWindow(), kSection).SetBinary(kPlacementKey, corner, sizeof corner);
    }

    // Ticking the box sets the option to false, refreshes the options page if there is one, and
    // records VtMeasAttr(MEAS_PROMPTS, 0). The prompt itself stays open.
    void doNotShowClicked()
    {
        ToolState* s = m_task.state(false);
        if (!s)
            return;
        s->options.showPrompts = IsDlgButtonChecked(m_hwnd, kIdDoNotShow) != BST_CHECKED;
        if (OptionsPage* page = OptionsPageOf(m_task))
            page->ShowOptions();
        RecordStatement(m_task, "VtMeasAttr(MEAS_PROMPTS, " + std::to_string(s->options.showPrompts ? 1 : 0) + ")");
    }

    // The option is stored first because fitHeight reads it back from the state.
    void showLayoutClicked()
    {
        if (ToolState* s = m_task.state(false))
            s->options.showLayout = IsDlgButtonChecked(m_hwnd, kIdShowLayout) == BST_CHECKED;
        fitHeight();
        InvalidateRect(GetDlgItem(m_hwnd, kIdPreview), nullptr, TRUE);
    }

    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Messages can arrive before the object is linked to the dialog; those are left to the
        // default handling.
        auto* self = pfx::dialogOwner<FeaturePrompt>(dialog, message, lParam);
        if (!self)
            return FALSE;
        switch (message) {
        case WM_INITDIALOG:
            // CreateDialogIndirectParam has not returned yet at this point, so the handle is set
            // here for restorePlace to use.
            self->m_hwnd = dialog;
            self->restorePlace();
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case kIdDoNotShow:
                if (HIWORD(wParam) == BN_CLICKED)
                    self->doNotShowClicked();
                return TRUE;
            case kIdShowLayout:
                if (HIWORD(wParam) == BN_CLICKED)
                    self->showLayoutClicked();
                return TRUE;
            case kIdSkip:
                // The re-creation may end and close this window.
                AdvanceTemplate(self->m_task);
                return TRUE;
            case IDCANCEL:
                if (self->m_mode == Mode::loading)
                    FinishTemplates(self->m_task, false);
                else
                    ResetTool(self->m_task);
                return TRUE;
            default:
                return FALSE;
            }
        // Answering TRUE keeps the dialog's default handling from turning the message into
        // IDCANCEL, which would end the loading or reset the tool. Closing the creation prompt
        // this way leaves the tool as it is.
        case WM_CLOSE:
            // While features are loaded only the cancel button ends it.
            if (self->m_mode == Mode::creation) {
                if (ToolState* s = self->m_task.state(false))
                    s->promptShown = false;
                self->Close();
            }
            return TRUE;
        case WM_DESTROY:
            // The place is saved before the handle is cleared. Windows also destroys this window
            // together with its owner, without a call to Close, so the handle and the mode are
            // cleared here too and no stale handle is left.
            self->savePlace();
            SetWindowLongPtr(dialog, GWLP_USERDATA, 0);
            if (self->m_hwnd == dialog) {
                self->m_hwnd = nullptr;
                self->m_mode = Mode::none;
            }
            return FALSE;
        default:
            return FALSE;
        }
    }

    MeasurementTask& m_task;
    HWND m_hwnd = nullptr;
    Mode m_mode = Mode::none;
    int m_kind = -1;
    std::string m_name;
    // Counts from 0, in the order of the state's templates.
    int m_index = 0;
    int m_count = 0;
    // In the preview's client coordinates; this and m_scale hold useful values only after
    // computePreview has run.
    RECT m_frame {};
    double m_scale = 1;
    WNDPROC m_previewProc = nullptr;
};

// The deletion stands here because FeaturePrompt is a complete type only in this source, so its
// destructor runs and closes the window.
void FeaturePromptEnd::operator()(FeaturePrompt* prompt) const
{
    delete prompt;
}

// The object is made at the first prompt and kept in the state afterwards. Without a state there
// is nowhere to keep it, and nothing is shown.
void ShowCreationPrompt(MeasurementTask& task, int kind)
{
    ToolState* s = task.state(false);
    if (!s)
        return;
    if (!s->prompt)
        s->prompt.reset(new FeaturePrompt(task));
    s->prompt->ShowCreation(kind);
}

void ShowLoadingPrompt(MeasurementTask& task, int kind, const std::string& name, int index, int count)
{
    ToolState* s = task.state(false);
    if (!s)
        return;
    if (!s->prompt)
        s->prompt.reset(new FeaturePrompt(task));
    s->prompt->ShowLoading(kind, name, index, count);
}

// Only the window goes; the object stays in the state and can make a new window later.
void ClosePrompt(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (s && s->prompt)
        s->prompt->Close();
}

// Null without a state, before the first prompt and after the window has been closed.
HWND PromptWindow(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    return s && s->prompt ? s->prompt->Window() : nullptr;
}

} // namespace vtmsur
