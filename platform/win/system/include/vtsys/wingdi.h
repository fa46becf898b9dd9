/*
 * Drawing: device contexts, bitmaps, palettes, pens, brushes, regions,
 * metafiles, fonts and printing.
 *
 * A device context is an object of this process with a kind: a memory
 * context draws into the bitmap selected into it, a window context into the
 * window's surface (a memory image of its client area, shown by the display
 * backend when there is one), a metafile context records the calls, and a
 * printer context prints.  Pixels of bitmaps and surfaces are stored as on
 * the system this code was written for (rows padded to 4 bytes, blue, green,
 * red byte order, 1/4/8-bit pixels as indices into a colour table), so raster
 * operations act on stored pixel values exactly as there.  Drawing is
 * aliased; a line leaves out its last point.
 *
 * The printer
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

/* The metrics of a font, first in TEXTMETRIC and NEWTEXTMETRICA alike. */
#define VTSYS_TEXTMETRIC_FIELDS                                                                                        \
    LONG tmHeight;                                                                                                     \
    LONG tmAscent;                                                                                                     \
    LONG tmDescent;                                                                                                    \
    LONG tmInternalLeading;                                                                                            \
    LONG tmExternalLeading;                                                                                            \
    LONG tmAveCharWidth;                                                                                               \
    LONG tmMaxCharWidth;                                                                                               \
    LONG tmWeight;                                                                                                     \
    LONG tmOverhang;                                                                                                   \
    LONG tmDigitizedAspectX;                                                                                           \
    LONG tmDigitizedAspectY;                                                                                           \
    BYTE tmFirstChar;                                                                                                  \
    BYTE tmLastChar;                                                                                                   \
    BYTE tmDefaultChar;                                                                                                \
    BYTE tmBreakChar;                                                                                                  \
    BYTE tmItalic;                                                                                                     \
    BYTE tmUnderlined;                                                                                                 \
    BYTE tmStruckOut;                                                                                                  \
    BYTE tmPitchAndFamily;                                                                                             \
    BYTE tmCharSet;

typedef struct tagTEXTMETRIC {
    VTSYS_TEXTMETRIC_FIELDS
} TEXTMETRIC, *PTEXTMETRIC, *LPTEXTMETRIC;

/* Printing jobs. */
typedef BOOL(CALLBACK* ABORTPROC)(HDC, int);

typedef struct _DOCINFO {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput; /* a file to write instead of the printer, or null */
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
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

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
VT_EXPORT HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
    DWORD pitchAndFamily, LPCSTR faceName);
VT_EXPORT HFONT CreateFontIndirect(const LOGFONT* font);
VT_EXPORT HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
VT_EXPORT BOOL DeleteObject(HGDIOBJ object);
VT_EXPORT BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
VT_EXPORT LONG TabbedTextOut(
    HDC dc, int x, int y, LPCSTR text, int count, int tabCount, const INT* tabStops, int tabOrigin);
VT_EXPORT BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size);
VT_EXPORT BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC metrics);
VT_EXPORT COLORREF SetTextColor(HDC dc, COLORREF color);
VT_EXPORT int SetBkMode(HDC dc, int mode);

/* The printers of the system's print service, and this system's PDF
 * printer (VTSYS_PDF_PRINTER_NAME), which is always there.  Level 4 only:
 * `returned` records followed by their names are written into the buffer;
 * a buffer smaller than `needed` bytes gives FALSE with
 * ERROR_INSUFFICIENT_BUFFER, another level FALSE with ERROR_INVALID_LEVEL.
 * The default printer (the one PrintDlg answers with) has
 * PRINTER_ATTRIBUTE_DEFAULT. */
typedef struct _PRINTER_INFO_4 {
    LPSTR pPrinterName;
    LPSTR pServerName; /* null: a printer of this machine */
    DWORD Attributes;
} PRINTER_INFO_4, *LPPRINTER_INFO_4;
#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#ifndef ERROR_INVALID_LEVEL
#define ERROR_INVALID_LEVEL 124L
#endif
VT_EXPORT BOOL EnumPrinters(
    DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned);

