// A tool's report object registered with the report interface (VTRPT32),
// reached by module name: the descriptor filled from the object's name and
// its items' texts, the object registered and its handler set.  Header
// only: the interface's own types come from the tool, which includes the
// interface's header; the kit does not stand on it.
//
//     constexpr pfx::ReportItemText kItems[] = {{"Plot", "輝度プロファイル", "輝度プロファイル", RPT_KIND_PICTURE}};
//     const LONG object = pfx::registerReportObject<RptObjectDesc, RptItem, RptObjHandlerProc>(
//         "キャリパー", kItems, &Handler, mainWindow);
#ifndef KSPFX_REPORTREGISTER_H
#define KSPFX_REPORTREGISTER_H

#include "kspfx/fieldtext.h"
#include "kspfx/host.h"

#include <cstddef>
#include <span>
#include <type_traits>

namespace pfx {

// One item of a report object as the tool names it.
struct ReportItemText {
    const char* name;
    const char* menuText;
    const char* description;
    LONG kind;
};

// The interface's object descriptor with room for `N` items of its item
// record `Item`.
template<class Item, size_t N> struct ReportDescriptor {
    LONG itemCount;
    char objectName[80];
    Item items[N];
};

// Registers an object named `name` (empty: served under its first item's
// name) holding `items`, whose requests `handler` answers with `window` as
// the owner of what it shows.  `ObjectDesc`, `Item` and `Handler` are the
// interface's object descriptor, item record and handler procedure.  The
// object's handle; 0 when the interface is not there, when it refuses the
// object or its handler (the object is then dropped again: an object
// nobody answers is not left listed), or for more items than `Capacity`.
template<class ObjectDesc, class Item, class Handler, size_t Capacity = 3>
LONG registerReportObject(
    const char* name, std::span<const ReportItemText> items, std::type_identity_t<Handler> handler, HWND window)
{
    using Descriptor = ReportDescriptor<Item, Capacity>;
    static_assert(offsetof(Descriptor, items) == offsetof(ObjectDesc, items), "report descriptor layout");
    using RegisterFn = LONG (*)(const ObjectDesc*);
    using HandlerFn = LONG (*)(LONG, Handler, HWND, UINT, LONG);
    using UnregisterFn = LONG (*)(LONG);
    if (items.size() > Capacity)
        return 0;
    auto registerFn = reinterpret_cast<RegisterFn>(EntryOf("VTRPT32", "RegisterRptObject", true));
    auto handlerFn = reinterpret_cast<HandlerFn>(EntryOf("VTRPT32", "RegisterRptObjectHandler", true));
    if (!registerFn || !handlerFn)
        return 0;
    Descriptor d {};
    d.itemCount = static_cast<LONG>(items.size());
    copyField(d.objectName, sizeof d.objectName, name);
    for (size_t i = 0; i < items.size(); ++i) {
        copyField(d.items[i].name, sizeof d.items[i].name, items[i].name);
        copyField(d.items[i].menuText, sizeof d.items[i].menuText, items[i].menuText);
        copyField(d.items[i].description, sizeof d.items[i].description, items[i].description);
        d.items[i].kind = items[i].kind;
    }
    // A negative answer is a refusal (no descriptor, no service, no
    // memory), not a handle.
    const LONG object = registerFn(reinterpret_cast<const ObjectDesc*>(&d));
    if (object <= 0)
        return 0;
    if (handlerFn(object, handler, window, 0, 0) != 0) {
        if (auto drop = reinterpret_cast<UnregisterFn>(EntryOf("VTRPT32", "UnregisterRptObject", false)))
            drop(object);
        return 0;
    }
    return object;
}

} // namespace pfx

#endif
