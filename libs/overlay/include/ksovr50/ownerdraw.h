// Owner-drawn controls for dialogs: a list of the installed outline faces,
// each drawn in its own face (CkComboBoxFont); a combo box whose entries are
// the pictures of an image list (CkComboBoxImageList: line styles, line
// endings, marker shapes); and a colour swatch that can draw an overlay on
// top of itself (CkStaticRect).
//
//   CkComboBoxFont faces;
//   faces.SubclassDlgItem(IDC_FACE, dialog);     // fills the list
//   faces.SetSelFont(font);                      // the face GDI draws with
//   ...
//   case WM_DRAWITEM:                            // only in a dialog procedure
//   case WM_MEASUREITEM:                         // that is no framework window
//       if (KsOvrReflectOwnerDraw(dialog, msg, wParam, lParam))
//           return TRUE;
//
//   CkStaticRect swatch;
//   swatch.SubclassDlgItem(IDC_SWATCH, dialog);
//   swatch.m_rgbFill = RGB(255, 0, 0);
//   swatch.m_nPenWidth = 0;                      // a plain colour field
//   InvalidateRect(swatch.hwnd(), nullptr, TRUE);
//
// Why it looks like this: a framework window (appfw::Window, so every
// dialog and property page of the framework) hands WM_DRAWITEM and
// WM_MEASUREITEM to the control object behind the item, whose DrawItem or
// MeasureItem then runs; a plain dialog procedure does the same through
// KsOvrReflectOwnerDraw.  The controls keep the
// owners' fields public, as the dialogs that use them set them directly and
// invalidate the control after a change; nothing is repainted on its own.
//
// Ownership: the font combo owns a copy of each face's LOGFONT (item data)
// until its window is destroyed.  The image combo does not own the image
// list attached to it (the caller deletes it after the control); it owns the
// two background pictures it builds at its first draw.
#ifndef KSOVR50_OWNERDRAW_H
#define KSOVR50_OWNERDRAW_H

#include "ksovr50/ovrtypes.h"

#include <appfw/archive.h>
#include <appfw/window.h>
#include <vtsys/imagelist.h>

class CkGraphOverlay;

// A combo box control of a dialog or created here, with the few list
// operations the owner-drawn combos and their owners use.
class KSOVR_API CComboBox : public appfw::Window {
public:
    // Binds the object to the dialog's control `id`; FALSE when there is none.
    BOOL SubclassDlgItem(UINT id, HWND dialog);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int FindString(int startAfter, const char* text) const;
    int FindStringExact(int startAfter, const char* text) const;
    int GetLBText(int index, CString& text) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    // index -1: the selection field; 0 and above: the list entries.
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, UINT height);
    void ResetContent();

    // The owner-drawing hooks, reached through the parent's window.
    virtual void DrawItem(DRAWITEMSTRUCT* item);
    virtual void MeasureItem(MEASUREITEMSTRUCT* item);
    bool onDrawItem(DRAWITEMSTRUCT* item) override;
    bool onMeasureItem(MEASUREITEMSTRUCT* item) override;

protected:
    // Runs after the object was bound to an existing window.
    virtual void PreSubclassWindow();
};

// A static control bound to a dialog item.
class KSOVR_API CStatic : public appfw::Window {
public:
    BOOL SubclassDlgItem(UINT id, HWND dialog);
};

// An image list owned by exactly one object.
class KSOVR_API CImageList {
public:
    CImageList() = default;
    ~CImageList() { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    int GetImageCount() const;
    // The image's rectangle in the list's bitmap (its size is the image size).
    BOOL GetImageRect(int index, RECT& rect) const;
    // The index of the image added, -1 on failure.
    int Add(HBITMAP bitmap, COLORREF maskColour);
    BOOL Draw(CDC* dc, int index, POINT pt, UINT style);

    HIMAGELIST m_hImageList = nullptr;
};

// The installed outline (TrueType-type) faces, each once, sorted, each
// drawn in its own face at 8 points; symbol faces as "*" and the name in
// the control's own font.  The dialog gives the control the styles
// drop-down list, owner-draw fixed, has strings, sorted, vertical scroll.
class KSOVR_API CkComboBoxFont : public CComboBox {
public:
    CkComboBoxFont();
    ~CkComboBoxFont() override;

