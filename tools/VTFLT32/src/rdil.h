// Restricted dilation's own records: the dialog's settings, the tool state
// of a main window and the requests it sends.
#ifndef VTFLT32_RDIL_H
#define VTFLT32_RDIL_H

#include "flt.h"

#include <cstdint>

namespace flt {

// The dialog's record (exists while the dialog is open).
struct RstrDilateSettings {
    HWND dialog;         // null while none
    HWND image;          // the image window to dilate
    HWND mask;           // the mask's image window
    uint16_t threshold;  // 1 to 100 percent, default 50
    uint16_t iterations; // 1 to 65535, default 1
    uint16_t type;       // 0 eight-connected, 2 four-connected
};

// One a main window (a configuration block "RDILENVPTRLO"), zero-filled.
struct RstrDilateToolState {
    HWND app;
    int clientSlot; // -1 until registered
    ProgressCallback progress;
    RstrDilateSettings* record;
};

// What one application did.
struct RDilOutcome {
    int result = 0;    // 0, or the failure's code
    int requested = 0; // frames of the image's working range (1 for one pass)
    int processed = 0; // frames dilated
    bool recorded = false;
};

RstrDilateToolState* FindRDilState(HWND app);
RstrDilateToolState* GetOrCreateRDilState(HWND app);
// Destroys the dialog, unregisters the client and frees the state.
void ReleaseRDilState(HWND app);
// Dilates the record's image inside its mask; with a dialog, failures are
// shown in message boxes.  Returns 0 or the failure's code.
int ApplyRstrDilate(const RstrDilateSettings& record, RstrDilateToolState& state, HWND dialog, RDilOutcome* outcome);
void CloseRstrDilateDialog(RstrDilateToolState& state);

} // namespace flt

#endif // VTFLT32_RDIL_H
