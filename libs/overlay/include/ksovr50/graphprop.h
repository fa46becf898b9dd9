// The property sheet of one overlay object and its pages: colours, line
// style and width, line endings and outline/fill, font and layout of a text
// box, its text, the scale-with-image flag and set-as-default.
//
//   obj->EditProperties(-1);   // the usual way: the class adds its pages
//
//   // what EditProperties does:
//   CkGraphPropSheet sheet(obj, overlay->GetPropSheetTitle().c_str(), overlay->GetOwnerDlg(), 0);
//   obj->AddAllPages(&sheet);  // e.g. new CkGraphPageLine(1, IDS_OVR_PAGE_RECT), then the colour page
//   sheet.DoModal();
//
// Why it looks like this: each page keeps working copies of what it shows
// and writes them into the object through the object's setters when the
// sheet applies (OK or Apply), so the setters' redraw and notification do
// the rest; the text page alone changes the object while the user types
// and puts the opening text back on Cancel.  The colours the line page's
// swatches show and which colours apply are the sheet's, shared by its
// pages; so is set-as-default, whose mark on the class's default object
// changes at once (also when the sheet is cancelled) while the class's
// user default takes the object's parameters only when a page applies.
//
// The sheet remembers, per overlay, where it was last closed and, per
// object class (on the class's default object), the page that was active.
//
// Dialog templates 151-154 (colour, line, font, text page) belong to this
// library's module; the sheet owns the pages added to it.
#ifndef KSOVR50_GRAPHPROP_H
#define KSOVR50_GRAPHPROP_H

#include "ksovr50/graphobj.h"
#include "ksovr50/ownerdraw.h"

#include <appfw/dialog.h>

class CkGraphObjText;
class CkGraphPageBase;

// The page templates.
#define IDD_OVR_PAGE_COLOR 151
#define IDD_OVR_PAGE_LINE 152
#define IDD_OVR_PAGE_FONT 153
#define IDD_OVR_PAGE_TEXT 154
// The font page's tool bar (three check buttons, commands 1054-1056).
#define IDR_OVR_FONTBAR 101

// Tool-bar messages of the font page's bar.  TB_CHECKBUTTON: wParam the
// command, LOWORD(lParam) checked or not; TB_ISBUTTONCHECKED: nonzero when
// checked; TB_GETITEMRECT: wParam the button index, lParam a RECT* in the
// bar's client coordinates.
#ifndef TB_CHECKBUTTON
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_GETITEMRECT (WM_USER + 29)
#define TB_BUTTONCOUNT (WM_USER + 24)
#endif

class KSOVR_API CkGraphPropSheet : public appfw::PropertySheet {
public:
    // selectPage is kept for callers that name a page; the page opened is
    // the start page of the class's default object.
    CkGraphPropSheet(CkGraphObj* object, LPCSTR caption, CWnd* parent, UINT selectPage);
    ~CkGraphPropSheet() override;

    static const CRuntimeClass* RuntimeClassOf();
    virtual const CRuntimeClass* GetRuntimeClass() const;

    // The sheet owns the page from now on.
    void AddPage(CkGraphPageBase* page);
    int GetPageCount() const { return pageCount(); }
    CkGraphPageBase* GetPage(int index) const;
    INT_PTR DoModal() { return doModal(); }

    virtual BOOL OnInitDialog();
    // Colour flags (bit 1 line, 2 fill, 4 text), read from the object while 0.
    UINT GetColorStyle();
    // The page that was active when the window closed (-1: not closed yet).
    int GetLastActivePage() const { return m_nLastPage; }

    bool onInitDialog() override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CkGraphObj* m_pObj = nullptr;
    COLORREF m_rgbPen = 0;
    COLORREF m_rgbBrush = 0;
    UINT m_nColorStyle = 0;
    BOOL m_bUseAsDefault = FALSE;

protected:
    void OnDestroy();

    int m_nLastPage = -1;
};

// What every page shares: the sheet's object and its overlay, the tab
// title, the scale-with-image flag and the set-as-default steps.
class KSOVR_API CkGraphPageBase : public appfw::PropertyPage {
public:
    explicit CkGraphPageBase(UINT templateId);
    ~CkGraphPageBase() override;

    static const CRuntimeClass* RuntimeClassOf();
    virtual const CRuntimeClass* GetRuntimeClass() const;

    CkGraphPropSheet* GetSheet() const;
    CkGraphObj* GetObj() const { return m_pObj; }
    CkGraphOverlay* GetOverlay() const { return m_pOverlay; }
    const CString& GetTitle() const { return m_strTitle; }

    // FALSE without an object or an overlay: the page then fills nothing.
    virtual BOOL OnInitDialog();
    // Binds the page's controls (called first by OnInitDialog).
    virtual void DoDataExchange();
    virtual BOOL OnSetActive();
    virtual BOOL OnApply();
    virtual void OnCancel();
    // A control's notification; TRUE when handled.
    virtual BOOL OnCommand(UINT id, UINT code, HWND control);

    bool onInitDialog() override;
    bool onSetActive() override;
    bool onApply() override;
    void onReset() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void SetTitle(UINT stringId);
    void LoadZoomFlag(int checkId);
    void SaveZoomFlag(int checkId);
    void LoadUseAsDefault(int checkId);
    // Reads the check box into the sheet, marks or unmarks the class's
    // default object at once and marks the page modified.
    void SyncUseAsDefault(int checkId);
    // The object becomes its class's user default when the sheet says so.
    void ApplyDefault();
    void EnableItem(int id, BOOL enable);
    void ShowItem(int id, BOOL show);