/* The print dialog.  Without a display it never asks: it answers with the
 * default printer as PD_RETURNDEFAULT would. */
VT_EXPORT BOOL PrintDlg(LPPRINTDLG dialog);
VT_EXPORT DWORD CommDlgExtendedError(void);

/* ---- Bitmaps and device-independent bitmaps ---------------------------- */

/* Records of bitmap files and packed DIBs keep the file layout. */
#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
    WORD bfType; /* 'BM' */
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER, *PBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; /* positive: rows stored bottom-up; negative: top-down */
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagRGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
} RGBTRIPLE, *LPRGBTRIPLE;

/* The colour table follows the header: RGBQUADs, or with DIB_PAL_COLORS
 * 16-bit indices into the logical palette selected into the context. */
typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO, *PBITMAPINFO;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits; /* DIB sections only */
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION, *PDIBSECTION;

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L

#ifdef __cplusplus
/* The header of a 32-bit top-down DIB of width x height without colour
 * table (rows from the top, pixels 0x00RRGGBB): what the system's own
 * drawing into memory bitmaps uses. */
inline BITMAPINFO vtsysTopDown32(int width, int height)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}
#endif

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

#define CBM_INIT 0x04L

/* ---- Raster operations -------------------------------------------------- */

#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

/* Binary raster operations of pens and brushes (SetROP2). */
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

/* Stretching modes. */
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

/* RASTERCAPS bits. */
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

/* ---- Pens, brushes, stock objects --------------------------------------- */

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth; /* x is the width */
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch; /* hatch style, or the pattern bitmap / packed DIB */
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

/* ---- Palettes ----------------------------------------------------------- */

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion; /* 0x300 */
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *PLOGPALETTE, *LPLOGPALETTE;

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))

#define SYSPAL_ERROR 0
#define SYSPAL_STATIC 1
#define SYSPAL_NOSTATIC 2

#define CLR_INVALID 0xFFFFFFFF

/* ---- Coordinates, clipping, regions ------------------------------------- */

#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

/* Results of region and clipping calls. */
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

/* Polygon fill modes. */
#define ALTERNATE 1
#define WINDING 2

/* Text alignment. */
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

/* ExtTextOut options. */
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

/* DrawText formats. */
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000

/* Metafile pictures (clipboard and report objects). */
typedef struct tagMETAFILEPICT {
    LONG mm;
    LONG xExt;
    LONG yExt;
    HMETAFILE hMF;
} METAFILEPICT, *LPMETAFILEPICT;

/* ---- Device contexts ---------------------------------------------------- */

VT_EXPORT HDC CreateCompatibleDC(HDC dc);
VT_EXPORT HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* mode);
VT_EXPORT int SaveDC(HDC dc);
VT_EXPORT BOOL RestoreDC(HDC dc, int saved);
VT_EXPORT HGDIOBJ GetStockObject(int index);
VT_EXPORT HGDIOBJ GetCurrentObject(HDC dc, UINT type);
VT_EXPORT int GetObject(HANDLE object, int size, LPVOID buffer);
VT_EXPORT BOOL GdiFlush(void);

/* Colours and modes of a context. */
VT_EXPORT COLORREF SetBkColor(HDC dc, COLORREF color);
VT_EXPORT COLORREF GetBkColor(HDC dc);
VT_EXPORT COLORREF GetTextColor(HDC dc);
VT_EXPORT int GetBkMode(HDC dc);
VT_EXPORT int SetROP2(HDC dc, int rop2);
VT_EXPORT int GetROP2(HDC dc);
VT_EXPORT int SetStretchBltMode(HDC dc, int mode);
VT_EXPORT int GetStretchBltMode(HDC dc);
VT_EXPORT int SetPolyFillMode(HDC dc, int mode);
VT_EXPORT UINT SetTextAlign(HDC dc, UINT align);
VT_EXPORT UINT GetTextAlign(HDC dc);
VT_EXPORT BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);

