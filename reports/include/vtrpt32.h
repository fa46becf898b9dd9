/*
 * VTRPT32, the report interface.
 *
 * Applications and tools register report objects: named sets of picture
 * and table items that the report generator (vtrptgen32) places on report
 * pages.  Each process that registers objects serves them over data
 * exchange on the thread of its first registration:
 *
 *   service "Report Generator", topic "Data Servers": any request answers
 *     the services of all registered objects, each followed by ";"; the
 *     advise item "Report Action" carries the actions sent to the
 *     generator; pokes "Print", "Close", "LTemplate", "LDocument",
 *     "STemplate" and "SDocument" (data: the file name) record the
 *     statements VtRptPrint(), VtRptClose(), VtRptNew("f"), VtRptOpen("f")
 *     and VtRptSave("f") in every registered application window and tell
 *     the handlers that asked for file events;
 *   one service per object (its name, or its first item's name when the
 *     name is empty), topic "Data Objects": "Data Objects" answers the item
 *     list ("item,object.menu,title,kind;" per item, or "item,menu,title,
 *     kind;" for an object without name), "Macro Ack Window" the
 *     acknowledgement window as eight hexadecimal digits, any other item
 *     the handler's answer: format 129 "True" or "False" (availability),
 *     formats 1 and 7 the handler's text, any other format the picture.
 *
 * No address crosses between processes: a picture travels as the bytes
 * RPT_PICTURE_HEADER_SIZE bytes of mapping mode, x and y extent (three
 * little-endian 32-bit integers) followed by the metafile's bytes
 * (GetMetaFileBitsEx), in format CF_METAFILEPICT; the receiver rebuilds
 * the metafile with SetMetaFileBitsEx.  The handler's METAFILEPICT block
 * and its metafile are freed once copied.
 *
 * Handles are positive numbers, never addresses.  Every list is guarded by
 * one lock that is waited for at most 2000 ms: a call that cannot have it
 * answers RPT_NO_MEMORY and changes nothing.
 */
#ifndef VTRPT32_H
#define VTRPT32_H

#include "vtsys/windows.h"

/* The tool protocol's progress callback (vtproto/toolproto.h). */
typedef int(WINAPI* ProgressCallback)(int code, LPARAM a, LPARAM b, LPARAM c);

#define RPT_BAD_DESCRIPTOR (-999)
#define RPT_NO_SERVICE (-998)
#define RPT_NOT_REGISTERED (-995)
#define RPT_NO_MEMORY (-1000) /* also: the lock was not had within 2000 ms */

/* Results of the report commands. */
#define RPT_DONE 0
#define RPT_NOT_AVAILABLE (-1) /* no generator, or it holds no advise link: nothing sent */
#define RPT_UNKNOWN_COMMAND (-4)
#define RPT_ACTION_FAILED (-6) /* the generator could not carry the action out */
#define RPT_BAD_ARGUMENT (-7)  /* the action would exceed RPT_MAX_ACTION characters */
#define RPT_BUSY (-9)          /* another report command waits for its acknowledgement */

#define RPT_KIND_PICTURE 1
#define RPT_KIND_TABLE 2

/* Request codes of RptObjRequest. */
#define RPTREQ_AVAILABLE 0
#define RPTREQ_PICTURE 1
#define RPTREQ_TABLE 2
#define RPTREQ_TEMPLATE_LOADED 3
#define RPTREQ_DOCUMENT_LOADED 4
#define RPTREQ_TEMPLATE_SAVED 5
#define RPTREQ_DOCUMENT_SAVED 6

/* The format of availability requests (CF_DSPTEXT). */
#define RPT_FORMAT_AVAILABILITY 129
#define RPT_PICTURE_HEADER_SIZE 12
/* The longest action text sent to the generator. */
#define RPT_MAX_ACTION 279
/* The window message by which the generator acknowledges an action
 * (wParam non-zero: done, 0: failed). */
#define MSG_REPORT_ACK 0x983

/* The report macro commands. */
#define RPT_CMD_SHOW 16000
#define RPT_CMD_NEW 16001
#define RPT_CMD_OPEN 16002
#define RPT_CMD_CLOSE 16003
#define RPT_CMD_SAVE 16004
#define RPT_CMD_PRINT 16005

/* The environment variable that names the generator program in place of
 * vtrptgen32 in the library's folder. */
