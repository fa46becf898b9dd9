/*
 * Text printing, the time-interval dialog, time stamps and the conversion
 * between file times and automation dates (days since 30 December 1899).
 */
#ifndef VTUTIL_TIMEPRINT_H
#define VTUTIL_TIMEPRINT_H

#include "vtsys/windows.h"

/* Control ids of the time-interval dialog "DLG_TIMESELECT". */
#define IDC_TIME_MINUTES 2005
#define IDC_TIME_HOURS 2006
#define IDC_TIME_SECONDS 2007
#define IDC_TIME_MILLISECONDS 2008
/* The print cancel window and its text. */
#define IDD_PRINT_CANCEL 2009
#define IDC_PRINT_TEXT 3000

/* A time interval for SelectTime: milliseconds, each unsigned 32 bits. */
typedef struct tagKSTIMEINTERVAL {
    DWORD dwTime;
    DWORD dwMin;
    DWORD dwMax;
} KSTIMEINTERVAL, *LPKSTIMEINTERVAL;

/* Forms of KsGetTime; add KSTIME_NEWLINE to append "\r\n". */
#define KSTIME_DATETIME 0
#define KSTIME_TIME 1
#define KSTIME_DATE 2
#define KSTIME_NEWLINE 0x8000

/* Printing. */
VT_EXPORT HDC GetPrinterDC(HWND owner, BOOL ask);
VT_EXPORT void PrintTextFile(HWND owner, LPCSTR path, LPCSTR docName, HFONT font);
VT_EXPORT BOOL CALLBACK AbortProc(HDC dc, int error);
VT_EXPORT INT_PTR CALLBACK PrintDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* The time-interval dialog. */
VT_EXPORT BOOL SelectTime(HWND owner, LPKSTIMEINTERVAL interval);
VT_EXPORT INT_PTR CALLBACK SelectTimeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* "hh : mm : ss . mmm"; returns the characters written. */
VT_EXPORT int PrintTime(LPSTR out, DWORD milliseconds);
VT_EXPORT BOOL SaveTime(LPCSTR section, LPCSTR iniPath, LPCSTR prefix, DWORD milliseconds);
VT_EXPORT DWORD ReadTime(
    LPCSTR section, LPCSTR iniPath, LPCSTR prefix, LPDWORD milliseconds, DWORD defaultMilliseconds);
VT_EXPORT LPSTR KsGetTime(LPSTR out, int size, int form);

/* Automation dates; 0 for a date outside 1 January 100 .. 31 December 9999. */
VT_EXPORT BOOL KsFileTimeToDate(FILETIME fileTime, double* date);
VT_EXPORT BOOL KsDateToFileTime(double date, LPFILETIME fileTime);

#endif /* VTUTIL_TIMEPRINT_H */
