// Cut, copy, paste and clear of overlay objects through the system layer's
// clipboard.
//
// The private format "CkGraphOverlay::" + toolbar name carries an object
// list as the class library stores it, little-endian:
//
//   count          16 bits, or 0xFFFF then 32 bits
//   count objects  each with WriteObject: the object tag (on a class's first
//                  object its name and schema 1, afterwards a reference to
//                  the class), then the object's own record
//
// Each copied object is followed by its label object when it has one.  A
// device-independent picture of the copied objects (CF_DIB, on white) goes
// beside it, for programs that know only pictures.
//
// Paste trusts nothing of the block: every object must be a CkGraphObj read
// in full, no object may appear twice, and system objects (defaults) are
// never taken.  The block is read aside; only when all of it was read do the
// objects join the overlay, with fresh ids, so that a damaged block leaves
// the overlay exactly as it was (and the user is told why).  A labelled
// object keeps its label only when the next object really is a label text.
#include "burn_internal.h"
#include "storage_internal.h"

#include "ksovr50/graphtext.h"

#include <appfw/archive.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

namespace ksovr {

bool readClipboardBlock(const uint8_t* data, size_t size, std::vector<CkGraphObj*>& objects, std::string& why)
{
    objects.clear();
    std::vector<CkGraphObj*> read;
    std::unordered_set<const CkGraphObj*> seen;
    auto discard = [&] {
        for (CkGraphObj* obj : read)
            delete obj;
        read.clear();
    };
    if (!data || size == 0) {
        why = "the clipboard holds no objects";
        return false;
    }
    try {
        appfw::Archive in(data, size);
        const uint32_t count = in.ReadCount();
        // Every object takes at least its 2-byte tag.
        if (count > in.Remaining() / 2)
            throw appfw::ArchiveException(appfw::ArchiveException::tooLarge);
        read.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            CObject* object = in.ReadObject(CkGraphObj::RuntimeClassOf());
            if (!object)
                continue;
            auto* obj = static_cast<CkGraphObj*>(object);
            // A reference back to an object read before: it cannot be
            // owned twice.
            if (!seen.insert(obj).second)
                throw appfw::ArchiveException(appfw::ArchiveException::badIndex);
            read.push_back(obj);
        }
    } catch (const appfw::ArchiveException& e) {
        discard();
        why = archiveFailureText(e.cause());
        return false;
    } catch (const std::bad_alloc&) {
        discard();
        why = "there is not enough memory";
        return false;
    } catch (...) {
        discard();
        why = "the clipboard data are damaged";
        return false;
    }
    objects.swap(read);
    return true;
}

std::vector<uint8_t> writeClipboardBlock(const std::vector<CkGraphObj*>& objects)
{
    std::vector<uint8_t> bytes;
    appfw::Archive out(bytes);
    out.WriteCount(static_cast<uint32_t>(objects.size()));
    for (const CkGraphObj* obj : objects)
        out.WriteObject(obj);
    out.Close();
    return bytes;
}

} // namespace ksovr

namespace {

using namespace ksovr;

constexpr const char kFormatPrefix[] = "CkGraphOverlay::";
// The picture beside the objects is left out beyond this size.
constexpr int kMaxPictureSide = 4096;

// Whether the clipboard holds objects in `format` (0: a format that could
// not be registered).
BOOL onClipboard(UINT format)
{
    return format && IsClipboardFormatAvailable(format) ? TRUE : FALSE;
}

HGLOBAL globalOf(const std::vector<uint8_t>& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes.empty() ? 1 : bytes.size());
    if (!h)
        return nullptr;
    void* p = GlobalLock(h);
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// A packed 24-bit bottom-up DIB of the objects drawn on white at their
// image coordinates; empty when they draw nothing or are too large.
std::vector<uint8_t> pictureOf(const std::vector<CkGraphObj*>& objects)
{
    CRect extent;
    for (CkGraphObj* obj : objects) {
        if (!(obj->GetStyle() & GOS_VISIBLE))
            continue;
        CRect e = drawnExtentOf(*obj);
        CRect u;
        u.UnionRect(extent, e);
        extent = u;
    }
    const int width = extent.Width() + 1, height = extent.Height() + 1;
    if (extent.IsRectEmpty() || width > kMaxPictureSide || height > kMaxPictureSide)
        return {};
    MemoryPicture picture(width, height);
    if (!picture.ready())
        return {};
    PatBlt(picture.dc(), 0, 0, width, height, WHITENESS);
    SetWindowOrgEx(picture.dc(), extent.left, extent.top, nullptr);
    CDC dc(picture.dc());
    for (CkGraphObj* obj : objects)
        if (obj->GetStyle() & GOS_VISIBLE)
            obj->Draw(&dc, GOD_BURN);
    SetWindowOrgEx(picture.dc(), 0, 0, nullptr);

    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t {3};
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + stride * static_cast<size_t>(height), 0);
    const BITMAPINFOHEADER header {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB,
        static_cast<DWORD>(stride * static_cast<size_t>(height)), 2835, 2835, 0, 0};
    std::memcpy(dib.data(), &header, sizeof header);
    for (int y = 0; y < height; ++y) {
        uint8_t* out = dib.data() + sizeof header + stride * static_cast<size_t>(height - 1 - y);
        const uint32_t* in = picture.row(y);
        for (int x = 0; x < width; ++x) {
            out[3 * x] = static_cast<uint8_t>(in[x] & 0xFF);
            out[3 * x + 1] = static_cast<uint8_t>((in[x] >> 8) & 0xFF);
            out[3 * x + 2] = static_cast<uint8_t>((in[x] >> 16) & 0xFF);
        }
    }
    return dib;
}

