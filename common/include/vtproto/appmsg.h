/*
 * Messages of the main window and the application request codes that tools
 * and the shared libraries send to it.
 *
 * An application request is MSG_APP_REQUEST sent to the main window with the
 * request code in wParam and one argument in lParam (a value, a handle or
 * the address of a caller-owned record); the message result is the
 * request's result.  Unknown codes return 0.
 */
#ifndef VT_APPMSG_H
#define VT_APPMSG_H

#include "vtsys/wintypes.h"

/* Messages of the main window. */
#define MSG_OPEN_FILE_ATOM 0x040D   /* open the file named by the atom in wParam */
#define MSG_OPEN_SCRIPT_ATOM 0x040E /* run a macro named by two atoms */
#define MSG_APP_REQUEST 0x1400      /* application request: wParam request code, lParam argument */
#define MSG_MACRO_RECORD 0x1500     /* record a macro statement */
#define MSG_MACRO_COMMAND 0x1501    /* run a macro command of the main program */
#define MSG_MACRO_MESSAGE 0x1506    /* show a text in the macro message window */
#define MSG_KEY_FORWARD 0x1507      /* a key typed in a tool window, handled as WM_KEYDOWN */
#define MSG_NEXT_UNIQUE_ID 0x1508   /* next unique id */
#define MSG_RUN_ON_UI_THREAD 0x1509 /* run a call on the user-interface thread */
#define MSG_MACRO_REQUEST 0x1510    /* a macro request */
#define MSG_MACRO_RUNNING 0x1511    /* whether a macro runs */
#define MSG_TOOL_NOTIFY 20000       /* broadcast to the tools with flag 1 */

/* Command id of WM_COMMAND that carries a statement in the "KS_GALLERY"
   block (lParam: byte count). */
#define CMD_MACRO_RECORD_LINE 0x1500

/* Kinds of recorded statements (wParam of MSG_MACRO_RECORD). */
#define MACRO_KIND_RESULT 0  /* recorded with "ret = " in front */
#define MACRO_KIND_PLAIN 1   /* a plain line */
#define MACRO_KIND_CONFIRM 2 /* "ret = " in front, recorded after the user confirms */

/* Buffer sizes of requests that fill text. */
#define REQ_REGISTRY_KEY_SIZE 64 /* REQ_GET_REGISTRY_KEY: at most 63 characters */
#define REQ_TEXT_BUFFER_SIZE 260