#define RPT_GENERATOR_VARIABLE "VISTREL_REPORT_GENERATOR"

/* One item of a report object: 264 bytes.  Names, menu texts and titles
 * hold no "," or ";" (the lists do not escape them). */
typedef struct RptItem {
    char name[100];       /* unique within the object, without regard to case */
    char menuText[80];    /* the generator's menu entry */
    char description[80]; /* the item's title */
    LONG kind;            /* RPT_KIND_PICTURE or RPT_KIND_TABLE; others are listed as 0 */
} RptItem;
typedef RptItem RptObjectItem;

/* The descriptor: item count, object name (no "."; empty: served under the
 * first item's name), then the items. */
typedef struct RptObjectDesc {
    LONG itemCount;
    char objectName[80];
    RptItem items[1]; /* itemCount items */
} RptObjectDesc;

/* A request of the report generator, as the handler receives it. */
typedef struct RptObjRequest {
    LONG request;              /* RPTREQ_... */
    DWORD format;              /* the clipboard format asked for (1 for file events) */
    const char* requestedName; /* the item as the generator named it; for file events the file */
    const char* itemName;      /* the item it matched, or "" */
} RptObjRequest;

/* Answers availability with non-zero or 0, text (formats 1 and 7) with a
 * global block of NUL-terminated text, other formats with a global
 * METAFILEPICT block; 0 gives no data.  The library frees the block. */
typedef HGLOBAL (*RptObjHandlerProc)(const RptObjRequest* request, HWND window);

/* The object's handle (positive), or RPT_BAD_DESCRIPTOR (no descriptor, no
 * item, an item without name, menu text or title, two items of the same
 * name), RPT_NO_SERVICE, RPT_NO_MEMORY. */
VT_EXPORT LONG RegisterRptObject(const RptObjectDesc* descriptor);
/* 0, or RPT_NOT_REGISTERED.  Without a procedure a window gets WM_COMMAND
 * (wParam commandId, lParam the request's address); neither: no data.
 * notify: the handler also hears the generator's file events (codes 3-6). */
VT_EXPORT LONG RegisterRptObjectHandler(
    LONG object, RptObjHandlerProc handler, HWND window, UINT commandId, LONG notify);
/* 0, or RPT_NOT_REGISTERED. */
VT_EXPORT LONG UnregisterRptObject(LONG object);
/* New items for an object that keeps its name, service and handler: the
 * new handle (the old one is gone), or RPT_BAD_DESCRIPTOR,
 * RPT_NOT_REGISTERED, RPT_NO_MEMORY (the old handle then still stands). */
VT_EXPORT LONG UpdateRptObject(LONG object, const RptObjectDesc* descriptor);
/* Does nothing: 0. */
VT_EXPORT LONG InsertRptObject(LONG a, LONG b, LONG c, LONG d);

/* Application windows that record statements (at most 10).  The first
 * registration creates the acknowledgement window and answers it; later
 * ones answer 1, a full list 0.  Unregistering answers the windows left;
 * after the last one the servers are shut down. */
VT_EXPORT LONG_PTR RptRegisterApp(HWND mainWindow);
VT_EXPORT LONG_PTR RptUnregisterApp(HWND mainWindow);

/* Shows the generator, starting it when it is not running: the start's
 * result, or RPT_NOT_AVAILABLE when it is not installed.  Never waits. */
VT_EXPORT LONG RptShow(void);
VT_EXPORT LONG RptShowDocument(const char* document);
/* The tool protocol's entry: code -1 prepares the acknowledgement window. */
VT_EXPORT int WINAPI InterfaceFunction(
    HINSTANCE host, HWND mainWindow, UINT commandId, LPARAM area, LPARAM reserved, int code, ProgressCallback progress);
/* The report macro commands 16000-16005 (RPT_CMD_...): RPT_DONE or a
 * negative result above; with no generator installed RPT_NOT_AVAILABLE at
 * once, and the output window says so once. */
VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress);
/* The acknowledgement window's procedure: MSG_REPORT_ACK ends the wait of
 * the command that sent the action. */
VT_EXPORT INT_PTR CALLBACK MacroAckDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The data exchange callbacks of the two instances. */
VT_EXPORT HDDEDATA CALLBACK SrvrCallback(
    UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);
VT_EXPORT HDDEDATA CALLBACK ObjCallback(
    UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);

#endif /* VTRPT32_H */
