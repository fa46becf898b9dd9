// The records of application requests (MSG_APP_REQUEST, codes in
// appmsg.h) whose argument is the address of a record.
//
// The records are caller-owned and live in the caller's process; fields are
// in the order tools fill them.
#ifndef VT_APPREQUEST_H
#define VT_APPREQUEST_H

#include "vtproto/appmsg.h"
#include "vtsys/windows.h"

#include <cstdint>

// The version text of REQ_GET_VERSION (10 bytes with the terminator).
#define APP_VERSION_TEXT "6.1.0.372"

// REQ_SAVE_UNDO and REQ_SAVE_UNDO_EX: the operation's text, the inclusive
// rectangle to keep, the image window (null: the active one).
struct SaveUndoRequest {
    const char* operation;
    RECT area;
    HWND window;
};

// REQ_SAVE_UNDO_KIND: the frames of a change.  `copy` is a copy of the
// frames that the main program takes over, or -1 to let it make one;
// `area` is the rectangle the copy covers (null: the whole frames).
// Answers 1 when a state was kept.
#define FRAME_UNDO_REMOVED 1
#define FRAME_UNDO_CHANGED 2
#define FRAME_UNDO_INSERTED 3
struct FrameUndoRequest {
    HWND window;
    int32_t kind; // FRAME_UNDO_*
    const char* text;
    int32_t copy;
    int32_t firstFrame;
    int32_t frameCount;
    RECT* area;
};

// REQ_IMAGE_ATTR.
struct AttributeRequest {
    int32_t image; // negative: use the area
    void* area;    // CORAREA
    int32_t code;
    int16_t param1; // widened when passed on
    int32_t param2;
    void* data;
};
// Attribute codes that read tagged data instead of calling the control entry.
#define ATTR_IMAGE_TAGGED 1001 // image tag -893
#define ATTR_AREA_TAGGED 1000  // area tag -912
#define ATTR_IMAGE_TAG (-893)
#define ATTR_AREA_TAG (-912)
#define ATTR_BAD_RECORD (-989)

// REQ_READ_SETTING and REQ_WRITE_SETTING.
struct SettingRequest {
    int32_t isText;
    const char* valueName;
    const char* section; // 0: "Vistrel Prime"
    char* text;          // at least 260 bytes for reading
    const char* defaultText;
    int32_t value;
    int32_t defaultValue;
};

// REQ_FORMAT_TITLE.
struct TitleRequest {
    const char* name;
    const char* format; // one %s
    char* output;       // at least 260 bytes
};
#define TITLE_MAX_FORMAT 250

// REQ_ZOOM_MENU.
struct PopupRequest {
    HWND owner;
    UINT_PTR item; // command id, or a menu handle for a submenu
    const char* text;
    int32_t x;
    int32_t y;
};

// REQ_MENU_ITEM_FIELD.
struct MenuItemFieldRequest {
    int16_t selector;
    uint16_t commandId;
    void* output; // text buffer (260 bytes) or a number
};

// REQ_FIND_MENU_COMMAND.
struct FindMenuCommandRequest {
    const char* module;
    uint16_t number; // bit 0x8000: any number
};

// REQ_LOAD_SEQUENCE.
struct SequenceLoadRequest {
    const char* fileName;
    const char* formatName; // empty or 0: from the file
    int32_t firstFrame;
    int32_t frameCount;
    int32_t image; // negative: a new image
};

// REQ_SAVE_SEQUENCE.
struct SequenceSaveRequest {
    int32_t unused1;
    int32_t unused2;
    int32_t firstFrame;
    int32_t frameCount;
    int32_t image;
};

// REQ_BROADCAST.
struct BroadcastRequest {
    int16_t event;
    WPARAM wParam;
    LPARAM lParam;
};

// REQ_BEGIN_PASTE: the bitmap the user places on the active image window
// (null: the clipboard's image) and the procedure told where it went: the
// frame rectangle in image coordinates and 1 when accepted (Enter or a
// right click), an empty rectangle and 0 when abandoned.  The three fields
// between are not read.
typedef void(WINAPI* PastePlacementCallback)(RECT rect, int accepted);
struct BeginPasteRequest {
    HBITMAP bitmap;
    LONG_PTR unused[3];
    PastePlacementCallback callback;
};

// REQ_CALL_PROGRESS.
struct ProgressCallRequest {
    int32_t code;
    uint16_t a;
    uint16_t b;
    int32_t data;
};

// REQ_MACRO_PROMPT.
struct MacroPromptRequest {
    int32_t flags;
    const char* text;
    int32_t timeout;
};
#define PROMPT_SHOW_DIALOG 0x0002
#define PROMPT_TIMEOUT_MASK 0x6000
#define PROMPT_NO_TIMEOUT 0x2000
#define PROMPT_NO_TIMEOUT_IF_TOOL 0x4000

// REQ_OPEN_WINDOW_EX and REQ_OPEN_WINDOW_NAMED.
struct OpenWindowRequest {
    int32_t image;
    const char* title;
    int32_t mode;
};

// REQ_LIST_IMAGES.
#define IMAGE_LIST_CAPACITY 200
struct ImageListRequest {
    int32_t image[IMAGE_LIST_CAPACITY];
    HWND window[IMAGE_LIST_CAPACITY];
    int32_t count;
};

// REQ_LIST_IMAGES_EX.
struct ImageListExRequest {
    int32_t* images;
    HWND* windows;
    int32_t capacity; // replaced by the number stored
};

// REQ_POINTS_TO_WINDOW and REQ_POINTS_TO_IMAGE.
struct PointListRequest {
    HWND window; // 0: the active image window; written back
    POINT* imagePoints;
    POINT* windowPoints;
    int32_t count;
};

// REQ_WINDOW_TEXT.
struct WindowTextRequest {
    HWND window;
    char* name;
    int32_t size;
    int32_t set;
};

#endif
