// The paint commands (VtPal...): the two paint brushes (six values: red,
// green, blue, palette index, grey value, and one the requests set) and the
// palette of the active palette image.
#include "requests/dispatch.h"
#include "requests/handlers.h"
#include "requests/macrocommand.h"

#include "corimg.h"
#include "model/imagewin.h"
#include "model/settings.h"
#include "model/toolevent.h"
#include "vtproto/appmsg.h"

#include <cstdint>

using namespace macrocmd;

namespace {

// The brush argument 0 names: non-zero the foreground one.
int32_t* brushOf(const CommandArgs& a)
{
    auto& settings = programSettings();
    return (a.at(0) != 0 ? settings.foreColor : settings.backColor).values.data();
}

// Tools that show or paint with the brushes follow the change, as they do
// after the set-paint requests.
void tellTools(const RequestContext& ctx, const CommandArgs& a)
{
    BroadcastToolEvent(ctx.active, 1, MSG_APP_REQUEST, a.at(0) != 0 ? REQ_SET_FG_PAINT : REQ_SET_BG_PAINT,
        reinterpret_cast<LPARAM>(brushOf(a)));
}

// VtPalShow: the colour pick tool's.
LRESULT showPicker(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    return CallToolMacroEntry(ctx.mainWindow, 8, static_cast<UINT>(code), lParam, false);
}

// VtPalSetPaletteColor (index, red, green, blue).
LRESULT setPaletteColor(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    const CommandArgs a(lParam);
    const ImageWindowRecord* record = ctx.active ? GetImageWindowRecord(ctx.active) : nullptr;
    const int index = static_cast<int>(a.at(0));
    LONG type = -1;
    if (!record || CorImgControl(record->image, COR_CTL_TYPE, 0, 0, &type) < 0 || type != IMC_PALETTE)
        return 0;
    if (index < 0 || index > 255)
        return kBadArgument;
    unsigned char palette[768] = {};
    if (CorImgControl(record->image, COR_CTL_PALETTE, 0, 0, palette) < 0)
        return 0;
    palette[3 * index] = static_cast<unsigned char>(a.at(1));
    palette[3 * index + 1] = static_cast<unsigned char>(a.at(2));
    palette[3 * index + 2] = static_cast<unsigned char>(a.at(3));
    CorImgControl(record->image, COR_CTL_SET_PALETTE, 0, 0, palette);
    InvalidateRect(ctx.active, nullptr, FALSE);
    return 0;
}

// VtPalSetGrayBrush (which, value).
LRESULT setGrayBrush(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    const CommandArgs a(lParam);
    brushOf(a)[4] = static_cast<int32_t>(a.at(1));
    tellTools(ctx, a);
    return 0;
}

// VtPalSetPaletteBrush (which, index).
LRESULT setPaletteBrush(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    const CommandArgs a(lParam);
    brushOf(a)[3] = static_cast<int32_t>(a.at(1));
    tellTools(ctx, a);
    return 0;
}

// VtPalSetRGBBrush (which, red, green, blue).
LRESULT setRgbBrush(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    const CommandArgs a(lParam);
    int32_t* brush = brushOf(a);
    brush[0] = static_cast<int32_t>(a.at(1));
    brush[1] = static_cast<int32_t>(a.at(2));
    brush[2] = static_cast<int32_t>(a.at(3));
    tellTools(ctx, a);
    return 0;
}

constexpr RequestEntry kPaintCommands[] = {
    {17000, &showPicker},      // VtPalShow
    {17010, &setPaletteColor}, // VtPalSetPaletteColor
    {17020, &setGrayBrush},    // VtPalSetGrayBrush
    {17030, &setPaletteBrush}, // VtPalSetPaletteBrush
    {17040, &setRgbBrush},     // VtPalSetRGBBrush
};

} // namespace

constinit const std::span<const RequestEntry> PaintCommands = kPaintCommands;
