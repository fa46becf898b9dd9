/*
 * Common dialogs: Open, Save As and the colour dialog.
 *
 * With a display the backend shows the dialog.  Without one the test
 * harness answers (vtsys/harness.h, setFileDialogResponder); with no
 * responder the dialog counts as cancelled and the functions return 0.
 *
 * Results follow the documented forms: a single choice is the full path in
 * lpstrFile with nFileOffset at the name and nFileExtension after the last
 * '.' of the name (0 when it has none).  With OFN_ALLOWMULTISELECT and more
 * than one name chosen, lpstrFile holds the folder, a NUL, each name
 * followed by a NUL, and a final NUL; nFileOffset is then the offset of the
 * first name.  A buffer too small for the answer gives 0 with
 * CommDlgExtendedError() == FNERR_BUFFERTOOSMALL and the needed size in
 * characters in the buffer's first two bytes.
 *
 * A hook procedure (OFN_ENABLEHOOK, lpfnHook) lives on a child dialog of
 * the file dialog (GetParent of the hook's dialog is the file dialog).  It
 * gets WM_INITDIALOG with the OPENFILENAMEA's address in lParam; with
 * OFN_EXPLORER then WM_NOTIFY CDN_INITDONE, and when the user confirms,
 * WM_NOTIFY CDN_FILEOK with the choice already in lpstrFile, before the
 * dialog closes; a choice too large for lpstrFile still comes with
 * CDN_FILEOK (the buffer then holds the needed size as for the failure,
 * which follows unless the hook keeps the dialog open), and the CDM_
 * answers always give the whole selection, so a hook can build a list of
 * any length from them.  A hook that answers CDN_FILEOK with a nonzero
 * DWLP_MSGRESULT (and returns TRUE) keeps the dialog open; where nobody
 * can choose again (the harness) that counts as a cancel.  Controls the
 * hook creates on its dialog or on the file dialog show below the file
 * dialog's buttons, and their WM_COMMAND reaches the hook.  Without a
 * display the hook gets the same messages on a hidden dialog before the
 * harness's responder answers (see ShownFileDialog).
 *
 * With OFN_ENABLETEMPLATE the hook's dialog is made from the template
 * registered for hInstance under lpTemplateName (vtsysRegisterDialogTemplate,
 * vtsys/winctrl.h) instead of an empty one; its controls show beside the
 * file list.  A template that cannot be found fails the call with
 * CDERR_FINDRESFAILURE.
 *
 * While the dialog is up the hook also hears WM_NOTIFY CDN_SELCHANGE (the
 * selection changed), CDN_FOLDERCHANGE (another folder is shown, before
 * the selection of the new folder) and CDN_TYPECHANGE (another file type:
 * lpOFN->nFilterIndex is already the new 1-based position).  The file
 * dialog (GetParent of the hook's dialog) answers the CDM_ messages below
 * from the state of that moment, and holds a combo box FILEDLG_TYPE_LIST
 * (1136) listing the filter's display texts with the current type
 * selected.  After OK nFilterIndex is the type chosen.
 *
 * The colour dialog (ChooseColorA) starts at rgbResult when CC_RGBINIT is
 * set (black otherwise) and shows the caller's 16 custom colours.  OK gives
 * TRUE with the choice in rgbResult and the custom colours as the dialog
 * left them in lpCustColors; Cancel gives FALSE and leaves the record as it
 * was.  Without a display the harness answers (setColorDialogResponder);
 * with no responder the dialog counts as cancelled.
 */
#ifndef VTSYS_COMMDLG_H
#define VTSYS_COMMDLG_H

#include "vtsys/winuser.h" /* NMHDR */
#include "vtsys/wintypes.h"

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter; /* pairs of texts (shown, pattern), ended by an empty text */
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;   /* 1-based position of the chosen filter */
    LPSTR lpstrFile;      /* in: initial name; out: the choice */
    DWORD nMaxFile;       /* size of lpstrFile in characters */
    LPSTR lpstrFileTitle; /* out: the name without folder (single choice) */
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt; /* appended (after a '.') to a name without extension */
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEA, *LPOPENFILENAMEA;

typedef OPENFILENAMEA OPENFILENAME;
typedef LPOPENFILENAMEA LPOPENFILENAME;

/* WM_NOTIFY of an Explorer-style hook: lParam points to an OFNOTIFYA. */
typedef struct _OFNOTIFYA {
    NMHDR hdr; /* hwndFrom: the file dialog; code: CDN_ */
    LPOPENFILENAMEA lpOFN;
    LPSTR pszFile; /* null */
} OFNOTIFYA, *LPOFNOTIFYA;
typedef OFNOTIFYA OFNOTIFY;
typedef LPOFNOTIFYA LPOFNOTIFY;

#define CDN_FIRST ((UINT)0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0x0000U)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001U)
#define CDN_FOLDERCHANGE (CDN_FIRST - 0x0002U)
#define CDN_SHAREVIOLATION (CDN_FIRST - 0x0003U)
#define CDN_HELP (CDN_FIRST - 0x0004U)
#define CDN_FILEOK (CDN_FIRST - 0x0005U)
#define CDN_TYPECHANGE (CDN_FIRST - 0x0006U)

/* Messages to the file dialog (the parent of the hook's dialog): wParam the
   size of the buffer at lParam in bytes; the answer is the size the text
   needs, its NUL included (what fits is copied, always NUL-terminated), or
   a negative value when there is nothing to give.
   CDM_GETSPEC: the name(s) in the file name field; several names are each
   in double quotes, separated by a blank.  CDM_GETFILEPATH: the full path
   of the one chosen file, or the folder followed by the quoted names.
   CDM_GETFOLDERPATH: the folder shown, without a final separator.
   CDM_SETCONTROLTEXT: wParam a control id, lParam its new text.
   CDM_HIDECONTROL: wParam a control id. */
#define CDM_FIRST (WM_USER + 100)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)
#define CDM_SETCONTROLTEXT (CDM_FIRST + 0x0004)
#define CDM_HIDECONTROL (CDM_FIRST + 0x0005)
#define CDM_SETDEFEXT (CDM_FIRST + 0x0006)

/* Controls of the file dialog a hook may look up (GetDlgItem of the file
   dialog). */
#define FILEDLG_TYPE_LIST 1136 /* combo box of the file types */

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLEINCLUDENOTIFY 0x00400000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagCHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;     /* in with CC_RGBINIT: the starting colour; out: the choice */
    COLORREF* lpCustColors; /* 16 custom colours, in and out (required) */
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook; /* not called */
    LPCSTR lpTemplateName; /* not used */
} CHOOSECOLORA, *LPCHOOSECOLORA;

typedef CHOOSECOLORA CHOOSECOLOR;
typedef LPCHOOSECOLORA LPCHOOSECOLOR;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002 /* the custom colour part open from the start */
#define CC_PREVENTFULLOPEN 0x00000004

/* CommDlgExtendedError codes. */
#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_FINDRESFAILURE 0x0006
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

VT_EXPORT BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
VT_EXPORT BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);
VT_EXPORT BOOL ChooseColorA(LPCHOOSECOLORA cc);
/* The reason of the last failure of this thread's dialog call, 0 after a
   cancel or a success. */
VT_EXPORT DWORD CommDlgExtendedError(void);

#define GetOpenFileName GetOpenFileNameA
#define GetSaveFileName GetSaveFileNameA
#define ChooseColor ChooseColorA

#endif /* VTSYS_COMMDLG_H */