/* Coordinates: logical units map to device units through the window and
 * viewport origins and extents of the mapping mode (MM_TEXT, MM_ISOTROPIC,
 * MM_ANISOTROPIC; the metric modes are taken as MM_TEXT). */
VT_EXPORT int SetMapMode(HDC dc, int mode);
VT_EXPORT int GetMapMode(HDC dc);
VT_EXPORT BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
VT_EXPORT BOOL GetWindowOrgEx(HDC dc, LPPOINT origin);
VT_EXPORT BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
VT_EXPORT BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
VT_EXPORT BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
VT_EXPORT BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
VT_EXPORT BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous);
VT_EXPORT BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous);
VT_EXPORT BOOL LPtoDP(HDC dc, LPPOINT points, int count);
VT_EXPORT BOOL DPtoLP(HDC dc, LPPOINT points, int count);

/* Regions (device units) and clipping. */
VT_EXPORT HRGN CreateRectRgn(int left, int top, int right, int bottom);
VT_EXPORT HRGN CreateRectRgnIndirect(const RECT* rect);
VT_EXPORT HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
VT_EXPORT HRGN CreateEllipticRgnIndirect(const RECT* rect);
VT_EXPORT HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
VT_EXPORT HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
VT_EXPORT int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
VT_EXPORT BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
VT_EXPORT int OffsetRgn(HRGN region, int dx, int dy);
VT_EXPORT int GetRgnBox(HRGN region, LPRECT rect);
VT_EXPORT BOOL PtInRegion(HRGN region, int x, int y);
VT_EXPORT BOOL RectInRegion(HRGN region, const RECT* rect);
VT_EXPORT BOOL EqualRgn(HRGN a, HRGN b);
VT_EXPORT BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
VT_EXPORT BOOL PaintRgn(HDC dc, HRGN region);
VT_EXPORT BOOL InvertRgn(HDC dc, HRGN region);
VT_EXPORT BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int w, int h);
VT_EXPORT int SelectClipRgn(HDC dc, HRGN region);
VT_EXPORT int GetClipRgn(HDC dc, HRGN region);
VT_EXPORT int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
VT_EXPORT int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
VT_EXPORT int OffsetClipRgn(HDC dc, int dx, int dy);
VT_EXPORT int GetClipBox(HDC dc, LPRECT rect);
VT_EXPORT BOOL PtVisible(HDC dc, int x, int y);
VT_EXPORT BOOL RectVisible(HDC dc, const RECT* rect);

/* Pens and brushes. */
VT_EXPORT HPEN CreatePen(int style, int width, COLORREF color);
VT_EXPORT HPEN CreatePenIndirect(const LOGPEN* pen);
VT_EXPORT HBRUSH CreateSolidBrush(COLORREF color);
VT_EXPORT HBRUSH CreateHatchBrush(int hatch, COLORREF color);
VT_EXPORT HBRUSH CreatePatternBrush(HBITMAP bitmap);
VT_EXPORT HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
VT_EXPORT HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage);

/* Lines and shapes (logical coordinates; right and bottom edges exclusive). */
VT_EXPORT BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
VT_EXPORT BOOL GetCurrentPositionEx(HDC dc, LPPOINT position);
VT_EXPORT BOOL LineTo(HDC dc, int x, int y);
VT_EXPORT BOOL Polyline(HDC dc, const POINT* points, int count);
VT_EXPORT BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
VT_EXPORT BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines);
VT_EXPORT BOOL Polygon(HDC dc, const POINT* points, int count);
VT_EXPORT BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
VT_EXPORT BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
VT_EXPORT BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int w, int h);
VT_EXPORT BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
VT_EXPORT BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
VT_EXPORT BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
VT_EXPORT BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
VT_EXPORT COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
VT_EXPORT BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
VT_EXPORT COLORREF GetPixel(HDC dc, int x, int y);

