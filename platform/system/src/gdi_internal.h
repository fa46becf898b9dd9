// Drawing objects of this process: device contexts and fonts.
//
// Every object lives in one table keyed by its 32-bit handle id.  A device
// context has a kind (printer today; memory bitmaps and windows later) and
// draws through a QPainter on the kind's paint device.
#pragma once

#include "vtsys/wingdi.h"

#include <QFont>
#include <QPainter>

#include <memory>
#include <string>

class QGuiApplication;

namespace vtsys::gdi {

enum class ObjectKind { Font, DeviceContext };

struct GdiObject {
    explicit GdiObject(ObjectKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    const ObjectKind kind;
    bool stock = false; // stock objects are never deleted
};

struct FontObject final : GdiObject {
    FontObject() : GdiObject(ObjectKind::Font) {}
    LOGFONT logFont{};
};

enum class DcKind { Printer };

class DeviceContext : public GdiObject {
public:
    explicit DeviceContext(DcKind k) : GdiObject(ObjectKind::DeviceContext), dcKind(k) {}
    const DcKind dcKind;

    // The painter while drawing is possible (a printer: between StartDoc
    // and EndDoc), else null.
    virtual QPainter* painter() = 0;
    virtual int deviceCaps(int index) const = 0;
    // Dots per inch, used to size fonts whose height is 0.
    virtual int dpiY() const = 0;

    HFONT font = nullptr; // selected font, null: the stock font
    COLORREF textColor = 0;
    int bkMode = OPAQUE;
};

// Registers an object and returns its handle id (never 0).
uint32_t addObject(std::unique_ptr<GdiObject> object);
// The object of a handle id, null when unknown.  The pointer stays valid
// until the object is deleted; drawing runs on one thread.
GdiObject* findObject(uint32_t id);
DeviceContext* findDc(HDC dc);
FontObject* findFont(HFONT font);
// Removes and destroys the object.
bool removeObject(uint32_t id);

// The device's default font (height 0: 10 points at the device's dpi).
HFONT stockFont();

// The font selected into a DC as a Qt font sized in device units.
QFont qtFontFor(const DeviceContext& dc);

// Text needs a QGuiApplication; one is created on first use when the
// process has none and kept for the life of the process.  False when it
// cannot be had (another kind of Qt application already exists).
bool ensureGuiApplication();

} // namespace vtsys::gdi
