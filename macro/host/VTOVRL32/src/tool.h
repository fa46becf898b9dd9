// The overlay library's tool object: what its three services (dialogs,
// drawings, plots) keep while the library is loaded, and the library's
// entries (entry.cpp).
#ifndef VTOVRL32_TOOL_H
#define VTOVRL32_TOOL_H

#include "dialog.h"
#include "draw.h"
#include "plot.h"
#include "state.h"

#include "kspfx/tool.h"

#include <memory>
#include <string>
#include <vector>

namespace vtovrl {

// The dialogs built by macros and what runs their subs.
struct DialogRegistry {
    std::vector<std::unique_ptr<MacroDialog>> dialogs; // newest first
    int16_t counter = 0;
    SubRunner runner;
    ModalResponder responder;
    bool mainProgramWait = false;
};

// The plot windows, and the file dialog's last choice.
struct PlotList {
    std::vector<std::unique_ptr<MacroPlot>> plots; // newest last
    int16_t lastId = 0;
    std::string folder; // the last folder chosen for data files
    std::string name = "graph";
};

class OverlayTool : public pfx::Tool {
public:
    ~OverlayTool() override;

    OverlayState state;
    DrawState draw;
    DialogRegistry dialogs;
    PlotList plots;
    // The line shown while points are picked.
    MacroDrawing band;
    POINT bandPoints[2] = {};

    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;
    int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;
};

OverlayTool& overlayTool();

} // namespace vtovrl

#endif
