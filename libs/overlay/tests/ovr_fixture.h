// Test helpers: a view window whose WM_NOTIFY handler records the overlay's
// notifications, a point conversion at a chosen zoom, and a memory canvas.
#ifndef KSOVR50_TESTS_OVR_FIXTURE_H
#define KSOVR50_TESTS_OVR_FIXTURE_H

#include "ksovr50.h"

#include "corimg.h"
#include "vttest/canvas.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace ovrtest {

// An object attached to an image as a tool attaches it: a pointer kept as
// the image's process-local data under the tag; attachedObject reads it back
// (null when there is none).
inline void attachObject(CORIMG image, CObject* object, LONG tag)
{
    void* p = object;
    ASSERT_EQ(CorImgSetLocalData(image, &p, sizeof p, tag, -1), 0);
}

inline CObject* attachedObject(CORIMG image, LONG tag)
{
    LONG size = 0;
    if (CorImgGetDataSize(image, tag, &size) != 0 || size != static_cast<LONG>(sizeof(void*)))
        return nullptr;
    void* p = nullptr;
    CorImgGetData(image, tag, &p);
    return static_cast<CObject*>(p);
}

struct Note {
    UINT code;
    CkGraphObj* obj;
    int value;
    DWORD userData;
    UINT_PTR toolbarId;
};

inline std::vector<Note>& notes()
{
    static std::vector<Note> all;
    return all;
}

inline LRESULT CALLBACK viewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NOTIFY) {
        const auto* n = reinterpret_cast<const OverlayNotify*>(lParam);
        notes().push_back({n->hdr.code, n->pObj, n->nValue, n->dwUserData, n->hdr.idFrom});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Image to window: multiply by zoom / 100 (integer), only for interactive flags.
inline int& viewZoom()
{
    static int zoom = 100;
    return zoom;
}

inline void convertAtZoom(HWND, POINT* points, int count, BOOL toWindow, UINT flags)
{
    if ((flags & ~0x3000u) != 1)
        return;
    for (int i = 0; i < count; ++i) {
        if (toWindow) {
            points[i].x = points[i].x * viewZoom() / 100;
            points[i].y = points[i].y * viewZoom() / 100;
        } else {
            points[i].x = points[i].x * 100 / viewZoom();
            points[i].y = points[i].y * 100 / viewZoom();
        }
    }
}

// The codes recorded, in order.
inline std::vector<UINT> codes()
{
    std::vector<UINT> out;
    for (const Note& n : notes())
        out.push_back(n.code);
    return out;
}

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = viewProc;
        wc.lpszClassName = "OverlayTestView";
        RegisterClass(&wc);
        m_view = CreateWindowEx(0, "OverlayTestView", "View", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(m_view, nullptr);
        viewZoom() = 100;
        m_overlay = new CkGraphOverlay("OVR=1", nullptr);
        m_overlay->OnInitialUpdate(m_view, &convertAtZoom);
        notes().clear();
    }
    void TearDown() override
    {
        delete m_overlay;
        DestroyWindow(m_view);
    }

    template<typename T> T* add(CPoint pos, CSize size = CSize(0, 0))
    {
        auto* obj = static_cast<T*>(m_overlay->CreateObj(RUNTIME_CLASS(T), 0, FALSE));
        m_overlay->AddObj(obj);
        obj->MoveObjTo(pos, FALSE, FALSE);
        if constexpr (std::is_base_of_v<CkGraphObjRectBase, T>)
            obj->MoveHandleTo(obj->GetDefaultDragHandle(), pos + size, FALSE, FALSE);
        notes().clear();
        return obj;
    }

    HWND m_view = nullptr;
    CkGraphOverlay* m_overlay = nullptr;
};

using Canvas = vttest::Canvas;

} // namespace ovrtest

#endif
