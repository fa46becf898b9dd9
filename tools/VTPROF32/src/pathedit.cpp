// Editing the path on the image window: drags of a line's ends, a band's
// edges and a circle's handles, moves of the whole path, free-form paths
// drawn click by click, and the arrow keys.
//
// A drag works on a copy of the path (the edit rectangle) shown by an
// inverted outline; the path itself changes, is sampled again and recorded
// only when the button is let go.  A free-form path is drawn from its first
// click to the double click that completes it.
#include "prof.h"
#include "profile/pathmarks.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/errors.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>

namespace vtprof {

namespace {

constexpr int kPointsPerLine = 10;
// String 10124: click and drag to draw a line; double-click to finish.
constexpr const char* kDrawPrompt = "ｸﾘｯｸとﾄﾞﾗｯｸﾞで線を描画できます。ﾀﾞﾌﾞﾙｸﾘｯｸで終了します。";

PathShape shapeOf(const ProfileRecord& r)
{
    return {r.geometry, r.thickType, r.freeFormState == FreeFormState::Complete};
}

// The thick type the edit rectangle's limits go by: a circle keeps two
// distinct corners as a line its two distinct ends.
ThickType clampKind(const ProfileRecord& r)
{
    return r.geometry == ProfileGeometry::Line ? r.thickType : ThickType::Normal;
}

RECT toWindow(const ProfileWindow& w, const RECT& r)
{
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    PointListRequest request {w.imageWindow, corners, corners, 2};
    pfx::Request(w.mainWindow, REQ_POINTS_TO_WINDOW, &request);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

POINT toImage(const ProfileWindow& w, POINT p)
{
    POINT image {};
    PointListRequest request {w.imageWindow, &image, &p, 1};
    pfx::Request(w.mainWindow, REQ_POINTS_TO_IMAGE, &request);
    return image;
}

void capture(ProfileWindow& w)
{
    if (!w.imageWindow)
        return;
    SetCapture(w.imageWindow);
    RECT client {};
    GetClientRect(w.imageWindow, &client);
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    ClientToScreen(w.imageWindow, &corners[0]);
    ClientToScreen(w.imageWindow, &corners[1]);
    const RECT screen {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    KsClipCursor(&screen);
}

void release()
{
    ReleaseCapture();
    KsClipCursor(nullptr);
}

void statusText(const ProfileWindow& w, const char* text)
{
    pfx::Request(w.mainWindow, REQ_STATUS_TEXT, reinterpret_cast<LPARAM>(text));
}

void recordLineMove(const ProfileWindow& w)
{
    const RECT& p = w.profile.path;
    char statement[96];
    std::snprintf(statement, sizeof statement, "VtProfLineMove(%d, %d, %d, %d)", static_cast<int>(p.left),
        static_cast<int>(p.top), static_cast<int>(p.right), static_cast<int>(p.bottom));
    pfx::Record(w.mainWindow, statement);
}

void recordFreeForm(const ProfileWindow& w)
{
    for (const std::string& statement : FreeFormStatements(w.profile.freeForm))
        pfx::Record(w.mainWindow, statement);
}

// The path changed: sampled again and shown in the profile window.
void refresh(ProfileTask& task, ProfileWindow& w)
{
    task.recompute(w);
    RefreshProfileView(w);
    UpdateStatsPanel(w);
}

void addVertex(ProfileRecord& r, POINT p)
{
    if (static_cast<int>(r.freeForm.size()) < kMouseVertexCap)
        r.freeForm.push_back(p);
}

void startDrag(ProfileWindow& w, POINT image)
{
    PathEdit& e = w.edit;
    e.last = image;
    e.dragging = true;
    w.overlay.suppressed = true;
    PrepareOverlayDrag(w);
    e.edit = w.profile.path;
    DrawDragOutline(w, e.edit);
}

} // namespace

std::vector<std::string> FreeFormStatements(std::span<const POINT> vertices)
{
    std::vector<std::string> lines;
    for (size_t first = 0; first < vertices.size(); first += kPointsPerLine) {
        std::string pairs;
        for (size_t i = first; i < std::min(vertices.size(), first + kPointsPerLine); ++i)
            pairs += (i == first ? "" : " ") + std::to_string(vertices[i].x) + " " + std::to_string(vertices[i].y);
        lines.push_back(first == 0 ? "VtListPts(Pts(0), \"" + pairs + "\")" : "VtMorePts(\"" + pairs + "\")");
    }
    lines.emplace_back("VtProfSetAttr(LINEGEOMETRY, PROFTYPE_FREEFORM)");
    return lines;
}

WORD HitTestProfilePath(ProfileWindow& w, POINT window, POINT image)
{
    const ProfileRecord& r = w.profile;
    if (r.geometry == ProfileGeometry::FreeForm) {
        if (r.freeFormState != FreeFormState::Complete)
            statusText(w, kDrawPrompt);
        return HitTestPath(shapeOf(r), r.path, image);
    }
    return HitTestPath(shapeOf(r), toWindow(w, r.path), window);
}

int MouseDown(ProfileTask&, ProfileWindow& w, POINT window, POINT image)
{
    ProfileRecord& r = w.profile;
    PathEdit& e = w.edit;
    capture(w);
    if (r.geometry != ProfileGeometry::FreeForm) {
        e.hit = HitTestProfilePath(w, window, image);
        if (e.hit == kHitNone) {
            release();
            return 0;
        }
        startDrag(w, image);
    } else {
        switch (r.freeFormState) {
        case FreeFormState::Empty:
            r.freeForm.clear();
            r.freeForm.reserve(static_cast<size_t>(kMaxVertices));
            r.freeForm.push_back(image);
            r.freeFormState = FreeFormState::Drawing;
            e.buttonDown = true;
            e.dragging = true;
            break;
        case FreeFormState::Drawing:
            e.buttonDown = true;
            e.dragging = true;
            DrawFreeFormSegment(w, e.previous, image, false);
            addVertex(r, image);
            break;
        case FreeFormState::Complete:
            e.hit = HitTestProfilePath(w, window, image);
            if (e.hit == kHitNone) {
                release();
                return 0;
            }
            e.buttonDown = true;
            e.dragging = true;
            w.overlay.suppressed = true;
            if (w.imageWindow)
                InvalidateRect(w.imageWindow, nullptr, FALSE);
            PrepareOverlayDrag(w);
            e.edit = r.path;
            DrawDragOutline(w, e.edit);
            break;
        }
        e.last = image;
        e.previous = image;
        e.rubberEnd = image;
        e.rubberBand = true;
    }
    if (!(r.geometry == ProfileGeometry::FreeForm && r.freeFormState == FreeFormState::Drawing))
        RaiseProfileWindow(w);
    return 1;
}

int MouseMove(ProfileTask&, ProfileWindow& w, POINT window, POINT image, bool shift)
{
    ProfileRecord& r = w.profile;
    PathEdit& e = w.edit;
    // A free-form path left unfinished by a switch to another geometry
    // leaves no drag behind.
    if (e.dragging && r.geometry != ProfileGeometry::FreeForm && e.hit == kHitNone)
        e.dragging = e.buttonDown = false;
    if (!e.dragging) {
        e.hit = HitTestProfilePath(w, window, image);
        return 0;
    }
    if (r.geometry != ProfileGeometry::FreeForm) {
        DrawDragOutline(w, e.edit);
        ApplyDrag(e.edit, shapeOf(r), e.hit, image.x - e.last.x, image.y - e.last.y, shift);
        ClampEditRect(e.edit, r.imageWidth, r.imageHeight, clampKind(r));
        DrawDragOutline(w, e.edit);
        e.last = image;
        return 1;
    }
    if (r.freeFormState == FreeFormState::Complete) {
        if (!e.buttonDown)
            return 1;
        DrawDragOutline(w, e.edit);
        const POINT move
            = LimitPolylineMove(r.freeForm, r.imageWidth, r.imageHeight, image.x - e.last.x, image.y - e.last.y);
        for (POINT& v : r.freeForm) {
            v.x += move.x;
            v.y += move.y;
        }
        DrawDragOutline(w, e.edit);
        e.last = image;
        return 1;
    }
    if (r.freeForm.empty())
        return 1;
    if (e.buttonDown) {
        if (e.rubberBand)
            DrawFreeFormSegment(w, r.freeForm.back(), e.rubberEnd, true);
        e.rubberBand = false;
        DrawFreeFormSegment(w, e.previous, image, false);
        addVertex(r, image);
        e.previous = image;
        return 1;
    }
    // The button up between clicks: a rubber band from the last vertex.
    if (e.rubberBand)
        DrawFreeFormSegment(w, r.freeForm.back(), e.rubberEnd, true);
    DrawFreeFormSegment(w, r.freeForm.back(), image, true);
    e.rubberEnd = image;
    e.rubberBand = true;
    return 1;
}

int MouseUp(ProfileTask& task, ProfileWindow& w)
{
    ProfileRecord& r = w.profile;
    PathEdit& e = w.edit;
    if (!e.dragging && !e.buttonDown)
        return 0;
    e.buttonDown = false;
    if (r.geometry != ProfileGeometry::FreeForm) {
        e.dragging = false;
        if (e.hit == kHitNone)
            return 0;
        DrawDragOutline(w, e.edit);
        release();
        if (r.geometry == ProfileGeometry::Circle) {
            if (e.edit.right < e.edit.left)
                std::swap(e.edit.left, e.edit.right);
            if (e.edit.bottom < e.edit.top)
                std::swap(e.edit.top, e.edit.bottom);
        }
        // A refused path keeps the one before; the statement repeats
        // whichever path the profile has now.
        RECT path = e.edit;
        if (const ProfileFault f = SetProfilePath(r, path, &task.remembered); f != ProfileFault::None)
            std::fprintf(stderr, "Vistrel Prime: line profile: the path is refused: %s\n", ProfileFaultText(f));
        w.overlay.suppressed = false;
        DrawProfileOverlay(w);
        refresh(task, w);
        recordLineMove(w);
        return 1;
    }
    w.overlay.suppressed = false;
    release();
    if (r.freeFormState == FreeFormState::Complete) {
        e.dragging = false;
        RECT path = r.path;
        SetProfilePath(r, path, &task.remembered);
        refresh(task, w);
        if (w.imageWindow)
            InvalidateRect(w.imageWindow, nullptr, FALSE);
    }
    return 1;
}

int DoubleClick(ProfileTask& task, ProfileWindow& w)
{
    ProfileRecord& r = w.profile;
    PathEdit& e = w.edit;
    if (r.geometry != ProfileGeometry::FreeForm)
        return 0;
    if (r.freeFormState != FreeFormState::Drawing)
        return 1;
    e.dragging = false;
    e.rubberBand = false;
    // A path the sampler refuses (a single vertex: the double click came
    // on the first click) is no path: drawing starts again, nothing is
    // recorded and the previous samples are not shown as this path's.
    RECT path = r.path;
    r.freeFormState = FreeFormState::Complete;
    if (const ProfileFault f = SetProfilePath(r, path, &task.remembered); f != ProfileFault::None) {
        std::fprintf(stderr, "Vistrel Prime: line profile: the free-form path is refused: %s\n", ProfileFaultText(f));
        r.freeForm.clear();
        r.freeFormState = FreeFormState::Empty;
        if (w.imageWindow)
            InvalidateRect(w.imageWindow, nullptr, FALSE);
        return 1;
    }
    if (!HasProfileGraph(w))
        CreateProfileGraph(w);
    refresh(task, w);
    EnableDeleteFreeForm(w, true);
    if (w.imageWindow)
        InvalidateRect(w.imageWindow, nullptr, FALSE);
    statusText(w, "");
    recordFreeForm(w);
    return 1;
}

int PathCursor(WORD hit, int thickType, bool dragging, int geometry)
{
    if (hit == kHitNone)
        return 0;
    if (dragging)
        return 1;
    // The tool has no cursor of its own for a line's ends: the system's
    // move cursor stands for it.
    LPCSTR cursor = MAKEINTRESOURCE(GetSizeIconId());
    if (hit != kHitWhole) {
        if (geometry == static_cast<int>(ProfileGeometry::Circle)) {
            cursor = hit == 1 || hit == 4 ? IDC_SIZENWSE
                : hit == 2 || hit == 3    ? IDC_SIZENESW
                : hit == 5 || hit == 6    ? IDC_SIZEWE
                                          : IDC_SIZENS;
        } else if (thickType != static_cast<int>(ThickType::Normal)) {
            cursor = hit == 1 || hit == 4 ? IDC_SIZEWE : IDC_SIZENS;
        }
    }
    SetCursor(LoadCursor(nullptr, cursor));
    return 1;
}

int PathSetCursor(ProfileWindow& w)
{
    return PathCursor(
        w.edit.hit, static_cast<int>(w.profile.thickType), w.edit.dragging, static_cast<int>(w.profile.geometry));
}

int PathMouseMessage(ProfileTask& task, ProfileWindow& w, UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT window {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    const POINT image = toImage(w, window);
    switch (message) {
    case WM_MOUSEMOVE:
        return MouseMove(task, w, window, image, (wParam & MK_SHIFT) != 0);
    case WM_LBUTTONDOWN:
        return MouseDown(task, w, window, image);
    case WM_LBUTTONUP:
        return MouseUp(task, w);
    case WM_LBUTTONDBLCLK:
        return DoubleClick(task, w);
    default:
        return 0;
    }
}

void MovePathByKey(ProfileTask& task, ProfileWindow& w, int dx, int dy)
{
    ProfileRecord& r = w.profile;
    w.overlay.suppressed = true;
    InvalidateCurrentPath(w);
    RECT path {r.path.left + dx, r.path.top + dy, r.path.right + dx, r.path.bottom + dy};
    w.overlay.suppressed = false;
    ClampKeyMove(path, r.imageWidth, r.imageHeight);
    const POINT moved {path.left - r.path.left, path.top - r.path.top};
    // A free-form path moves with its rectangle, so that what is drawn,
    // sampled and hit stays one path.
    if (r.geometry == ProfileGeometry::FreeForm && (moved.x || moved.y)) {
        std::vector<POINT> vertices = r.freeForm;
        for (POINT& v : vertices) {
            v.x += moved.x;
            v.y += moved.y;
        }
        if (r.freeFormState != FreeFormState::Complete
            || SetFreeFormVertices(r, vertices.data(), static_cast<int>(vertices.size())) != ProfileFault::None) {
            DrawProfileOverlay(w);
            return;
        }
    }
    SetProfilePath(r, path, &task.remembered);
    DrawProfileOverlay(w);
}

void FinishKeyMove(ProfileTask& task, ProfileWindow& w)
{
    refresh(task, w);
    // A free-form path is given back by its vertices: a line move of its
    // rectangle would not move them.
    if (w.profile.geometry == ProfileGeometry::FreeForm) {
        if (w.profile.freeFormState == FreeFormState::Complete)
            recordFreeForm(w);
        return;
    }
    recordLineMove(w);
}

} // namespace vtprof