    CkGraphObj* m_pObj = nullptr;
    CkGraphOverlay* m_pOverlay = nullptr;
    CString m_strTitle;
    BOOL m_bZoom = TRUE;
    BOOL m_bInitialised = FALSE;
};

class KSOVR_API CkGraphPageColor : public CkGraphPageBase {
public:
    CkGraphPageColor();

    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(UINT id, UINT code, HWND control) override;

    COLORREF GetLineColor() const { return m_rgbLine; }
    COLORREF GetFillColor() const { return m_rgbFill; }
    COLORREF GetTextColor() const { return m_rgbText; }

protected:
    void ChooseColour(int which);

    CkStaticRect m_wndLine;
    CkStaticRect m_wndFill;
    CkStaticRect m_wndText;
    COLORREF m_rgbLine = 0;
    COLORREF m_rgbFill = 0xC0C0C0;
    COLORREF m_rgbText = 0;
};

// kind 0: a line (endings); 1: a box (outline/fill); 2: a polygon (the
// closed flag, endings while open, outline/fill while closed).
class KSOVR_API CkGraphPageLine : public CkGraphPageBase {
public:
    CkGraphPageLine(int kind, UINT titleId);
    ~CkGraphPageLine() override;

    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(UINT id, UINT code, HWND control) override;

    int GetKind() const { return m_nKind; }
    int GetWorkingPenStyle() const { return m_nPenStyle; }
    int GetWorkingPenWidth() const { return m_nPenWidth; }
    int GetWorkingRectStyle() const { return m_nRectStyle; }
    BOOL GetWorkingClosed() const { return m_bClosed; }

protected:
    void ApplyStyleRule();
    void ApplyGroupRule();
    void BuildPenStyleList();
    BOOL BuildEndingList(CImageList& list, CkComboBoxImageList& combo, BOOL start);

    CkComboBoxImageList m_wndStyle;
    CkComboBoxImageList m_wndStart;
    CkComboBoxImageList m_wndEnd;
    CkStaticRect m_wndOutline;
    CkStaticRect m_wndOutlineFill;
    CkStaticRect m_wndFillOnly;
    BOOL m_bInitializing = TRUE;
    int m_nPenStyle = 0;
    int m_nPenWidth = 1;
    int m_nStartEnding = 0;
    int m_nEndEnding = 0;
    int m_nRectStyle = 1;
    BOOL m_bClosed = FALSE;
    // The width edit is being rewritten by the page itself.
    BOOL m_bPuttingBack = FALSE;
    CImageList m_ilPenStyles;
    CImageList m_ilStart;
    CImageList m_ilEnd;
    int m_nKind = 0;
};

// The bar of the font page: bold, italic and underline check buttons.
class KSOVR_API CkGraphFontBar : public appfw::Window {
public:
    CkGraphFontBar();
    ~CkGraphFontBar() override;

    // A child of parent with id barId; FALSE when the window or its images
    // cannot be made.
    BOOL Create(HWND parent, UINT barId);
    BOOL IsChecked(UINT command) const;
    // The bar's borders around its buttons.
    static constexpr int kBorder = 2;
    static constexpr int kButtonWidth = 23;
    static constexpr int kButtonHeight = 22;

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void Paint(HDC dc);
    int ButtonAt(POINT pt) const;
    RECT ButtonRect(int index) const;

    CImageList m_images;
    BOOL m_bChecked[3] = {FALSE, FALSE, FALSE};
    int m_nPressed = -1;
};

class KSOVR_API CkGraphPageFont : public CkGraphPageBase {
public:
    CkGraphPageFont();
    ~CkGraphPageFont() override;

    static const CRuntimeClass* RuntimeClassOf();
    const CRuntimeClass* GetRuntimeClass() const override;

    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(UINT id, UINT code, HWND control) override;

    const LOGFONTA& GetWorkingFont() const { return m_logFont; }
    CkGraphFontBar& GetToolBar() { return m_wndToolBar; }

    // Sizes above this are refused as typed sizes.
    static constexpr int kMaxFontSize = 1000;

protected:
    void ApplyAutoSizeRule();
    void ShowButtonState();
    // The size combo's text as the height when it is a size (1 to
    // kMaxFontSize), else the current height written back into it.
    void CommitSizeText();

    CkComboBoxFont m_wndFont;
    CComboBox m_wndSize;
    BOOL m_bWordWrap = TRUE;
    BOOL m_bAutoSize = FALSE;
    int m_nAlignment = -1;
    CkGraphFontBar m_wndToolBar;
    CkGraphObjText* m_pText = nullptr;
    LOGFONTA m_logFont {};
    BOOL m_bInitializing = TRUE;
    BOOL m_bTransparent = TRUE;
};

class KSOVR_API CkGraphPageText : public CkGraphPageBase {
public:
    CkGraphPageText();

    static const CRuntimeClass* RuntimeClassOf();
    const CRuntimeClass* GetRuntimeClass() const override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnCancel() override;
    // Sends the final text (as OnApply does).
    void OnOK();
    BOOL OnCommand(UINT id, UINT code, HWND control) override;

protected:
    CString m_strText;
    CkGraphObjText* m_pText = nullptr;
    CString m_strOpening;
};

#endif