/* Rectangle helpers of the window manager (brush may be a system colour
 * index + 1, as in a window class's background). */
VT_EXPORT int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
VT_EXPORT int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
VT_EXPORT BOOL InvertRect(HDC dc, const RECT* rect);
VT_EXPORT BOOL DrawFocusRect(HDC dc, const RECT* rect);
VT_EXPORT HBRUSH GetSysColorBrush(int index);

/* Bitmaps.  CreateBitmap of 1 bit makes a monochrome bitmap (in blits to
 * colour: 0 takes the text colour, 1 the background colour); other depths
 * make a bitmap of the screen's format.  DIB sections expose their pixels in
 * the DIB layout (bottom-up unless the height is negative). */
VT_EXPORT HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
VT_EXPORT HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
VT_EXPORT HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
VT_EXPORT HBITMAP CreateDIBSection(
    HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
VT_EXPORT HBITMAP CreateDIBitmap(
    HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info, UINT usage);
VT_EXPORT int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage);
VT_EXPORT int SetDIBits(
    HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
VT_EXPORT UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
VT_EXPORT UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
VT_EXPORT LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);

/* Blits.  Source y of a bottom-up DIB counts from its lowest row. */
VT_EXPORT int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
    UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
VT_EXPORT int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
    int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
VT_EXPORT BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
VT_EXPORT BOOL StretchBlt(
    HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD rop);
VT_EXPORT BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

/* Palettes.  On a palette screen (8 bits per pixel) the system palette
 * holds 20 static colours (0-9 and 246-255) and 236 free entries; a window
 * surface stores system palette indices.  RealizePalette maps the selected
 * logical palette into the system palette and returns how many system
 * entries changed colour (0 when it was already in place). */
VT_EXPORT HPALETTE CreatePalette(const LOGPALETTE* palette);
VT_EXPORT HPALETTE CreateHalftonePalette(HDC dc);
VT_EXPORT HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
VT_EXPORT UINT RealizePalette(HDC dc);
VT_EXPORT BOOL UnrealizeObject(HGDIOBJ object);
VT_EXPORT UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries);
VT_EXPORT UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
VT_EXPORT BOOL ResizePalette(HPALETTE palette, UINT count);
VT_EXPORT BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
VT_EXPORT UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
VT_EXPORT COLORREF GetNearestColor(HDC dc, COLORREF color);
VT_EXPORT UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries);
VT_EXPORT UINT GetSystemPaletteUse(HDC dc);
VT_EXPORT UINT SetSystemPaletteUse(HDC dc, UINT use);

/* Text beyond the basics above. */
VT_EXPORT BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
VT_EXPORT int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
VT_EXPORT BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, LPSIZE size);

/* Metafiles.  Both kinds record the drawing calls made on their context and
 * replay them on PlayMetaFile / PlayEnhMetaFile.  Their bits
 * (Get/SetMetaFileBitsEx, Get/SetEnhMetaFileBits) are this system's own
 * serialised record list, not the record format of other systems: they
 * round-trip within the suite (clipboard, report objects) only. */
VT_EXPORT HDC CreateMetaFile(LPCSTR file);
VT_EXPORT HMETAFILE CloseMetaFile(HDC dc);
VT_EXPORT BOOL PlayMetaFile(HDC dc, HMETAFILE metafile);
VT_EXPORT BOOL DeleteMetaFile(HMETAFILE metafile);
VT_EXPORT UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID data);
VT_EXPORT HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
VT_EXPORT HDC CreateEnhMetaFile(HDC reference, LPCSTR file, const RECT* frame, LPCSTR description);
VT_EXPORT HENHMETAFILE CloseEnhMetaFile(HDC dc);
VT_EXPORT BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect);
VT_EXPORT BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
VT_EXPORT UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, LPBYTE data);
VT_EXPORT HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
/* The drawing of a metafile as an SVG document of width x height pixels, its
 * window extent fitted to that size; lines drawn one after the other with
 * one pen make one path.  Returns the document's size in bytes (0 when the
 * metafile is unknown or enhanced or the size is not positive) and copies
 * it into out when size is at least that. */
