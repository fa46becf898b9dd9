// The contrast tool's library object and the per-main-window tool state:
// the image the tool follows, the display channel and curve kind being
// edited, the copies of the image's display table and palette, and the
// contrast dialog while it is open.
#ifndef VTLUT32_TOOL_H
#define VTLUT32_TOOL_H

#include "apply.h"
#include "corimg.h"
#include "kspfx/tool.h"

#include <vtsys/winuser.h>

#include <array>
#include <map>
#include <memory>

namespace vtlut {

// Control kinds of a display record (the values of the macro constants).
enum ControlKind : int {
    kBrightness = 0,
    kContrast = 1,
    kGamma = 2,
    kHighShadow = 3,
    kFourTones = 4,
    kEightTones = 5,
    kFreeForm = 6,
    kAllKinds = 7,
};

// Attributes of VtLutSetAttr beside the control kinds.
enum Attribute : int {
    kAttrGrid = 113,
    kAttrCurve = 116,
    kAttrChannel = 118,
};

// The channel argument meaning every channel of the image.
inline constexpr int kEveryChannel = 4;

// Parts of the tool object's state, each of a type its source file defines.
struct AreaOutputOptions;
struct PcAreaWindowState;
struct PcDialogParts;
struct StretchDialogState;

// The tool state of one main window: made at its first use, gone at the
// application's exit.
struct ContrastToolState {
    HWND mainWindow = nullptr;
    // The open contrast dialog, null while it is closed.
    HWND dialog = nullptr;
    int clientSlot = -1;
    // The image the tool is bound to, -1 when none.
    CORIMG activeImage = -1;
    int imageType = 0;
    // The image core's display record of the current channel, null until
    // fetched.
    COR_DISPLAY_RECORD* record = nullptr;
    // Copies of the image's display table (red, green, blue planes) and of
    // its palette.
    std::array<BYTE, 768> displayTable {};
    std::array<BYTE, 768> palette {};
    WORD channel = 0;
    SHORT curveKind = kHighShadow;
    WORD grid = 0;
    // 1 or 4 while bound, 0 while unbound.
    WORD channelCount = 0;
    // The curve point being edited, -1 when none; for the free form the
    // column last drawn.
    SHORT selectedPoint = -1;
    POINT cursor {0, 0};
    // Held while a curve point is dragged.
    HDC dragContext = nullptr;
    HGDIOBJ savedPen = nullptr;
    // 1 when the dialog shows its full width.
    int fullSize = 0;
    // Set when a redraw did not come from this tool (the value controls
    // then follow the record).
    bool externalRefresh = true;
};

// A part of the tool's state whose type one source file keeps to itself:
// made at its first use, gone with the tool.
template<class T> class StatePart {
public:
    T& get()
    {
        if (!m_part)
            m_part = Owned(new T, [](T* part) { delete part; });
        return *m_part;
    }

private:
    using Owned = std::unique_ptr<T, void (*)(T*)>;
    Owned m_part {nullptr, nullptr};
};

class LutTool : public pfx::Tool {
public:
    ~LutTool() override;

    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;
    LONG unknownCommand(const MacroCall& call) override;
    int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // The tool state of `mainWindow`, made (bound to the active image, its
    // client procedure registered) when there is none and `create`.
    ContrastToolState* state(HWND mainWindow, bool create = true);
    // The state forgotten: its dialog closed, its client unregistered.
    void dropState(HWND mainWindow);

    // The gamma step count of the image core, read as the library loads.
    int gammaSteps() const { return m_gammaSteps; }

    // For the tests: what applying the display table meets (a frame it
    // cannot open, the progress callback in place of the program's).
    ApplyTestHook& applyHook() { return m_applyHook; }

    // The state whose curve point is being dragged, null when none (the
    // mouse is captured: one at a time).
    ContrastToolState* dragging = nullptr;
    // What the area table's output writes (pcarea.cpp).
    StatePart<AreaOutputOptions> areaOptions;
    // The area window's view options and the open window (pcareawin.cpp).
    StatePart<PcAreaWindowState> areaWindow;
    // The binarize and stretch settings and the open dialog (stretchdlg.cpp).
    StatePart<StretchDialogState> stretchDialog;
    // The pseudo-colour dialog, its division and colour-spread editors and
    // what they keep while the library is loaded (pcdlg.cpp).
    StatePart<PcDialogParts> pcDialog;

private:
    std::map<HWND, std::unique_ptr<ContrastToolState>> m_states;
    int m_gammaSteps = CorImgGammaSteps();
    ApplyTestHook m_applyHook;
};

LutTool& tool();

// ---- The display channels (channels.cpp) ----

// Binds the state to the active image of its main window.
void BindToActiveImage(ContrastToolState& state);
// The display record of `channel` of the state's image (null when the core
// has none).
COR_DISPLAY_RECORD* FetchRecord(const ContrastToolState& state, int channel);
// The current channel's record, fetched when the state holds none.
COR_DISPLAY_RECORD* CurrentRecord(ContrastToolState& state);
// Resets `kind` (7: every kind) of `channel` (4: every channel) of the
// active image; with `record` the statement is recorded.
void ResetLut(HWND mainWindow, int channel, int kind, bool record);
// The identity value of one kind written into a record.
void ResetLutKind(COR_DISPLAY_RECORD& record, int kind, int gammaSteps);
// Rebuilds the active image's display and has its window redrawn.
void RefreshLutDisplay(HWND mainWindow);
// The name of a control kind's macro constant ("LUT_ALL" outside 0-6).
const char* KindName(int kind);

} // namespace vtlut

#endif // VTLUT32_TOOL_H