/* Application request codes (wParam of MSG_APP_REQUEST). */
#define REQ_GET_PROFILE_PATH 1
#define REQ_NOP 2
#define REQ_SAVE_UNDO 3
#define REQ_DISCARD_UNDO 4
#define REQ_REGISTER_CLIENT 6
#define REQ_UNREGISTER_CLIENT 7
#define REQ_ACTIVE_IMAGE 8
#define REQ_ACTIVE_WINDOW 9
#define REQ_REDRAW_WINDOW 10
#define REQ_REFRESH_WINDOW 11
#define REQ_SET_CLASS_LONG 13
#define REQ_SCREEN_TO_IMAGE 14
#define REQ_ACTIVE_IMAGE_RECT 15
#define REQ_SAVE_UNDO_EX 16
#define REQ_LIST_IMAGES 17
#define REQ_OPEN_IMAGE_WINDOW 19
#define REQ_WINDOW_TO_IMAGE_RECT 20
#define REQ_IMAGE_TO_WINDOW_RECT 21
#define REQ_WINDOW_ZOOM 22
#define REQ_STATUS_TEXT 23
#define REQ_UNDO_SLOT_STATE 24
#define REQ_STATUS_PANE3_TEXT 25
#define REQ_STATUS_PANE4_TEXT 26
#define REQ_WINDOW_OFFSETS 27
#define REQ_SET_FG_PAINT 28
#define REQ_SET_BG_PAINT 29
#define REQ_GET_FG_PAINT 30
#define REQ_GET_BG_PAINT 31
#define REQ_IMPORT_FILE 33
#define REQ_LOAD_FILE 34
#define REQ_LOAD_FILE_QUIET 36
#define REQ_OPEN_WINDOW_EX 38
#define REQ_VISIBLE_RECT 40
#define REQ_SELECT_FILES 41
#define REQ_COPY_IMAGE 42
#define REQ_GET_MODULE_FOLDER 43
#define REQ_SAVE_IMAGE 45
#define REQ_NOTIFY_2012 46
#define REQ_SET_FRAME_MODE 48
#define REQ_WINDOW_RECT 56
#define REQ_WINDOW_IMAGE 57
#define REQ_POINTS_TO_WINDOW 58
#define REQ_POINTS_TO_IMAGE 59
#define REQ_WINDOW_DOC_ID 60
#define REQ_DOC_ID_BY_TITLE 61
#define REQ_WINDOW_BY_DOC_ID 62
#define REQ_SET_FRONT_WINDOW 63
#define REQ_FIND_MENU_COMMAND 65
#define REQ_SET_AOI 66
#define REQ_GET_AOI 71
#define REQ_MARK_WINDOW 72
#define REQ_SET_AOI_QUIET 73
#define REQ_AOI_TOOL 74
#define REQ_SET_PRINT_SETTINGS 75
#define REQ_GET_PRINT_SETTINGS 76
#define REQ_TEMPLATE_RUNNING 77
#define REQ_MACRO_RUNNING 78
#define REQ_RECORDING 79
#define REQ_SET_RECORDING 80
#define REQ_SET_AOI_SHAPE 81
#define REQ_GET_AOI_SHAPE 82
#define REQ_OPEN_SCRIPT 83
#define REQ_GET_CAPTION 85
#define REQ_GET_PROGRESS_CALLBACK 86
#define REQ_RELAY_EVENT_2013 87
#define REQ_SET_ACTIVE_SLOT 88
#define REQ_MACRO_FILE 89
#define REQ_MACRO_COUNT 90
#define REQ_MACRO_NAME 91
#define REQ_VIEW_GEOMETRY 92
#define REQ_IMAGE_ATTR 93
#define REQ_RELAY_EVENT_2017 94
#define REQ_SPATIAL_CAL 95
#define REQ_CLOSE_CAPTURE 97
#define REQ_OPEN_WINDOW_NAMED 98
#define REQ_DOC_IMAGE 99
#define REQ_AUDIT_ON 100
#define REQ_RECORD_TARGET 101
#define REQ_INTERFACE_VERSION 102
#define REQ_REPAINT_ENABLED 103
#define REQ_FRAME_OF_VIEW 110
#define REQ_GET_REGISTRY_KEY 118
#define REQ_REFRESH_TOOLBARS 130
#define REQ_BROADCAST 146
#define REQ_BEGIN_PASTE 147
#define REQ_CANCEL_PASTE 148
#define REQ_CALL_PROGRESS 167
#define REQ_LOAD_TOOL 168
#define REQ_GET_SHARED_BLOCK 169
#define REQ_GET_TOOL_FLAG 170
#define REQ_SET_TOOL_FLAG 171
#define REQ_GET_TILE_OPTIONS 172
#define REQ_SET_TILE_OPTIONS 173
#define REQ_ARRANGE 174
#define REQ_WINDOW_ORIGIN 175
#define REQ_GET_VERSION 176
#define REQ_GET_PROGRAM_PATH 179
#define REQ_GET_DATA_PATH 180
#define REQ_GET_MENU_OPTIONS 181
#define REQ_GET_UNTITLED_PREFIX 182
#define REQ_PASTE_PARAMS 183
#define REQ_GET_FRAME_FLAG 184
#define REQ_READ_SETTING 185
#define REQ_WRITE_SETTING 186
#define REQ_FORMAT_TITLE 187
#define REQ_IMAGE_DB_PRESENT 188
#define REQ_MACRO_PROMPT 189
#define REQ_GET_SYNC_VIEW 190
#define REQ_SET_SYNC_VIEW 191
#define REQ_GET_DARK_MODE 192
#define REQ_SET_DARK_MODE 193
#define REQ_UNDO_ENABLED 194
#define REQ_REFRESH_INFO 195
#define REQ_NEXT_COUNTER 196
#define REQ_FRAME_CHANGED 200
#define REQ_LOAD_SEQUENCE 201
#define REQ_SAVE_SEQUENCE 202
#define REQ_CLEAR_UNDO 203
#define REQ_UPDATE_STATUS 204
#define REQ_SET_BUSY_CODE 205
#define REQ_ADD_RECENT_FILE 206
#define REQ_SET_NO_RECENT 207
#define REQ_LIST_IMAGES_EX 208
#define REQ_GET_PORT_DRIVER 209
#define REQ_REPAINT_ALL 210
#define REQ_REFRESH_ALL 211
#define REQ_CLEAR_ATTR 212
#define REQ_ZOOM_MENU 1002
#define REQ_ZOOM_COMMAND 1003
#define REQ_ASSOCIATE_FILE 1004
#define REQ_IMAGE_EXCHANGE 1005
#define REQ_IMAGE_FROM_BITMAP 1006
#define REQ_NEXT_UNTITLED_NAME 1008
#define REQ_WINDOW_TEXT 1009
#define REQ_SAVE_UNDO_KIND 1010
#define REQ_SAVE_UNDO_DATA 1011
#define REQ_MENU_ITEM_FIELD 1012
#define REQ_SET_RECORD_TARGET 1013
#define REQ_UNDO_SLOT_VALID 1014
#define REQ_VIEW_OP_BROADCAST 1015

/* Record of REQ_MACRO_NAME: the macro's index and the buffer (at least
   REQ_TEXT_BUFFER_SIZE bytes) that receives its name.  In-process only. */
typedef struct tagMacroNameRequest {
    int index;
    char* buffer;
} MacroNameRequest;

/* Record of REQ_SET_AOI_SHAPE and REQ_GET_AOI_SHAPE.  In-process only. */
typedef struct tagAoiShapeRequest {
    HWND window; /* 0: the active image window; written back by reading */
    short shape; /* 1 rectangle, 2 ellipse, 3 irregular; 0 none */
    int left;
    int top;
    int right;
    int bottom;
    POINT* points; /* irregular shapes; may be 0 when reading bounds only */
    short count;
} AoiShapeRequest;

#endif /* VT_APPMSG_H */
