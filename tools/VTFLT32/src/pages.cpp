// The pages of the filter sheet (Enhance, Edge, Morph, Special; the Kernels
// page's template), choosing a filter on a page and Apply from a page.
#include "flt.h"
#include "kspfx/export.h"
#include "sheet.h"

#include "appfw/dialog.h"
#include "vtproto/appmsg.h"
#include "vtutil/resources.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace flt {

namespace {

// Defines the dialog templates of the five filter pages and the procedures that drive them. When a
// page becomes active or one of its radio buttons is clicked, the filter id goes into both
// s.selection, kept per page, and s.current. SelectFilter then brings the kernel list, radio
// buttons and option dialog into line with it. Apply runs whatever s.current holds at that moment.
// The handlers share one FilterToolState, which PageState finds from the page window, so current
// must be set before SelectFilter or ApplyFromPage is called.
const VtStringEntry kPageStrings[] = {
    {10679, "ﾌｨﾙﾀ処理を完了できません"},
};

const StringTable g_pageStrings(kPageStrings);

constexpr int kKernelList = 127;
constexpr int kKernelEdit = 1008;
constexpr int kKernelNew = 1009;
constexpr int kKernelDelete = 1010;

// ---- Templates ---------------------------------------------------------------------------

using namespace vtutil::styles;
// WS_GROUP makes this button the start of the group within which the arrow keys move.
constexpr DWORD kFirstRadio = kRadio | WS_GROUP;
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
// The shared controls must fit this size: the preview box ends at 258 + 66 = 324 of 330 units, the
// description at 156 + 24 = 180 of 184.
constexpr int kPageWidth = 330;
constexpr int kPageHeight = 184;

// The filters' radio buttons: one column at the page's left edge, a row
// every 12 units (the first of a page starts the group).
constexpr VtDlgItem filterRadio(int id, const char* text, int row, DWORD style = kRadio)
{
    // Row 11, the last on the Morph page, starts at 8 + 12 * 11 = 140 and ends at 150, just above
    // the description at 156. A thirteenth row would overlap it.
    return {id, "BUTTON", text, style, 0, 6, 8 + 12 * row, 100, 10};
}

// The controls every page has: the option dialog's place, the preview box
// and the description.
#define FLT_PAGE_COMMON                                                                                                \
    {kOptionPlaceholder, "STATIC", "", SS_LEFT, 0, 112, 4, 140, 146},                                                  \
        {kPreviewBox, "STATIC", "", SS_LEFT, 0, 258, 8, 66, 66},                                                       \
    {                                                                                                                  \
        kDescription, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 6, 156, 318, 24                                           \
    }

const VtDlgItem kEnhanceItems[] = {
    filterRadio(kLoPass, "ﾛｰﾊﾟｽ", 0, kFirstRadio),
    filterRadio(kHiPass, "ﾊｲﾊﾟｽ", 1),
    filterRadio(kGauss, "ｶﾞｳｽ", 2),
    filterRadio(kHiGauss, "ﾊｲｶﾞｳｽ", 3),
    filterRadio(kSharpen, "ｼｬｰﾌﾟ", 4),
    filterRadio(kMedian, "ﾒﾃﾞｨｱﾝ", 5),
    filterRadio(kRank, "ﾗﾝｸ", 6),
    filterRadio(kLocHistEq, "局所ﾋｽﾄｸﾞﾗﾑ均等化", 7),
    filterRadio(kFlatten, "背景の平坦化", 8),
    filterRadio(kDespeckle, "ﾃﾞｽﾍﾟｯｸﾙ", 9),
    FLT_PAGE_COMMON,
};

const VtDlgItem kEdgeItems[] = {
    filterRadio(kSobel, "ｿｰﾍﾞﾙ", 0, kFirstRadio),
    filterRadio(kRoberts, "ﾛﾊﾞｰﾂ", 1),
    filterRadio(kLaplace, "ﾗﾌﾟﾗｼｱﾝ", 2),
    filterRadio(kHorzEdge, "水平ｴｯｼﾞ", 3),
    filterRadio(kVertEdge, "垂直ｴｯｼﾞ", 4),
    filterRadio(kVariance, "分散", 5),
    filterRadio(kPhase, "位相", 6),
    FLT_PAGE_COMMON,
};

const VtDlgItem kMorphItems[] = {
    filterRadio(kErode, "収縮", 0, kFirstRadio),
    filterRadio(kDilate, "膨張", 1),
    filterRadio(kOpen, "ｵｰﾌﾟﾝ", 2),
    filterRadio(kClose, "ｸﾛｰｽﾞ", 3),
    filterRadio(kTopHat, "ﾄｯﾌﾟﾊｯﾄ", 4),
    filterRadio(kWell, "ｳｪﾙ", 5),
    filterRadio(kThin, "細線化", 6),
    filterRadio(kPrune, "枝刈り", 7),
    filterRadio(kBranchEnd, "分岐点と端点", 8),
    filterRadio(kWatershed, "分水嶺分割", 9),
    filterRadio(kReduce, "縮退", 10),
    filterRadio(kDistance, "距離ﾏｯﾌﾟ", 11),
    FLT_PAGE_COMMON,
};

// The two radio rows end at 30, the list runs from 36 to 132 and the buttons start at 136.
// LBS_NOINTEGRALHEIGHT stops the list from shrinking to whole text rows, and LBS_SORT decides
// which kernel is at index 0, the one SelectFilter falls back to.
const VtDlgItem kKernelsItems[] = {
    filterRadio(kUserConvolve, "ﾕｰｻﾞｰ畳み込み", 0, kFirstRadio),
    filterRadio(kUserMorph, "ﾕｰｻﾞｰﾓﾙﾌｫﾛｼﾞｰ", 1),
    {kKernelList, "LISTBOX", "",
        WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT, 0, 6, 36, 100,
        96},
    {kKernelEdit, "BUTTON", "編集...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 6, 136, 32, 14},
    {kKernelNew, "BUTTON", "新規...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 40, 136, 32, 14},
    {kKernelDelete, "BUTTON", "削除", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 74, 136, 32, 14},
    FLT_PAGE_COMMON,
};

const VtDlgItem kSpecialItems[] = {
    filterRadio(kSculpt, "ｽｶﾙﾌﾟﾄ", 0, kFirstRadio),
    filterRadio(kExtractBkgnd, "背景の抽出", 1),
    filterRadio(kPhase, "位相", 2),
    filterRadio(kDistance, "距離ﾏｯﾌﾟ", 3),
    FLT_PAGE_COMMON,
};

#undef FLT_PAGE_COMMON

// A page's template: every page has the same style and size.
template<size_t N>
constexpr VtDlgTemplate pageTemplate(const char* name, const char* caption, const VtDlgItem (&items)[N])
{
    // N is deduced from the array, so the item count follows when a control is added. The Enhance
    // page, for example, gives 10 radio buttons + 3 common controls = 13.
    return {
        name, 0, caption, kPageStyle, 0, 0, kPageWidth, kPageHeight, items, static_cast<int>(N), "MS Sans Serif", 8};
}

// The order is that of the page indexes, and radiosOf and kDefaultSelection use the same one. A
// new or moved page must change in all three.
const VtDlgTemplate kPageTemplates[kPages] = {
    pageTemplate("DLG_TABENHANCE", "ｴﾝﾊﾝｽ", kEnhanceItems),
    pageTemplate("DLG_TABEDGE", "ｴｯｼﾞ", kEdgeItems),
    pageTemplate("DLG_TABMORPH", "ﾓﾙﾌｫﾛｼﾞｰ", kMorphItems),
    pageTemplate("DLG_TABKERNELS", "ｶｰﾈﾙ", kKernelsItems),
    pageTemplate("DLG_TABSPECIAL", "ｽﾍﾟｼｬﾙ", kSpecialItems),
};

// Registers the templates from its constructor, during static initialisation, under the module
// that contains the table.
struct TemplateRegistrar {
    TemplateRegistrar()
    {
        HINSTANCE module = vtsysModuleFromAddress(&kPageTemplates[0]);
        for (const VtDlgTemplate& t : kPageTemplates)
            vtsysRegisterDialogTemplate(module, &t);
    }
};
// Stands after kPageTemplates because objects in one source file are initialised in the order of
// their definition.
const TemplateRegistrar g_templates;

// ---- The filters of a page -----------------------------------------------------------------

const std::vector<int>& radiosOf(int page)
{
    // Only membership counts here, so the order need not match the screen. kPhase and kDistance
    // each stand on two pages, so an id alone does not tell its page; this is why selections are
    // kept per page.
    static const std::vector<int> radios[kPages] = {
        {kLoPass, kMedian, kHiPass, kSharpen, kFlatten, kRank, kGauss, kHiGauss, kLocHistEq, kDespeckle},
        {kSobel, kPhase, kRoberts, kVariance, kLaplace, kHorzEdge, kVertEdge},
        {kErode, kDilate, kOpen, kClose, kThin, kWatershed, kPrune, kTopHat, kWell, kReduce, kBranchEnd, kDistance},
        {kUserConvolve, kUserMorph},
        {kPhase, kExtractBkgnd, kSculpt, kDistance},
    };
    static const std::vector<int> none;
    // A page index out of range gives the empty list, so onPage answers false and loops over the
    // radios do nothing.
    return page >= 0 && page < kPages ? radios[page] : none;
}

// Each default must be in its page's list in radiosOf, as activatePage takes it without a second
// check.
constexpr int kDefaultSelection[kPages] = {kLoPass, kSobel, kErode, kUserConvolve, kSculpt};

bool onPage(int page, int id)
{
    const std::vector<int>& radios = radiosOf(page);
    return std::find(radios.begin(), radios.end(), id) != radios.end();
}

// A list item's text ("" when it is not there or too long to be a name).
std::string itemText(HWND list, LRESULT index)
{
    const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // LB_GETTEXTLEN returns LB_ERR, a negative value, for an index that does not exist.
    if (length < 0 || length >= 1024)
        return {};
    // The reported length leaves out the terminator that LB_GETTEXT writes, hence the extra byte.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    // Cuts at the first NUL, since the reported length may exceed the real text. If nothing was
    // copied, the result is "".
    text.resize(std::strlen(text.c_str()));
    return text;
}

void showDescription(HWND page, int id)
{
    const FilterInfo* info = FindFilter(id);
    // An unknown filter, or one without a description, gives an empty text, which clears the
    // previous filter's description.
    const std::string text = info && info->descriptionId ? Text(info->descriptionId) : std::string();
    SetDlgItemText(page, kDescription, text.c_str());
}

// Colour (24-, 36-, 48-bit) or no image: no watershed and no reduce;
// floating point: no watershed.  When the checked filter is one that goes
// (and `move`), erode takes its place.
void applyMorphRule(HWND page, FilterToolState& s, bool move)
{
    const int type = ImageType(ActiveImage(s.app));
    // A negative type means no image and counts as colour, so both filters go off. With IMC_FLOAT
    // only watershed goes off; with the remaining types both stay on.
    const bool colour = type < 0 || type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
    const bool real = type == IMC_FLOAT;
    const bool watershed = !colour && !real;
    const bool reduce = !colour;
    EnableWindow(GetDlgItem(page, kWatershed), watershed ? TRUE : FALSE);
    EnableWindow(GetDlgItem(page, kReduce), reduce ? TRUE : FALSE);
    // Without move only the buttons change; the chosen filter stays chosen even if its button has
    // just been disabled.
    if (!move)
        return;
    const int checked = s.selection[kPageMorph];
    if ((checked == kWatershed && !watershed) || (checked == kReduce && !reduce)) {
        // The buttons are set by hand because SelectFilter, which would do it, runs below only
        // when this page is the current one.
        CheckDlgButton(page, kWatershed, BST_UNCHECKED);
        CheckDlgButton(page, kReduce, BST_UNCHECKED);
        CheckDlgButton(page, kErode, BST_CHECKED);
        s.selection[kPageMorph] = kErode;
        // s.current belongs to the current page. If that is another page, only the stored
        // selection changes, and activatePage picks it up later.
        if (s.currentPage == page)
            s.current.filterId = kErode;
        showDescription(page, kErode);
        if (s.currentPage == page)
            SelectFilter(page, s.current, s);
    }
}

// The page becomes the current one.
void activatePage(HWND page, int index, FilterToolState& s)
{
    // In a property sheet this message marks the page as changed, which enables the Apply button.
    if (HWND sheet = GetParent(page))
        SendMessage(sheet, appfw::PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    s.currentPage = page;
    s.lastPage = index;
    s.pages[index] = page;
    int id = s.selection[index];
    // The stored id may not belong to this page. With kMedian stored for the Edge page, for
    // instance, kSobel is taken instead.
    if (!onPage(index, id))
        id = kDefaultSelection[index];
    s.selection[index] = id;
    s.current.filterId = id;
    showDescription(page, id);
    SelectFilter(page, s.current, s);
    ResetPreview(page, s, true);
    // Comes last because it checks the selection settled above and, if it switches to erode, calls
    // SelectFilter again.
    if (index == kPageMorph)
        applyMorphRule(page, s, true);
}

// A filter's radio button was clicked on the page.
void chooseFilter(HWND page, int index, int id, FilterToolState& s)
{
    // Must precede SelectFilter, which reads the id from s.current.
    s.current.filterId = id;
    s.selection[index] = id;
    showDescription(page, id);
    SelectFilter(page, s.current, s);
    ResetPreview(page, s, false);
}

// Serves four of the pages; the exported procedures at the end of the file each pass their own
// index.
INT_PTR pageProcedure(int index, HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Answered before the state is looked up, so it works without one. TRUE lets the system set
    // the initial focus.
    if (message == WM_INITDIALOG)
        return TRUE;
    FilterToolState* s = PageState(page);
    if (!s)
        return FALSE;
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header)
            return FALSE;
        if (header->code == appfw::PSN_SETACTIVE) {
            activatePage(page, index, *s);
            // A dialog procedure returns a notification's result through DWLP_MSGRESULT; TRUE only
            // says that it was handled. Zero accepts the activation here, and below it lets the
            // page be left.
            SetWindowLongPtr(page, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        if (header->code == appfw::PSN_KILLACTIVE || header->code == appfw::PSN_RESET) {
            SetWindowLongPtr(page, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == kApplyButton || id == kApplyButtonOld) {
            ApplyFromPage(page, *s);
            return TRUE;
        }
        if (id == kImageActivated) {
            // A nonzero lParam also allows the move to erode when the new image rules out the
            // chosen filter.
            if (index == kPageMorph)
                applyMorphRule(page, *s, lParam != 0);
            if (index == kPageEnhance && s->selection[kPageEnhance] == kFlatten)
                ResetObjectWidthMax(*s);
            return TRUE;
        }
        // Other notification codes, ids of other pages and buttons not checked at this moment fall
        // through as unhandled.
        if (onPage(index, id) && HIWORD(wParam) == BN_CLICKED && IsDlgButtonChecked(page, id) == BST_CHECKED) {
            chooseFilter(page, index, id, *s);
            return TRUE;
        }
        return FALSE;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint {};
        HDC dc = BeginPaint(page, &paint);
        if (dc)
            PaintPreview(page, dc, *s);
        // Called even without a dc, to pair with BeginPaint.
        EndPaint(page, &paint);
        return TRUE;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_SETCURSOR:
    case WM_CAPTURECHANGED:
        if (PreviewMouse(page, message, wParam, lParam, *s)) {
            // For WM_SETCURSOR a result of TRUE stops further cursor processing, so the default
            // cursor does not replace the preview's.
            SetWindowLongPtr(page, DWLP_MSGRESULT, message == WM_SETCURSOR ? TRUE : 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK kernelsPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The Kernels page bypasses pageProcedure; its messages go to TabKernelsProc.
    return TabKernelsProc(page, message, wParam, lParam);
}

} // namespace

const VtDlgTemplate* PageTemplate(int index)
{
    return index >= 0 && index < kPages ? &kPageTemplates[index] : nullptr;
}

DLGPROC PageProcedure(int index)
{
    switch (index) {
    case kPageEnhance:
        return &TabEnhanceProc;
    case kPageEdge:
        return &TabEdgeProc;
    case kPageMorph:
        return &TabMorphProc;
    case kPageKernels:
        return &kernelsPage;
    case kPageSpecial:
        return &TabSpecialProc;
    default:
        return nullptr;
    }
}

void SelectFilter(HWND page, FilterParams& params, FilterToolState& state)
{
    if (!page)
        return;
    const int id = params.filterId;
    // Of the page templates only the Kernels page has this list; where it is missing, the block is
    // skipped.
    if (HWND list = GetDlgItem(page, kKernelList)) {
        if (id == kUserConvolve || id == kUserMorph) {
            // Forces a terminator, since the comparison below reads the name as a C string.
            state.kernelName[sizeof state.kernelName - 1] = '\0';
            const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
            // File names differ by case: the name must match exactly.
            LRESULT at = -1;
            for (LRESULT i = 0; i < count && at < 0; ++i)
                if (itemText(list, i) == state.kernelName)
                    at = i;
            // Covers LB_ERR as well as zero. The index stays -1, so LB_SETCURSEL below clears the
            // highlight.
            if (count <= 0) {
                // An empty folder: no kernel is chosen, and Apply says so.
                state.kernelName[0] = '\0';
            } else if (at < 0) {
                // The stored name is not in the list, for example after its kernel was deleted, so
                // the first entry takes its place.
                at = 0;
                const std::string first = itemText(list, 0);
                // Leaves one byte for the terminator; a longer name is cut to fit.
                const size_t n = std::min(first.size(), sizeof state.kernelName - 1);
                std::memcpy(state.kernelName, first.data(), n);
                state.kernelName[n] = '\0';
            }
            SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        } else {
            // Removes the highlight but leaves kernelName as it is.
            SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        }
    }
    const int index = PageIndex(page);
    for (int radio : radiosOf(index))
        CheckDlgButton(page, radio, radio == id ? BST_CHECKED : BST_UNCHECKED);
    // Runs after the list block, so kernelName is already settled when the options are shown.
    ShowFilterOptions(params, page, state);
}

void ApplyFromPage(HWND page, FilterToolState& state)
{
    HWND app = state.app;
    // Without an active image the filter is skipped, but the undo button is still updated and a
    // waiting macro still released.
    if (ActiveImage(app) >= 0) {
        // ApplyFilter reports through this field; without the reset an earlier failure could raise
        // its message again.
        state.lastResult = 0;
        ApplyFilter(page, state.current, state.progress, state);
        const int result = state.lastResult;
        // Zero and -1000 pass silently. -999 gives the out-of-memory text, and any other value,
        // such as -5, the general one from kPageStrings.
        if (result != 0 && result != -1000)
            Message(app, page, result == -999 ? kStrOutOfMemory : 10679u, MB_OK | MB_ICONEXCLAMATION);
    }
    UpdateUndoButton(state);
    // Ends a macro that waits for the sheet in template mode.
    ReleaseMacroWait(app);
}

} // namespace flt

using namespace flt;

// The macro supplies the function header, including the parameters dialog, message, wParam and
// lParam used in the body.
PFX_DIALOG_PROC(TabEnhanceProc)
{
    return pageProcedure(kPageEnhance, dialog, message, wParam, lParam);
}
PFX_DIALOG_PROC(TabEdgeProc)
{
    return pageProcedure(kPageEdge, dialog, message, wParam, lParam);
}
PFX_DIALOG_PROC(TabMorphProc)
{
    return pageProcedure(kPageMorph, dialog, message, wParam, lParam);
}
PFX_DIALOG_PROC(TabSpecialProc)
{
    return pageProcedure(kPageSpecial, dialog, message, wParam, lParam);
}
