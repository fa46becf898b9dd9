// The table of drawing objects, fonts and object selection.
#include "gdi_internal.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace vtsys::gdi {
namespace {

// Ids of drawing objects start high so that a stray small integer passed as
// a handle is never taken for one.
constexpr uint32_t kFirstId = 0x00010000;

// Owns every object; a handle carries only an id, so each use goes through a lookup here. Both
// objects and nextId are touched only under mutex.
struct ObjectTable {
    std::mutex mutex;
    std::unordered_map<uint32_t, std::unique_ptr<GdiObject>> objects;
    uint32_t nextId = kFirstId;
};

ObjectTable& table()
{
    static ObjectTable* t = new ObjectTable; // outlives static destructors
    return *t;
}

} // namespace

uint32_t addObject(std::unique_ptr<GdiObject> object)
{
    ObjectTable& t = table();
    std::lock_guard lock(t.mutex);
    // nextId can wrap past 0xFFFFFFFF to 0. The loop then steps over the ids below kFirstId and
    // over ids still in use.
    uint32_t id = t.nextId++;
    while (id < kFirstId || t.objects.count(id))
        id = t.nextId++;
    t.objects.emplace(id, std::move(object));
    return id;
}

// The pointer is borrowed: the table keeps ownership and the lock ends on return, so it is good
// only until removeObject takes the id out.
GdiObject* findObject(uint32_t id)
{
    ObjectTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(id);
    return it == t.objects.end() ? nullptr : it->second.get();
}

DeviceContext* findDc(HDC dc)
{
    GdiObject* o = findObject(vtHandleId(dc));
    return o && o->kind == ObjectKind::DeviceContext ? static_cast<DeviceContext*>(o) : nullptr;
}

FontObject* findFont(HFONT font)
{
    GdiObject* o = findObject(vtHandleId(font));
    return o && o->kind == ObjectKind::Font ? static_cast<FontObject*>(o) : nullptr;
}

bool removeObject(uint32_t id)
{
    // Declared outside the inner block so that the object outlives the lock; erasing the entry
    // then frees only an empty pointer.
    std::unique_ptr<GdiObject> doomed;
    {
        ObjectTable& t = table();
        std::lock_guard lock(t.mutex);
        auto it = t.objects.find(id);
        if (it == t.objects.end())
            return false;
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    // Destroyed outside the lock: a printer context ends its job here.
    doomed.reset();
    return true;
}

bool ensureGuiApplication()
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    // A plain QCoreApplication already exists, and Qt allows one application object per process,
    // so a GUI one can't be added.
    if (QCoreApplication::instance())
        return false;
    // With no display to connect to, Qt's usual platform plugins would abort the process at start.
    // The final 0 keeps a QT_QPA_PLATFORM that is already set.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt refers to argc and argv for as long as the application object lives, so they must be
    // static.
    static int argc = 1;
    static char arg0[] = "vistrel";
    static char* argv[] = {arg0, nullptr};
    // Kept for the life of the process: other parts of the system layer
    // share it, and tearing Qt down at exit only risks ordering faults.
    new QGuiApplication(argc, argv);
    return true;
}

HFONT stockFont()
{
    // Made once, on the first call, under the language's thread-safe static initialisation. The
    // stock flag makes DeleteObject leave it in the table, so the id stays valid.
    static const uint32_t id = [] {
        auto font = std::make_unique<FontObject>();
        font->stock = true;
        return addObject(std::move(font));
    }();
    return vtHandleFromId<HFONT>(id);
}

QFont qtFontFor(const DeviceContext& dc)
{
    // A context with no font, or one whose font has since been deleted, falls back to this zeroed
    // record and so to the default size.
    LOGFONT lf{};
    if (const FontObject* f = findFont(dc.font))
        lf = f->logFont;
    QFont font;
    const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    const int family = lf.lfPitchAndFamily & 0xF0;
    // One of these signs is enough: the face Courier with a pitch and family byte of 0 still
    // counts as fixed.
    const bool fixed = (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN ||
                       face == "Courier" || face == "Courier New";
    if (!face.empty())
        font.setFamily(QString::fromUtf8(face.c_str()));
    if (fixed) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        // The families are in order of preference, so a machine without Courier can still find a
        // monospaced face.
        if (face.empty() || face == "Courier" || face == "Courier New")
            font.setFamilies({QString::fromUtf8(face.empty() ? "Courier" : face.c_str()),
                              QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                              QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    } else if (family == FF_ROMAN) {
        font.setStyleHint(QFont::Serif);
    } else if (family == FF_SWISS) {
        font.setStyleHint(QFont::SansSerif);
    }
    // A negative height is the character height, a positive one the cell
    // height (character plus internal leading), 0 the device's default.
    int pixels = 0;
    // For example, -13 gives 13 pixels, 16 gives 16 * 5 / 6 = 13, and 0 at 96 dpi gives 10 * 96 /
    // 72 = 13. The max stops a height of 1 from dividing down to 0, which is no valid pixel size.
    if (lf.lfHeight < 0)
        pixels = -lf.lfHeight;
    else if (lf.lfHeight > 0)
        pixels = std::max(1, lf.lfHeight * 5 / 6);
    else
        pixels = std::max(1, 10 * dc.dpiY() / 72);
    font.setPixelSize(pixels);
    if (lf.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

} // namespace vtsys::gdi

using namespace vtsys::gdi;

VT_EXPORT HFONT CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return nullptr;
    auto font = std::make_unique<FontObject>();
    font->logFont = *lf;
    font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    return vtHandleFromId<HFONT>(addObject(std::move(font)));
}

VT_EXPORT HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                           DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                           DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                           DWORD pitchAndFamily, LPCSTR faceName)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // The copy stops one byte short of the field and lf starts zeroed, so a long name is cut but
    // still terminated.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

VT_EXPORT HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return nullptr;
    GdiObject* o = findObject(vtHandleId(object));
    if (!o || o->kind != ObjectKind::Font)
        return nullptr;
    // With nothing selected yet the stock font is returned, so the caller has a handle to select
    // back later.
    HFONT previous = dc->font ? dc->font : stockFont();
    dc->font = static_cast<HFONT>(object);
    return previous;
}

VT_EXPORT BOOL DeleteObject(HGDIOBJ object)
{
    GdiObject* o = findObject(vtHandleId(object));
    // Contexts are refused here; DeleteDC is their way out of the table.
    if (!o || o->kind == ObjectKind::DeviceContext)
        return FALSE;
    if (o->stock)
        return TRUE;
    return removeObject(vtHandleId(object)) ? TRUE : FALSE;
}

VT_EXPORT DWORD GetObjectType(HGDIOBJ object)
{
    GdiObject* o = findObject(vtHandleId(object));
    if (!o)
        return 0;
    return o->kind == ObjectKind::Font ? OBJ_FONT : OBJ_DC;
}
