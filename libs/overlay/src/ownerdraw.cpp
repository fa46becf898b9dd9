// The owner-drawn font and image combos and the colour swatch.
#include "ksovr50/ownerdraw.h"

#include "ovr_internal.h"

#include <cstring>

// ---- CComboBox, CStatic, CImageList -----------------------------------------

BOOL CComboBox::SubclassDlgItem(UINT id, HWND dialog)
{
    HWND h = GetDlgItem(dialog, static_cast<int>(id));
    if (h == nullptr || !subclassWindow(h))
        return FALSE;
    PreSubclassWindow();
    return TRUE;
}

int CComboBox::GetCount() const
{
    return static_cast<int>(sendMessage(CB_GETCOUNT));
}
int CComboBox::GetCurSel() const
{
    return static_cast<int>(sendMessage(CB_GETCURSEL));
}
int CComboBox::SetCurSel(int index)
{
    return static_cast<int>(sendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)));
}
int CComboBox::AddString(const char* text)
{
    return static_cast<int>(sendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CComboBox::InsertString(int index, const char* text)
{
    return static_cast<int>(sendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::FindString(int startAfter, const char* text) const
{
    return static_cast<int>(
        sendMessage(CB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::FindStringExact(int startAfter, const char* text) const
{
    return static_cast<int>(
        sendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::GetLBText(int index, CString& text) const
{
    const auto n = static_cast<int>(sendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
    if (n < 0) {
        text.clear();
        return CB_ERR;
    }
    std::string buffer(static_cast<size_t>(n) + 1, '\0');
    const auto got = static_cast<int>(
        sendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data())));
    buffer.resize(got > 0 && got <= n ? static_cast<size_t>(got) : 0);
    text = buffer;
    return got;
}
DWORD_PTR CComboBox::GetItemData(int index) const
{
    const LRESULT r = sendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index));
    return r == CB_ERR ? 0 : static_cast<DWORD_PTR>(r);
}
int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    return static_cast<int>(sendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
int CComboBox::GetItemHeight(int index) const
{
    return static_cast<int>(sendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}
int CComboBox::SetItemHeight(int index, UINT height)
{
    return static_cast<int>(sendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), static_cast<LPARAM>(height)));
}
void CComboBox::ResetContent()
{
    sendMessage(CB_RESETCONTENT);
}
void CComboBox::DrawItem(DRAWITEMSTRUCT*)
{
}
void CComboBox::MeasureItem(MEASUREITEMSTRUCT*)
{
}
void CComboBox::PreSubclassWindow()
{
}

BOOL CStatic::SubclassDlgItem(UINT id, HWND dialog)
{
    HWND h = GetDlgItem(dialog, static_cast<int>(id));
    return h != nullptr && subclassWindow(h) ? TRUE : FALSE;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList()
{
    if (m_hImageList == nullptr)
        return FALSE;
    ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return TRUE;
}

int CImageList::GetImageCount() const
{
    return m_hImageList != nullptr ? ImageList_GetImageCount(m_hImageList) : 0;
}

BOOL CImageList::GetImageRect(int index, RECT& rect) const
{
    IMAGEINFO info {};
    if (m_hImageList == nullptr || !ImageList_GetImageInfo(m_hImageList, index, &info))
        return FALSE;
    rect = info.rcImage;
    return TRUE;
}

int CImageList::Add(HBITMAP bitmap, COLORREF maskColour)
{
    return m_hImageList != nullptr ? ImageList_AddMasked(m_hImageList, bitmap, maskColour) : -1;
}

BOOL CImageList::Draw(CDC* dc, int index, POINT pt, UINT style)
{
    return m_hImageList != nullptr && dc != nullptr && ImageList_Draw(m_hImageList, index, *dc, pt.x, pt.y, style);
}

// ---- CkComboBoxFont -----------------------------------------------------------

namespace {

// The enumeration hands the records as the extended kinds (ENUMLOGFONTEXA
// and NEWTEXTMETRICEXA), as the callback's declaration names them.
int CALLBACK enumFaceThunk(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD fontType, LPARAM control)
{
    return CkComboBoxFont::EnumFontProcEx(reinterpret_cast<ENUMLOGFONTEXA*>(const_cast<LOGFONTA*>(font)),
        reinterpret_cast<NEWTEXTMETRICEXA*>(const_cast<TEXTMETRICA*>(metrics)), static_cast<int>(fontType), control);
}

} // namespace

CkComboBoxFont::CkComboBoxFont() = default;

CkComboBoxFont::~CkComboBoxFont()
{
    if (m_hwnd != nullptr)
        FreeItemData();
}

void CkComboBoxFont::PreSubclassWindow()
{
    FillFaces();
}

void CkComboBoxFont::FillFaces()
{
    FreeItemData();
    ResetContent();
    HDC dc = GetDC(m_hwnd);
    LOGFONTA all {};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(dc, &all, enumFaceThunk, reinterpret_cast<LPARAM>(this), 0);
    ReleaseDC(m_hwnd, dc);
    SetItemHeight(-1, static_cast<UINT>(GetSystemMetrics(SM_CYHSCROLL)));
}

int CALLBACK CkComboBoxFont::EnumFontProcEx(ENUMLOGFONTEXA* font, NEWTEXTMETRICEXA*, int fontType, LPARAM control)
{
    auto* combo = reinterpret_cast<CkComboBoxFont*>(control);
    if (combo == nullptr || font == nullptr || combo->hwnd() == nullptr)
        return 1;
    if (fontType != TRUETYPE_FONTTYPE)
        return 1;
    // The face as a terminated string whatever the record held.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font->elfLogFont.lfFaceName, LF_FACESIZE);
    // Listed once, under the first character set enumerated.
    if (combo->FindStringExact(-1, face) != CB_ERR)
        return 1;
    if (std::strcmp(face, "Map Symbols") == 0)
        return 1;
    auto* copy = new LOGFONTA(font->elfLogFont);
    const int index = combo->AddString(face);
    if (index < 0 || combo->SetItemData(index, reinterpret_cast<DWORD_PTR>(copy)) == CB_ERR) {
        if (index >= 0)
            combo->sendMessage(CB_DELETESTRING, static_cast<WPARAM>(index));
        delete copy;
    }
    return 1;
}

int CkComboBoxFont::SetSelFont(const LOGFONTA& font)
{
    char face[257] = {};
    HFONT hf = CreateFontIndirect(&font);
    HDC dc = GetDC(m_hwnd);
    if (dc != nullptr) {
        HGDIOBJ old = hf != nullptr ? SelectObject(dc, hf) : nullptr;
        GetTextFaceA(dc, 256, face);
        if (old != nullptr)
            SelectObject(dc, old);
        ReleaseDC(m_hwnd, dc);
    }
    if (hf != nullptr)
        DeleteObject(hf);
    const int index = face[0] != '\0' ? FindString(-1, face) : CB_ERR;
    SetCurSel(index);
    return index;
}

int CkComboBoxFont::GetSelFont(LOGFONTA& font) const
{
    const int index = GetCurSel();
    if (index < 0)
        return -1;
    const auto* stored = reinterpret_cast<const LOGFONTA*>(GetItemData(index));
    if (stored == nullptr)
        return -1;
    font = *stored;
    return index;
}

void CkComboBoxFont::DrawItem(DRAWITEMSTRUCT* item)
{
    if (item == nullptr || item->hDC == nullptr)
        return;
    CDC dc(item->hDC);
    const int saved = dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc.SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const auto* stored = reinterpret_cast<const LOGFONTA*>(item->itemData);
    if (item->itemID != static_cast<UINT>(-1) && stored != nullptr) {
        LOGFONTA lf = *stored;
        lf.lfHeight = 80; // tenths of a point
        lf.lfWidth = 0;
        CString name;
        GetLBText(static_cast<int>(item->itemID), name);
        CFont own;
        if (lf.lfCharSet == SYMBOL_CHARSET) {
            // A symbol face would show its symbols: its name goes in the list's font.
            name = "*" + name;
            if (HFONT listFont = reinterpret_cast<HFONT>(sendMessage(WM_GETFONT)))
                dc.SelectObject(listFont);
        } else {
            const long dpi = GetDeviceCaps(item->hDC, LOGPIXELSY) > 0 ? GetDeviceCaps(item->hDC, LOGPIXELSY) : 96;
            lf.lfHeight = -static_cast<LONG>((lf.lfHeight * dpi + 360) / 720);
            if (own.CreateFontIndirect(&lf))
                dc.SelectObject(&own);
        }
        RECT r = item->rcItem;
        dc.DrawText(name.c_str(), static_cast<int>(name.size()), &r, DT_SINGLELINE | DT_VCENTER);
    }
    dc.RestoreDC(saved);
}

void CkComboBoxFont::MeasureItem(MEASUREITEMSTRUCT*)
{
}

void CkComboBoxFont::OnDestroy()
{
    FreeItemData();
}

void CkComboBoxFont::FreeItemData()
{
    if (m_hwnd == nullptr)
        return;
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        delete reinterpret_cast<LOGFONTA*>(GetItemData(i));
        SetItemData(i, 0);
    }
}

LRESULT CkComboBoxFont::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY)
        OnDestroy();
    return CComboBox::windowProc(msg, wParam, lParam);
}

// ---- CkComboBoxImageList ---------------------------------------------------------

const CRuntimeClass* CkComboBoxImageList::RuntimeClassOf()
{
    static const CRuntimeClass record {"CkComboBoxImageList", 0xFFFF, nullptr, nullptr};
    return &record;
}

const CRuntimeClass* CkComboBoxImageList::GetRuntimeClass() const
{
    return RuntimeClassOf();
}

CkComboBoxImageList::CkComboBoxImageList() = default;

CkComboBoxImageList::~CkComboBoxImageList()
{
    delete m_pImageListBk;
}

BOOL CkComboBoxImageList::Create(
    DWORD style, DWORD exStyle, RECT& rect, CWnd* parent, UINT id, CImageList* list, int dropLines)
{
    if (!create("COMBOBOX", "", style, rect, parent != nullptr ? parent->hwnd() : nullptr, id))
        return FALSE;
    if (exStyle != 0)
        SetWindowLong(m_hwnd, GWL_EXSTYLE, static_cast<LONG>(GetWindowLong(m_hwnd, GWL_EXSTYLE) | exStyle));
    AttachImageList(list);
    SetDropLines(dropLines);
    return TRUE;
}

BOOL CkComboBoxImageList::AttachImageList(CImageList* list)
{
    delete m_pImageListBk;
    m_pImageListBk = nullptr;
    m_pImageList = list;
    const int n = list != nullptr ? list->GetImageCount() : 0;
    if (n <= 0)
        return TRUE;
    for (int i = 0; i < n; ++i)
        if (InsertString(i, "") == CB_ERR)
            return FALSE;
    RECT image {};
    if (list->GetImageRect(0, image)) {
        const int h = image.bottom - image.top;
        SetItemHeight(-1, static_cast<UINT>(h));
        SetItemHeight(0, static_cast<UINT>(h + m_nDropSpacing));
    }
    return TRUE;
}

void CkComboBoxImageList::SetDropLines(int lines)
{
    if (m_pImageList == nullptr || m_pImageList->GetImageCount() <= 0 || m_hwnd == nullptr)
        return;
    RECT client {};
    GetClientRect(m_hwnd, &client);
    const int height = GetItemHeight(-1) + lines * GetItemHeight(0) + 4 * GetSystemMetrics(SM_CYEDGE);
    SetWindowPos(m_hwnd, nullptr, 0, 0, client.right - client.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CkComboBoxImageList::SetDropSpacing(int spacing)
{
    m_nDropSpacing = spacing & 0xFFFF;
    RECT image {};
    if (m_pImageList != nullptr && m_pImageList->GetImageCount() > 0 && m_pImageList->GetImageRect(0, image))
        SetItemHeight(0, static_cast<UINT>(image.bottom - image.top + m_nDropSpacing));
}

void CkComboBoxImageList::SetStaticHeight(int height)
{
    SetItemHeight(-1, static_cast<UINT>(height));
}

void CkComboBoxImageList::SetReadOnly(BOOL readOnly)
{
    m_bReadOnly = readOnly;
    if (m_hwnd == nullptr)
        return;
    EnableWindow(m_hwnd, readOnly ? FALSE : TRUE);
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void CkComboBoxImageList::CreateImageListBk()
{
    delete m_pImageListBk;
    m_pImageListBk = nullptr;
    RECT client {};
    GetClientRect(m_hwnd, &client);
    const int w = client.right - client.left > 0 ? client.right - client.left : 1;
    const int h = GetSystemMetrics(SM_CYHSCROLL);
    auto* list = new CImageList;
    if (!list->Create(w, h, ILC_COLOR24 | ILC_MASK, 2, 0)) {
        delete list;
        return;
    }
    HWND parent = GetParent(m_hwnd);
    HDC screen = GetDC(parent);
    HDC mem = CreateCompatibleDC(screen);
    const COLORREF fills[2] = {RGB(255, 255, 255), RGB(192, 192, 192)};
    for (COLORREF fill : fills) {
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
        if (bitmap == nullptr)
            break;
        HGDIOBJ old = SelectObject(mem, bitmap);
        HBRUSH brush = CreateSolidBrush(fill);
        const RECT all {0, 0, w, h};
        FillRect(mem, &all, brush);
        DeleteObject(brush);
        SelectObject(mem, old);
        list->Add(bitmap, RGB(255, 0, 255));
        DeleteObject(bitmap);
    }
    DeleteDC(mem);
    ReleaseDC(parent, screen);
    m_pImageListBk = list;
}

void CkComboBoxImageList::DrawItem(DRAWITEMSTRUCT* item)
{
    if (item == nullptr || item->hDC == nullptr)
        return;
    UINT style = ILD_NORMAL;
    if (item->itemState & ODS_FOCUS)
        style |= ILD_FOCUS;
    if (item->itemState & ODS_SELECTED)
        style |= ILD_SELECTED;
    if (m_pImageListBk == nullptr)
        CreateImageListBk();
    CDC dc(item->hDC);
    const CPoint at(item->rcItem.left, item->rcItem.top);
    const int id = static_cast<int>(item->itemID);
    if (m_pImageList != nullptr && id >= 0 && id < m_pImageList->GetImageCount())
        m_pImageList->Draw(&dc, id, at, style);
    else if (m_pImageListBk != nullptr)
        m_pImageListBk->Draw(&dc, m_bReadOnly ? 1 : 0, at, style);
}

void CkComboBoxImageList::MeasureItem(MEASUREITEMSTRUCT*)
{
}

// ---- CkStaticRect ----------------------------------------------------------------

CkStaticRect::CkStaticRect() = default;
CkStaticRect::~CkStaticRect() = default;

LRESULT CkStaticRect::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        OnPaint();
        return 0;
    }
    return CStatic::windowProc(msg, wParam, lParam);
}

void CkStaticRect::OnPaint()
{
    PAINTSTRUCT ps {};
    HDC hdc = BeginPaint(m_hwnd, &ps);
    if (hdc != nullptr) {
        CDC dc(hdc);
        RECT client {};
        GetClientRect(m_hwnd, &client);
        PaintSwatch(&dc, client);
    }
    EndPaint(m_hwnd, &ps);
}

void CkStaticRect::PaintSwatch(CDC* dc, const RECT& client)
{
    if (m_nStyle != STYLE_RECT && m_nStyle != STYLE_OVERLAY)
        return;
    const int saved = dc->SaveDC();
    CPen pen;
    CBrush brush;
    if (m_nPenWidth > 0 && pen.CreatePen(PS_SOLID, m_nPenWidth, m_rgbPen))
        dc->SelectObject(&pen);
    else
        dc->SelectStockObject(NULL_PEN);
    if (m_bFill && brush.CreateSolidBrush(m_rgbFill))
        dc->SelectObject(&brush);
    else
        dc->SelectStockObject(NULL_BRUSH);
    // One pixel further right and down, so that the whole client area is covered.
    dc->Rectangle(client.left, client.top, client.right + 1, client.bottom + 1);
    dc->RestoreDC(saved);
    if (m_nStyle == STYLE_OVERLAY && m_pOverlay != nullptr) {
        const int clipSaved = dc->SaveDC();
        IntersectClipRect(*dc, client.left, client.top, client.right, client.bottom);
        m_pOverlay->Draw(dc, m_nDrawFlags);
        dc->RestoreDC(clipSaved);
    }
}

// ---- Reflection -------------------------------------------------------------------

bool CComboBox::onDrawItem(DRAWITEMSTRUCT* item)
{
    DrawItem(item);
    return true;
}

bool CComboBox::onMeasureItem(MEASUREITEMSTRUCT* item)
{
    MeasureItem(item);
    return true;
}

BOOL KsOvrReflectOwnerDraw(HWND parent, UINT msg, WPARAM, LPARAM lParam)
{
    if (lParam == 0)
        return FALSE;
    if (msg == WM_DRAWITEM) {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        auto* combo = dynamic_cast<CComboBox*>(appfw::Window::fromHandle(item->hwndItem));
        if (combo == nullptr)
            return FALSE;
        combo->DrawItem(item);
        return TRUE;
    }
    if (msg == WM_MEASUREITEM) {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        auto* combo
            = dynamic_cast<CComboBox*>(appfw::Window::fromHandle(GetDlgItem(parent, static_cast<int>(item->CtlID))));
        if (combo == nullptr)
            return FALSE;
        combo->MeasureItem(item);
        return TRUE;
    }
    return FALSE;
}
