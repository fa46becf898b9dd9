/*
 * VTRPT32, the report interface: applications register report objects
 * (named items that the report generator can ask for) and a handler that
 * answers the generator's requests.
 *
 * The registry of objects lives in this process.  The report generator is
 * not part of this installation: RptShow answers RPT_NOT_AVAILABLE.
 */
#ifndef VTRPT32_H
#define VTRPT32_H

#include "vtsys/windows.h"

#define RPT_BAD_DESCRIPTOR (-999)
#define RPT_NO_SERVICE (-998)
#define RPT_NOT_REGISTERED (-995)
#define RPT_NO_MEMORY (-1000)
#define RPT_NOT_AVAILABLE (-1)

#define RPT_KIND_PICTURE 1
#define RPT_KIND_TABLE 2

/* One item of a report object: 264 bytes. */
typedef struct RptItem {
    char name[100];
    char menuText[80];
    char description[80];
    LONG kind; /* RPT_KIND_PICTURE or RPT_KIND_TABLE */
} RptItem;

/* The descriptor: item count, object name (empty: the first item's name),
 * then the items. */
typedef struct RptObjectDesc {
    LONG itemCount;
    char objectName[80];
    RptItem items[1]; /* itemCount items */
} RptObjectDesc;

/* A request of the report generator, as the handler receives it. */
typedef struct RptRequest {
    LONG code;    /* 0 availability, 1 data */
    LONG subCode; /* with code 1: 1 the item name, other: the item's data */
    char itemName[100];
} RptRequest;

/* Answers with a global memory handle (or a value cast to one). */
typedef HGLOBAL (*RptHandlerProc)(const RptRequest* request, LONG_PTR userData);

/* The object's handle (positive), or RPT_BAD_DESCRIPTOR, RPT_NO_SERVICE,
 * RPT_NO_MEMORY. */
VT_EXPORT LONG RegisterRptObject(const RptObjectDesc* descriptor);
/* 0, or RPT_NOT_REGISTERED; a null handler removes it. */
VT_EXPORT LONG RegisterRptObjectHandler(
    LONG object, RptHandlerProc handler, LONG_PTR userData, LONG reserved1, LONG reserved2);
/* 0, or RPT_NOT_REGISTERED. */
VT_EXPORT LONG UnregisterRptObject(LONG object);
VT_EXPORT LONG RptRegisterApp(HWND mainWindow);
VT_EXPORT LONG RptUnregisterApp(HWND mainWindow);
VT_EXPORT LONG RptShow(void);

/* Asks an object's handler (what the report generator does through its
 * data exchange): the handler's answer, or null without object or handler. */
VT_EXPORT HGLOBAL RptQueryObject(LONG object, const RptRequest* request);
/* Number of registered objects and application windows. */
VT_EXPORT LONG RptObjectCount(void);
VT_EXPORT LONG RptAppCount(void);

#endif /* VTRPT32_H */