    // Adds one enumerated face (the control is `control`) and returns 1.
    static int CALLBACK EnumFontProcEx(ENUMLOGFONTEXA* font, NEWTEXTMETRICEXA* metrics, int fontType, LPARAM control);
    // Selects the first entry beginning with the face GDI chooses for the
    // font (so a face that is not installed selects its substitute); the
    // index, or -1 (the selection is then cleared).
    int SetSelFont(const LOGFONTA& font);
    // Copies the selected entry's font; -1 and nothing copied without a
    // selection.  Its height and width are not the face's own: take only the
    // character set, precisions, quality, pitch and family and face name.
    int GetSelFont(LOGFONTA& font) const;

    void DrawItem(DRAWITEMSTRUCT* item) override;
    // Does nothing: the heights are set with CB_SETITEMHEIGHT.
    void MeasureItem(MEASUREITEMSTRUCT* item) override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void PreSubclassWindow() override;
    void OnDestroy();
    // Empties the list and fills it with the installed faces.
    void FillFaces();
    void FreeItemData();
};

// A combo box showing image i of the attached list as entry i.
class KSOVR_API CkComboBoxImageList : public CComboBox {
public:
    CkComboBoxImageList();
    ~CkComboBoxImageList() override;

    static const CRuntimeClass* RuntimeClassOf();
    virtual const CRuntimeClass* GetRuntimeClass() const;

    BOOL Create(DWORD style, DWORD exStyle, RECT& rect, CWnd* parent, UINT id, CImageList* list, int dropLines);
    // Adds one empty entry per image; FALSE when an insert fails (the
    // entries inserted before stay).
    BOOL AttachImageList(CImageList* list);
    CImageList* GetImageList() const { return m_pImageList; }
    void SetDropLines(int lines);
    void SetDropSpacing(int spacing);
    void SetStaticHeight(int height);
    void SetReadOnly(BOOL readOnly);
    BOOL GetReadOnly() const { return m_bReadOnly; }

    void DrawItem(DRAWITEMSTRUCT* item) override;
    void MeasureItem(MEASUREITEMSTRUCT* item) override;

protected:
    // The two plain backgrounds, white (0) and grey (1), the control's
    // client width wide.
    void CreateImageListBk();

    BOOL m_bReadOnly = FALSE;
    int m_nDropSpacing = 0;
    CImageList* m_pImageList = nullptr;
    CImageList* m_pImageListBk = nullptr;
};

// A colour swatch: a rectangle covering the client area in the pen and
// fill colours, and in STYLE_OVERLAY the overlay drawn on top.
class KSOVR_API CkStaticRect : public CStatic {
public:
    enum tagSTYLE {
        STYLE_NOTHING = 1,
        STYLE_RECT = 2,
        STYLE_OVERLAY = 3,
    };

    CkStaticRect();
    ~CkStaticRect() override;

    // Stores the style; the owner invalidates the control.
    void SetStyle(tagSTYLE style) { m_nStyle = style; }
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    int m_nStyle = STYLE_RECT;
    COLORREF m_rgbPen = 0;
    COLORREF m_rgbFill = 0xC0C0C0;
    int m_nPenWidth = 1;
    BOOL m_bFill = TRUE;
    CkGraphOverlay* m_pOverlay = nullptr;
    UINT m_nDrawFlags = 1;

protected:
    void OnPaint();
    // What OnPaint draws, on dc over the client rectangle.
    void PaintSwatch(CDC* dc, const RECT& client);
};

// For a parent of owner-drawn controls that is no framework window: hands
// WM_DRAWITEM and WM_MEASUREITEM of one of the combos above to its DrawItem
// or MeasureItem.
// TRUE when it went to one.
KSOVR_API BOOL KsOvrReflectOwnerDraw(HWND parent, UINT msg, WPARAM wParam, LPARAM lParam);

#endif
