// The local zoom's report object as the report interface asks its handler:
// availability of the two items, the text item, the picture item (a cross
// over the window's client size), and nothing without an active image.
// The tool's sources leave the program's requests, the recording and the
// entries to the tool kit.
#include "kit_use.h"
#include "loczoom_fixture.h"

#include "vtrpt32.h"

#include <cstring>

namespace loczoomtest {
namespace {

using Handler = HGLOBAL (*)(const RptObjRequest*, HWND);

class LocZoomReport : public LocZoomInProgram {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start()); }
    void TearDown() override { finish(); }
    HGLOBAL ask(LONG request, DWORD format, const char* item) const
    {
        auto handler = tool<Handler>("RptObjHandler");
        EXPECT_NE(handler, nullptr);
        const RptObjRequest r {request, format, item, item};
        return handler ? handler(&r, frame) : nullptr;
    }
    static std::string textOf(HGLOBAL block)
    {
        if (!block)
            return "<none>";
        const auto* p = static_cast<const char*>(GlobalLock(block));
        std::string text = p ? p : "";
        GlobalUnlock(block);
        GlobalFree(block);
        return text;
    }
};

int flat(int, int)
{
    return 90;
}

TEST_F(LocZoomReport, ItemsAreServedWhileAnImageIsActive)
{
    EXPECT_EQ(ask(RPTREQ_AVAILABLE, RPT_FORMAT_AVAILABILITY, "Text Object"), nullptr); // no image
    EXPECT_EQ(ask(RPTREQ_TABLE, CF_TEXT, "Text Object"), nullptr);
    ASSERT_NE(openImage(16, 16, flat), nullptr);
    const struct {
        const char* item;
        uintptr_t available;
    } items[] = {{"Text Object", 1}, {"Metafile Object", 1}, {"Histogram", 0}, {"", 0}};
    for (const auto& c : items)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ask(RPTREQ_AVAILABLE, RPT_FORMAT_AVAILABILITY, c.item)), c.available)
            << c.item;
    // Text asked of any item: the item's name; the table item's data.
    EXPECT_EQ(textOf(ask(RPTREQ_TABLE, CF_TEXT, "Text Object")), "Text Object");
    EXPECT_EQ(textOf(ask(RPTREQ_PICTURE, CF_TEXT, "Metafile Object")), "Metafile Object");
    EXPECT_EQ(textOf(ask(RPTREQ_TABLE, CF_METAFILEPICT, "Text Object")), "Text Object");
    EXPECT_EQ(ask(RPTREQ_TABLE, CF_METAFILEPICT, "Histogram"), nullptr);
}

TEST_F(LocZoomReport, PictureIsACrossOverTheWindowsClientSize)
{
    ASSERT_NE(openImage(16, 16, flat), nullptr);
    // Without the window there is no size to draw.
    EXPECT_EQ(ask(RPTREQ_PICTURE, CF_METAFILEPICT, "Metafile Object"), nullptr);
    ASSERT_EQ(VtLocZoomShow(1), 0);
    HGLOBAL block = ask(RPTREQ_PICTURE, CF_METAFILEPICT, "Metafile Object");
    ASSERT_NE(block, nullptr);
    auto* pict = static_cast<METAFILEPICT*>(GlobalLock(block));
    ASSERT_NE(pict, nullptr);
    EXPECT_EQ(pict->mm, MM_ANISOTROPIC);
    RECT client {};
    GetClientRect(zoomWindow(), &client);
    HDC dc = GetDC(zoomWindow());
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(zoomWindow(), dc);
    // HIMETRIC: hundredths of a millimetre, 2540 to the inch.
    EXPECT_EQ(pict->xExt, client.right * 2540 / dpiX);
    EXPECT_EQ(pict->yExt, client.bottom * 2540 / dpiY);
    // Played into a white bitmap of the client size: black on the middle
    // column and row, white elsewhere.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bitmap);
    FillRect(mem, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PlayMetaFile(mem, pict->hMF);
    EXPECT_EQ(GetPixel(mem, client.right / 2, client.bottom / 4), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, client.right / 4, client.bottom / 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, client.right / 4, client.bottom / 4), RGB(255, 255, 255));
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    DeleteMetaFile(pict->hMF);
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST(LocZoomSources, LeaveTheProgramsRequestsAndTheEntriesToTheKit)
{
    for (const kit_use::Place& p : kit_use::handWritten(VTLOCZOOM32_SOURCE_DIR))
        ADD_FAILURE() << p.file << ":" << p.line << ": " << p.what;
}

} // namespace
} // namespace loczoomtest
