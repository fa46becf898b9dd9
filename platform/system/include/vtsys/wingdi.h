/*
 * Drawing: device contexts, fonts and printing.
 *
 * A device context is an object of this process with a kind.  The printer
 * kind draws through Qt's print support: the default printer when the
 * machine has one, else a PDF file in the print folder (environment
 * variable VISTREL_PRINT_DIR, default $XDG_DATA_HOME/VistrelPrime/Prints),
 * named after the document and the time.  VISTREL_PRINTER names the
 * printer taken as the default ("Vistrel PDF" forces PDF files, as tests
 * and scripted runs do).
 * Coordinates are device units with the origin at the top left of the
 * printable area, as on the system this code was written for.
 */
#ifndef VTSYS_WINGDI_H
#define VTSYS_WINGDI_H

#include "vtsys/wintypes.h"

/* GetDeviceCaps indices. */
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115

/* TECHNOLOGY values. */
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

/* Fonts. */
#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7

#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2

#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

typedef struct tagLOGFONT {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONT, *PLOGFONT, *LPLOGFONT;

typedef struct tagTEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRIC, *PTEXTMETRIC, *LPTEXTMETRIC;

/* Printing jobs. */
typedef BOOL(CALLBACK* ABORTPROC)(HDC, int);

typedef struct _DOCINFO {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;   /* a file to write instead of the printer, or null */
    LPCSTR lpszDatatype;
    DWORD fwType;
} DOCINFO, *LPDOCINFO;

/* Results of the job functions. */
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

/* Device mode: opaque here, the printer is chosen by its device name. */
typedef struct _devicemode DEVMODE, *LPDEVMODE;

/* Device names block (offsets in characters from the start of the block). */
typedef struct tagDEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
} DEVNAMES, *LPDEVNAMES;
#define DN_DEFAULTPRN 0x0001

/* The print dialog record. */
typedef UINT_PTR(CALLBACK* LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagPD {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
} PRINTDLG, *LPPRINTDLG;

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000
#define PD_NONETWORKBUTTON 0x00200000

/* CommDlgExtendedError codes. */
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_MEMALLOCFAILURE 0x0009
#define PDERR_CREATEICFAILURE 0x100A
#define PDERR_NODEVICES 0x1007
#define PDERR_NODEFAULTPRN 0x1008
#define PDERR_RETDEFFAILURE 0x1009
#define PDERR_PRINTERNOTFOUND 0x100B

/* Object kinds of GetObjectType. */
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7

#define HGDI_ERROR ((HGDIOBJ)(intptr_t)-1)
#define GDI_ERROR 0xFFFFFFFFu

/* Text colours and modes. */
#define TRANSPARENT 1
#define OPAQUE 2

/* Device contexts. */
VT_EXPORT HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* mode);
VT_EXPORT BOOL DeleteDC(HDC dc);
VT_EXPORT int GetDeviceCaps(HDC dc, int index);
VT_EXPORT DWORD GetObjectType(HGDIOBJ object);

/* Print jobs on a printer context. */
VT_EXPORT int StartDoc(HDC dc, const DOCINFO* info);
VT_EXPORT int EndDoc(HDC dc);
VT_EXPORT int AbortDoc(HDC dc);
VT_EXPORT int StartPage(HDC dc);
VT_EXPORT int EndPage(HDC dc);
VT_EXPORT int SetAbortProc(HDC dc, ABORTPROC proc);

/* Fonts and text. */
VT_EXPORT HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                           DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                           DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                           DWORD pitchAndFamily, LPCSTR faceName);
VT_EXPORT HFONT CreateFontIndirect(const LOGFONT* font);
VT_EXPORT HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
VT_EXPORT BOOL DeleteObject(HGDIOBJ object);
VT_EXPORT BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
VT_EXPORT LONG TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int count, int tabCount,
                             const INT* tabStops, int tabOrigin);
VT_EXPORT BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size);
VT_EXPORT BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC metrics);
VT_EXPORT COLORREF SetTextColor(HDC dc, COLORREF color);
VT_EXPORT int SetBkMode(HDC dc, int mode);

/* The print dialog.  Without a display it never asks: it answers with the
 * default printer as PD_RETURNDEFAULT would. */
VT_EXPORT BOOL PrintDlg(LPPRINTDLG dialog);
VT_EXPORT DWORD CommDlgExtendedError(void);

#ifdef __cplusplus
/* Name of the printer that stands for "PDF file in the print folder". */
#define VTSYS_PDF_PRINTER_NAME "Vistrel PDF"
#endif

#endif /* VTSYS_WINGDI_H */