VT_EXPORT UINT vtsysMetaFileToSvg(HMETAFILE metafile, int width, int height, char* out, UINT size);
/* A metafile picture (the block of CF_METAFILEPICT) holding metafile,
 * MM_ANISOTROPIC with the extents given (in 0.01 mm).  Null for a null
 * metafile, and when there is no memory for the block: the metafile is
 * then deleted, so it is the picture's either way. */
VT_EXPORT HGLOBAL vtsysMetaFilePicture(HMETAFILE metafile, LONG xExt, LONG yExt);

/* Window painting helpers of the window manager. */
VT_EXPORT BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip);

/* The pixels of a window's surface (its client area): the first row's
 * address, or null when the window has none yet.  Rows are top-down;
 * 32 bits per pixel (blue, green, red, unused) on a true-colour screen,
 * 8 bits of system palette index on a palette screen.  Valid until the
 * window is resized or destroyed. */
VT_EXPORT const void* vtsysWindowSurface(HWND hwnd, int* width, int* height, int* stride, int* bitsPerPixel);

/* ---- Font enumeration and the face in use ------------------------------- */

/* The fonts installed on this machine (fontconfig, as Qt sees them) in the
 * Win32 form.  EnumFontFamiliesExA calls back once per family and character
 * set the family covers (lfCharSet DEFAULT_CHARSET: every set, else only
 * that one); a face name in the LOGFONT limits it to that family, and then
 * every style of it (Regular, Bold, ...) comes once per set.  The sets come
 * from the writing systems a family covers: Latin gives ANSI_CHARSET and the
 * Central European, Turkish and Baltic sets; a family covering none of the
 * known sets comes as ANSI_CHARSET.  A family that several foundries make
 * is one face; the generic names Qt adds ("Sans Serif", "Serif",
 * "Monospace") are not faces and are not given.  Scalable outline fonts
 * come as TRUETYPE_FONTTYPE, bitmap fonts as RASTER_FONTTYPE.
 *
 * The callback gets an ENUMLOGFONTEXA and a NEWTEXTMETRICEXA (metrics of
 * the font 12 points high at the context's resolution); a return of 0 stops
 * the enumeration and becomes its result, which is otherwise the callback's
 * last return (1 when it was never called; 0 without a callback).  A family
 * name longer than LF_FACESIZE - 1 bytes is cut there in lfFaceName (at a
 * character's start); elfFullName holds up to LF_FULLFACESIZE - 1 bytes of
 * it (with the style unless that is the regular one).
 *
 * GetTextFaceA gives the face the layer draws with for the font selected
 * into the context: the one the font's name resolves to, so a face that is
 * not installed gives its substitute. */
#define LF_FULLFACESIZE 64

#define HANGEUL_CHARSET 129
#define HANGUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define MAC_CHARSET 77

/* Font types given to the callback. */
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

/* ntmFlags. */
#define NTM_ITALIC 0x00000001
#define NTM_BOLD 0x00000020
#define NTM_REGULAR 0x00000040
#define NTM_NONNEGATIVE_AC 0x00010000
#define NTM_PS_OPENTYPE 0x00020000
#define NTM_TT_OPENTYPE 0x00040000

/* tmPitchAndFamily bits (TMPF_FIXED_PITCH set means variable pitch). */
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

typedef LOGFONT LOGFONTA, *PLOGFONTA, *LPLOGFONTA;
typedef TEXTMETRIC TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;

typedef struct tagENUMLOGFONTA {
    LOGFONTA elfLogFont;
    BYTE elfFullName[LF_FULLFACESIZE];
    BYTE elfStyle[LF_FACESIZE];
} ENUMLOGFONTA, *LPENUMLOGFONTA;