// The clipboard's bytes of a format, read whole; false when it is not there.
bool clipboardBytes(HWND owner, UINT format, std::vector<uint8_t>& bytes)
{
    if (!OpenClipboard(owner))
        return false;
    bool ok = false;
    if (HANDLE h = GetClipboardData(format)) {
        const size_t n = GlobalSize(h);
        if (const void* p = n ? GlobalLock(h) : nullptr) {
            try {
                bytes.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
                ok = true;
            } catch (...) {
                ok = false;
            }
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return ok;
}

HWND messageOwner(HWND view)
{
    if (!view || !IsWindow(view))
        return nullptr;
    HWND root = GetAncestor(view, GA_ROOT);
    return root ? root : view;
}

// Puts the selected objects (each followed by its label) on the clipboard;
// false when the clipboard was left as it was.
bool copySelection(CkGraphOverlay& overlay)
try {
    const std::vector<CkGraphObj*> selection = overlay.GetSelList();
    const UINT format = overlay.GetClipboardFormat();
    if (selection.empty() || !format)
        return false;
    std::vector<CkGraphObj*> list;
    std::unordered_set<const CkGraphObj*> listed;
    for (CkGraphObj* obj : selection) {
        overlay.NotifyOwner(obj, OVN_COPIED, 0);
        const auto& all = overlay.GetObjList();
        if (std::find(all.begin(), all.end(), obj) == all.end() || !listed.insert(obj).second)
            continue; // gone while its owner was told
        list.push_back(obj);
        if (CkGraphObj* label = obj->GetLabelObj(); label && listed.insert(label).second)
            list.push_back(label);
    }
    if (list.empty())
        return false;
    // Everything is made before the clipboard is touched: out of memory
    // leaves it as it was.
    HGLOBAL data = globalOf(writeClipboardBlock(list));
    if (!data)
        return false;
    HGLOBAL picture = nullptr;
    try {
        const std::vector<uint8_t> dib = pictureOf(list);
        if (!dib.empty())
            picture = globalOf(dib);
    } catch (const std::bad_alloc&) {
        picture = nullptr; // the objects travel without their picture
    }
    if (!OpenClipboard(overlay.GetOwnerHwnd())) {
        GlobalFree(data);
        if (picture)
            GlobalFree(picture);
        return false;
    }
    EmptyClipboard();
    const bool ok = SetClipboardData(format, data) != nullptr;
    if (!ok)
        GlobalFree(data);
    if (picture && !SetClipboardData(CF_DIB, picture))
        GlobalFree(picture);
    CloseClipboard();
    return ok;
} catch (const std::bad_alloc&) {
    return false; // not enough memory for the block: the clipboard is unchanged
}

} // namespace

void CkGraphOverlay::EditCopy()
{
    copySelection(*this);
}

UINT CkGraphOverlay::GetClipboardFormat(const char* toolbarName)
{
    const std::string name = std::string(kFormatPrefix) + (toolbarName ? toolbarName : "");
    return RegisterClipboardFormat(name.c_str());
}

UINT CkGraphOverlay::GetClipboardFormat(int kind)
{
    CString name;
    GenOvrName(name, kind);
    return GetClipboardFormat(name.c_str());
}

UINT CkGraphOverlay::GetClipboardFormat()
{
    CString name;
    GetToolbarName(name);
    return GetClipboardFormat(name.c_str());
}

BOOL CkGraphOverlay::EditCopy_OnUpdate()
{
    return m_selection.empty() ? FALSE : TRUE;
}

BOOL CkGraphOverlay::EditCut_OnUpdate()
{
    return EditCopy_OnUpdate();
}

BOOL CkGraphOverlay::EditClear_OnUpdate()
{
    return EditCopy_OnUpdate();
}

BOOL CkGraphOverlay::EditPaste_OnUpdate(const char* toolbarName)
{
    return onClipboard(GetClipboardFormat(toolbarName));
}

BOOL CkGraphOverlay::EditPaste_OnUpdate(int kind)
{
    return onClipboard(GetClipboardFormat(kind));
}

BOOL CkGraphOverlay::EditPaste_OnUpdate()
{
    return onClipboard(GetClipboardFormat());
}

void CkGraphOverlay::EditPaste()
try {
    const UINT format = GetClipboardFormat();
    if (!onClipboard(format))
        return;
    std::vector<uint8_t> bytes;
    if (!clipboardBytes(m_hView, format, bytes))
        return;
    std::vector<CkGraphObj*> list;
    std::string why;
    if (!readClipboardBlock(bytes.data(), bytes.size(), list, why)) {
        tellUser(messageOwner(m_hView), "Paste", "The objects on the clipboard cannot be pasted: " + why + ".");
        return;
    }

    InvalObjSel();
    while (!m_selection.empty())
        RemoveFromSelection(m_selection.back());

    std::vector<CkGraphObj*> pasted;
    pasted.reserve(list.size());
    try {
        m_objects.reserve(m_objects.size() + list.size()); // joining cannot fail half-way
    } catch (const std::bad_alloc&) {
        for (CkGraphObj* obj : list)
            delete obj;
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        CkGraphObj* obj = list[i];
        // Defaults and labels without their object are never pasted.
        if (obj->IsCategory(CAT_SYSTEM) || obj->IsCategory(CAT_LABEL)) {
            delete obj;
            continue;
        }
        obj->m_lID = ++m_lIDCounter;
        AdoptObj(obj);
        pasted.push_back(obj);
        if (obj->m_lLabelID == 0)
            continue;
        CkGraphObj* next = i + 1 < list.size() ? list[i + 1] : nullptr;
        if (next && next->IsCategory(CAT_LABEL) && !next->IsCategory(CAT_SYSTEM)
            && next->IsKindOf(CkGraphObjText::RuntimeClassOf())) {
            next->m_lID = ++m_lIDCounter;
            next->m_lLabelID = 0;
            next->m_dwStyle &= ~static_cast<DWORD>(GOS_LABEL_MASK);
            obj->m_lLabelID = next->m_lID;
            AdoptObj(next);
            pasted.push_back(next);
            ++i;
        } else {
            // The label did not travel: the object is pasted without one.
            obj->m_lLabelID = 0;
            obj->m_dwStyle &= ~static_cast<DWORD>(GOS_LABEL_MASK);
        }
    }

    for (CkGraphObj* obj : pasted) {
        if (obj->IsCategory(CAT_SYSTEM))
            continue;
        NotifyOwner(obj, OVN_CREATED, 0);
        NotifyOwner(obj, OVN_PASTED, 0);
        if (!obj->IsCategory(CAT_LABEL) && std::find(m_objects.begin(), m_objects.end(), obj) != m_objects.end())
            Select(obj, TRUE);
    }
    InvalObjSel();
    SetToolSelection();
} catch (const std::bad_alloc&) {
    // Out of memory while joining: what joined stays, owned by the overlay.
}

void CkGraphOverlay::EditClear()
{
    InvalObjSel();
    const std::vector<CkGraphObj*> selection = m_selection;
    for (CkGraphObj* obj : selection) {
        // The owner may have removed it when told of an earlier one.
        if (std::find(m_objects.begin(), m_objects.end(), obj) == m_objects.end())
            continue;
        NotifyOwner(obj, OVN_CLEARED, 0);
        if (std::find(m_objects.begin(), m_objects.end(), obj) != m_objects.end())
            RemoveSysObj(obj);
    }
}

void CkGraphOverlay::EditCut()
{
    // Clear only when the clipboard now holds the objects: a copy that
    // failed must not lose them.
    if (copySelection(*this))
        EditClear();
}
