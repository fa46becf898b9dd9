// Rectangles with 32-bit coordinates whose right and bottom edges count as
// inside, and the exports that only exist for callers from another platform.
#include "vtutil/files.h"

// Plain coordinate arithmetic on rectangles, followed by exports that ignore their arguments and
// return a constant or do nothing. The writers return silently on a null rectangle and the tests
// answer FALSE, so callers need no check of their own. No function here orders the edges: a
// rectangle with left greater than right is stored as given and contains no point. The containment
// tests and the RECT conversions share two helpers that treat a rectangle as four consecutive
// LONGs.
VT_EXPORT void SetLRect(LPLRECT r, LONG left, LONG top, LONG right, LONG bottom)
{
    if (!r)
        return;
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

VT_EXPORT void OffsetLRect(LPLRECT r, LONG dx, LONG dy)
{
    if (!r)
        return;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

// Each side moves by the full amount, so 10..20 with dx 3 becomes 7..23 and the span grows by 6.
// Negative amounts shrink, and nothing stops the edges from crossing.
VT_EXPORT void InflateLRect(LPLRECT r, LONG dx, LONG dy)
{
    if (!r)
        return;
    r->left -= dx;
    r->top -= dy;
    r->right += dx;
    r->bottom += dy;
}

VT_EXPORT BOOL PtInLRect(LPCLRECT r, LONG x, LONG y)
{
    // Both comparisons include equality: in 0,0,10,10 the point (10,10) is a hit, whereas the
    // Win32 PtInRect would reject it.
    return r && r->left <= x && x <= r->right && r->top <= y && y <= r->bottom;
}

VT_EXPORT BOOL IntersectLRect(LPLRECT result, LPCLRECT a, LPCLRECT b)
{
    if (!result || !a || !b)
        return FALSE;
    // The overlap is worked out in locals first, so result may be the same rectangle as a or b.
    const LONG left = a->left > b->left ? a->left : b->left;
    const LONG top = a->top > b->top ? a->top : b->top;
    const LONG right = a->right < b->right ? a->right : b->right;
    const LONG bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
    // Only a strict crossing counts as no overlap: 0..10 and 10..20 share the single column 10. On
    // FALSE, result keeps its old contents.
    if (left > right || top > bottom)
        return FALSE;
    SetLRect(result, left, top, right, bottom);
    return TRUE;
}

namespace {

// RECT and LRECT share one layout; these work on the four coordinates.
BOOL insideEdgesIncluded(const LONG* inner, const LONG* outer)
{
    // Indexes run left, top, right, bottom. Equal edges pass, so a rectangle lies inside itself.
    return inner[0] >= outer[0] && inner[1] >= outer[1] && inner[2] <= outer[2] && inner[3] <= outer[3];
}

void copyCoordinates(LONG* dest, const LONG* source)
{
    for (int i = 0; i < 4; ++i)
        dest[i] = source[i];
}

} // namespace

VT_EXPORT BOOL RectInRect(LPCRECT inner, LPCRECT outer)
{
    return inner && outer && insideEdgesIncluded(&inner->left, &outer->left);
}

VT_EXPORT BOOL LRectInLRect(LPCLRECT inner, LPCLRECT outer)
{
    return inner && outer && insideEdgesIncluded(&inner->left, &outer->left);
}

// The edges are copied unchanged; right and bottom are not adjusted for the different edge rules
// of the two types.
VT_EXPORT void RectFromLRect(LPRECT dest, LPCLRECT source)
{
    if (dest && source)
        copyCoordinates(&dest->left, &source->left);
}

VT_EXPORT void LRectFromRect(LPLRECT dest, LPCRECT source)
{
    if (dest && source)
        copyCoordinates(&dest->left, &source->left);
}

// ---- Compatibility exports -------------------------------------------------

namespace {
LONG answerZero()
{
    return 0;
}
LONG answerOne()
{
    return 1;
}
} // namespace

VT_EXPORT LONG Convert4CharToOSType(LPARAM)
{
    return answerZero();
}
VT_EXPORT LONG GetFirstFrame(LPARAM)
{
    return answerZero();
}
VT_EXPORT LONG GetVolumeName(LPARAM)
{
    return answerZero();
}
VT_EXPORT LONG MacSetCurrentDirectory(LPARAM)
{
    return answerZero();
}
VT_EXPORT LONG MacSetVolume(LPARAM)
{
    return answerZero();
}
VT_EXPORT LONG KsSetDefaultFileType(LPARAM)
{
    return answerZero();
}
VT_EXPORT LONG CheckMPJStatus(void)
{
    return answerZero();
}
VT_EXPORT LONG GetAppCreationType(void)
{
    return answerZero();
}
VT_EXPORT LONG GetSysLanguage(void)
{
    return answerZero();
}
VT_EXPORT LONG GetMacButton(LPARAM, LPARAM)
{
    return answerZero();
}
// This export and the next three answer 1 instead of 0, whatever they are given.
VT_EXPORT LONG MacDlgVolList(LPARAM, LPARAM)
{
    return answerOne();
}
VT_EXPORT LONG MacDlgDirList(LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, LPARAM)
{
    return answerOne();
}
VT_EXPORT LONG MacDlgDirListComboBox(LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, LPARAM)
{
    return answerOne();
}
VT_EXPORT LONG DoMacPopupMenu(LPARAM, LPARAM, LPARAM, LPARAM)
{
    return answerOne();
}
VT_EXPORT void SetupMacMenu(LPARAM, LPARAM, LPARAM, LPARAM)
{
}
VT_EXPORT void CreateMacMenu(LPARAM)
{
}
VT_EXPORT void DestroyMacMenu(LPARAM)
{
}
VT_EXPORT void DoClipCursor(LPARAM)
{
}
VT_EXPORT void MacSystem8Init(LPARAM)
{
}
VT_EXPORT void SetMacDirectory(LPARAM)
{
}
VT_EXPORT void KsRedrawWindowFrame(LPARAM, LPARAM)
{
}
VT_EXPORT void MacDisableItem(LPARAM, LPARAM)
{
}
VT_EXPORT void CheckMacButton(LPARAM, LPARAM, LPARAM)
{
}
VT_EXPORT void DrawMacPopupBox(LPARAM, LPARAM, LPARAM)
{
}
VT_EXPORT void GetMacDItemText(LPARAM, LPARAM, LPARAM)
{
}
VT_EXPORT void MacCheckItem(LPARAM, LPARAM, LPARAM)
{
}
VT_EXPORT void SetMacDItemText(LPARAM, LPARAM, LPARAM)
{
}
VT_EXPORT void ShowMacControl(LPARAM, LPARAM, LPARAM)
{
}