typedef struct tagENUMLOGFONTEXA {
    LOGFONTA elfLogFont;
    BYTE elfFullName[LF_FULLFACESIZE];
    BYTE elfStyle[LF_FACESIZE];
    BYTE elfScript[LF_FACESIZE];
} ENUMLOGFONTEXA, *LPENUMLOGFONTEXA;

typedef struct tagNEWTEXTMETRICA {
    VTSYS_TEXTMETRIC_FIELDS
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
} NEWTEXTMETRICA, *PNEWTEXTMETRICA, *LPNEWTEXTMETRICA;

/* Code pages (fsCsb) and Unicode ranges (fsUsb) a font covers. */
typedef struct tagFONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
} FONTSIGNATURE, *PFONTSIGNATURE, *LPFONTSIGNATURE;

typedef struct tagNEWTEXTMETRICEXA {
    NEWTEXTMETRICA ntmTm;
    FONTSIGNATURE ntmFontSig;
} NEWTEXTMETRICEXA;

/* The records are an ENUMLOGFONTEXA and a NEWTEXTMETRICEXA. */
typedef int(CALLBACK* FONTENUMPROCA)(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD fontType, LPARAM data);

/* flags are reserved (0).  A null or unknown context measures at 96 dpi. */
VT_EXPORT int EnumFontFamiliesExA(HDC dc, LPLOGFONTA font, FONTENUMPROCA proc, LPARAM data, DWORD flags);
/* One call per family in the set it covers first (null family), or one per
 * style of the family named. */
VT_EXPORT int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM data);
VT_EXPORT int EnumFontsA(HDC dc, LPCSTR face, FONTENUMPROCA proc, LPARAM data);
/* Copies the face (cut to count - 1 bytes at a character's start) and
 * returns the bytes copied with the terminating 0; with a null buffer the
 * size needed with the 0.  0 for an unknown context. */
VT_EXPORT int GetTextFaceA(HDC dc, int count, LPSTR face);

#define EnumFontFamiliesEx EnumFontFamiliesExA
#define EnumFontFamilies EnumFontFamiliesA
#define EnumFonts EnumFontsA
#define GetTextFace GetTextFaceA
typedef FONTENUMPROCA FONTENUMPROC;
typedef ENUMLOGFONTA ENUMLOGFONT;
typedef ENUMLOGFONTEXA ENUMLOGFONTEX;
typedef NEWTEXTMETRICA NEWTEXTMETRIC;
typedef NEWTEXTMETRICEXA NEWTEXTMETRICEX;

#ifdef __cplusplus
/* Name of the printer that stands for "PDF file in the print folder". */
#define VTSYS_PDF_PRINTER_NAME "Vistrel PDF"

/* A memory context with a top-down 32-bit DIB section of width x height
 * selected into it, for drawing off screen and reading the pixels back:
 * bits() are the rows of `width` values 0x00RRGGBB (call GdiFlush before
 * reading them).  dc() is null when either could not be made; both are
 * released when it goes. */
class VtsysMemoryPicture {
public:
    VtsysMemoryPicture(int width, int height)
        : m_dc(CreateCompatibleDC(nullptr))
    {
        if (!m_dc)
            return;
        const BITMAPINFO bi = vtsysTopDown32(width, height);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!m_bitmap || !bits) {
            if (m_bitmap)
                DeleteObject(m_bitmap);
            DeleteDC(m_dc);
            m_bitmap = nullptr;
            m_dc = nullptr;
            return;
        }
        m_old = SelectObject(m_dc, m_bitmap);
        m_bits = static_cast<const DWORD*>(bits);
    }
    ~VtsysMemoryPicture()
    {
        if (!m_dc)
            return;
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    VtsysMemoryPicture(const VtsysMemoryPicture&) = delete;
    VtsysMemoryPicture& operator=(const VtsysMemoryPicture&) = delete;
    HDC dc() const { return m_dc; }
    const DWORD* bits() const { return m_bits; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    const DWORD* m_bits = nullptr;
};
#endif

#endif /* VTSYS_WINGDI_H */
