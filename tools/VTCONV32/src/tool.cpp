// The helpers every part of the conversion tool shares.
#include "tool.h"

#include "vtutil/imageprops.h"

#include <cstdio>

namespace conv {

void FinishNewImage(HWND app, CORIMG image)
{
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    const HWND window = reinterpret_cast<HWND>(pfx::Request(app, REQ_ACTIVE_WINDOW, 0));
    if (window) {
        const LONG zoom = static_cast<LONG>(pfx::Request(app, REQ_WINDOW_ZOOM, reinterpret_cast<LPARAM>(window)));
        CorImgSetData(image, &zoom, sizeof zoom, -907);
    }
    const CORIMG shown = static_cast<CORIMG>(pfx::Request(app, REQ_WINDOW_IMAGE, 0));
    if (shown >= 0 && shown != image)
        KsCopyImageProperties(image, shown, TRUE);
}

HINSTANCE Module()
{
    static const HINSTANCE instance = vtsysModuleFromAddress(reinterpret_cast<const void*>(&Module));
    return instance;
}

std::string Text(UINT id)
{
    return vtutil::LoadText(Module(), id);
}

int Message(HWND app, HWND owner, const std::string& text, UINT flags)
{
    const UINT buttons = flags & 0x0F;
    if (!app || pfx::MacroRunning(app)) {
        std::fprintf(stderr, "Conversion: %s\n", text.c_str());
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDCANCEL;
    }
    char caption[REQ_TEXT_BUFFER_SIZE] = "Vistrel Prime";
    pfx::Request(app, REQ_GET_CAPTION, reinterpret_cast<LPARAM>(caption));
    caption[sizeof caption - 1] = '\0';
    return MessageBox(owner ? owner : app, text.c_str(), caption, flags);
}

std::string CaptionOf(HWND window)
{
    char text[REQ_TEXT_BUFFER_SIZE] = {};
    if (window)
        GetWindowText(window, text, sizeof text);
    text[sizeof text - 1] = '\0';
    return text;
}

int SayFailure(const char* command, const char* why, int code)
{
    std::fprintf(stderr, "Conversion: %s: %s (%d)\n", command, why, code);
    return code;
}

} // namespace conv
