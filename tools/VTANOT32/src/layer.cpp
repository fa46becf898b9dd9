// The annotation layer: finding, binding, storing, showing and burning the
// overlay of each image, and the per-class defaults in the settings.
#include "layer.h"

#include "commands.h"
#include "dialog.h"
#include "task.h"

#include "corimg.h"
#include "ksovr50/graphpoly.h"
#include "ksovr50/graphrect.h"
#include "ksovr50/graphtext.h"
#include "ksovr50/ovrstorage.h"
#include "kspfx/host.h"
#include "vtfile32_docio.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/errors.h"
#include "vtutil/resources.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace annot {
namespace {

// The tool's texts in its string table: the burn's question, the
// property sheet's caption, the burn's undo title.
const VtStringEntry kStrings[] = {
    {kBurnQuestion,
        "すべての注釈を画像データに書き込みます。書き込んだ注釈は後から編集できません。\n"
        "焼き付けは[編集]メニューの[元に戻す]で取り消せます。\n続行しますか?"},
    {kSheetCaption, "注釈のプロパティ"},
    {kUndoTitle, "注釈の焼き付け"},
};
const vtutil::StringTable g_strings(kStrings);

HINSTANCE module()
{
    // The address of this very function lies inside the library, so the lookup gives the module
    // that holds the code and not the program that loaded it. It is done at the first call and the
    // result kept.
    static const HINSTANCE instance = vtsysModuleFromAddress(reinterpret_cast<const void*>(&module));
    return instance;
}

std::string text(int id)
{
    return vtutil::LoadText(module(), static_cast<UINT>(id));
}

// The keys of one shape class's defaults.
struct ShapeKeys {
    const CRuntimeClass* cls;
    const char* prefix;
    bool endings;
};

// A prefix goes before the setting's name: the line's pen colour is stored as "LinePenColor", the
// rounded rectangle's as "RRectPenColor". Renaming a prefix cuts users off from the values they
// have saved. The text class is left out because its keys differ; LoadDefaults and SaveDefaults
// treat it on their own. The table is static because its address outlives the call.
const ShapeKeys* shapeKeys(size_t& count)
{
    static const ShapeKeys keys[] = {
        {RUNTIME_CLASS(CkGraphObjLine), "Line", true},
        {RUNTIME_CLASS(CkGraphObjPoly), "Poly", true},
        {RUNTIME_CLASS(CkGraphObjRect), "Rect", false},
        {RUNTIME_CLASS(CkGraphObjRRect), "RRect", false},
        {RUNTIME_CLASS(CkGraphObjEllipse), "Ellipse", false},
    };
    count = sizeof keys / sizeof keys[0];
    return keys;
}

// `visit` called with the keys and the default object of each shape class
// the overlay has one of.
template<class Visit> void eachShapeDefault(CkGraphOverlay& overlay, Visit visit)
{
    // Loading and saving both walk the shapes through here and so skip the same ones: a class
    // without a default object gets no values and leaves its stored settings untouched.
    size_t count = 0;
    const ShapeKeys* shapes = shapeKeys(count);
    for (size_t i = 0; i < count; ++i)
        if (CkGraphObj* obj = overlay.GetDefaultObj(shapes[i].cls, 0))
            visit(shapes[i], *obj);
}

// A COLORREF holds blue, green and red from the high byte to the low one: 0xFFFF is red 255 with
// green 255, yellow, and 0xFF00 is green 255 alone.
constexpr COLORREF kDefaultPen = 0xFFFF;
constexpr COLORREF kDefaultBrush = 0xFF00;
// This and kStyleKeepText are separate bits (8 and 4) of an object's style, so that either can be
// changed without touching the other.
constexpr int kStyleUseAsDefault = 8;
constexpr int kStyleKeepText = 4;
// Counts the closing zero: at most 511 bytes of text are saved or loaded.
constexpr size_t kLastTextSize = 512;

std::string key(const char* prefix, const char* name)
{
    return std::string(prefix) + name;
}

// An existing dialog wins over the stored setting, since its check box may have changed after the
// last save. Without a dialog the setting decides, and a missing setting means off.
bool keepTextFlag(CAnnotTask& task)
{
    if (CDlgAnnotation* d = task.dialog(false))
        return d->keepText();
    const CkSetting settings(task.MainWindow(), kTaskName);
    return settings.GetInt("Keep Text", 0) != 0;
}

} // namespace

// The line end is added here, so callers pass the bare text.
void SayOnOutputWindow(const char* line)
{
    VtOutputShow(1);
    VtOutput((std::string(line) + "\r\n").c_str());
}

// The one table of kinds and classes; KindOfObject searches it backwards, so a new kind is entered
// here once.
const CRuntimeClass* ClassOfKind(int kind)
{
    switch (kind) {
    case kObjLine:
        return RUNTIME_CLASS(CkGraphObjLine);
    case kObjRect:
        return RUNTIME_CLASS(CkGraphObjRect);
    case kObjRoundRect:
        return RUNTIME_CLASS(CkGraphObjRRect);
    case kObjEllipse:
        return RUNTIME_CLASS(CkGraphObjEllipse);
    case kObjText:
        return RUNTIME_CLASS(CkGraphObjText);
    case kObjPoly:
        return RUNTIME_CLASS(CkGraphObjPoly);
    default:
        return nullptr;
    }
}

int KindOfObject(const CkGraphObj* obj)
{
    if (!obj)
        return 0;
    const CRuntimeClass* cls = obj->GetRuntimeClass();
    // Compares for the same class and not with IsKindOf, so an object of a derived class gives 0
    // instead of its base's kind. The loop needs the kinds to stay contiguous from kObjLine (1) to
    // kObjPoly (6).
    for (int kind = kObjLine; kind <= kObjPoly; ++kind)
        if (cls == ClassOfKind(kind))
            return kind;
    return 0;
}

CkGraphOverlay* AttachedOverlay(LONG image, bool* missing)
{
    if (missing)
        *missing = false;
    if (image < 0)
        return nullptr;
    LONG size = 0;
    const int found = CorImgGetDataSize(image, kImageTag, &size);
    // Only this result sets `missing`. A tag of the wrong size, a null pointer or an object of
    // another class returns null with `missing` false, which keeps FindActiveOverlay from putting
    // a new overlay over a tag it cannot read.
    if (found == COR_ERR_NO_DATA) {
        if (missing)
            *missing = true;
        return nullptr;
    }
    // The tag's data is the overlay's pointer itself, so anything but the size of a pointer (4
    // bytes in a 32-bit build) cannot be one.
    if (found != 0 || size != static_cast<LONG>(sizeof(void*)))
        return nullptr;
    void* pointer = nullptr;
    if (CorImgGetData(image, kImageTag, &pointer) != 0 || !pointer)
        return nullptr;
    // FindActiveOverlay stores the address of a CkGraphOverlay, read back here as a CObject; this
    // needs the CObject base at the start of the object. The run-time class is then checked before
    // the cast down.
    auto* object = static_cast<CObject*>(pointer);
    if (!object->IsKindOf(RUNTIME_CLASS(CkGraphOverlay)))
        return nullptr;
    return static_cast<CkGraphOverlay*>(object);
}

// Without an active image window nothing is done: the overlay stays unbound and gets no defaults.
// The tool dialog is made here if there is none yet, because it becomes the overlay's owner.
void InitOverlayForActiveWindow(CAnnotTask& task, CkGraphOverlay* overlay)
{
    const HWND window = pfx::ActiveWindow(task.MainWindow());
    if (!overlay || !window)
        return;
    overlay->OnInitialUpdate(window, &ImageWindowPointConvert);
    overlay->SetOwnerDlg(task.dialog(true));
    overlay->SetPropSheetTitle(text(kSheetCaption).c_str());
    overlay->SetZoom(pfx::WindowZoomPercent(task.MainWindow(), window), FALSE);
    overlay->OnActivateView(TRUE);
    LoadDefaults(task, overlay);
}

// Leaves out three steps of InitOverlayForActiveWindow: the owner dialog, the caption of the
// property sheet and OnActivateView. A drawing command therefore does not bring up the tool dialog
// through this call.
void BindTemporaryOverlay(CAnnotTask& task, CkGraphOverlay* overlay)
{
    const HWND window = pfx::ActiveWindow(task.MainWindow());
    if (!overlay || !window)
        return;
    overlay->OnInitialUpdate(window, &ImageWindowPointConvert);
    overlay->SetZoom(pfx::WindowZoomPercent(task.MainWindow(), window), FALSE);
    LoadDefaults(task, overlay);
}

CkGraphOverlay* FindActiveOverlay(CAnnotTask& task, bool create)
{
    const LONG image = pfx::ActiveImage(task.MainWindow());
    if (image < 0)
        return nullptr;
    bool missing = false;
    CkGraphOverlay* overlay = AttachedOverlay(image, &missing);
    if (!overlay && missing && create) {
        auto* made = new (std::nothrow) CkGraphOverlay(kOverlayKind, task.dialog(true));
        if (!made)
            return nullptr;
        // Bound and given its defaults before it is attached, so the image does not carry a
        // half-prepared overlay. Until the attaching succeeds this function owns the object, hence
        // the delete on failure; afterwards it belongs to the image's tag and goes with
        // dropImageOverlay.
        InitOverlayForActiveWindow(task, made);
        void* pointer = made;
        if (CorImgSetLocalData(image, &pointer, static_cast<LONG>(sizeof pointer), kImageTag, -1) != 0) {
            delete made;
            return nullptr;
        }
        overlay = made;
    }
    // Set at each call and not only for a new overlay, because the window may have been zoomed
    // since the last one.
    if (overlay)
        overlay->SetZoom(pfx::WindowZoomPercent(task.MainWindow(), pfx::ActiveWindow(task.MainWindow())), TRUE);
    return overlay;
}

CkGraphOverlay* FindWindowOverlay(CAnnotTask& task, HWND window)
{
    if (!window)
        return nullptr;
    const LONG image = pfx::WindowImage(task.MainWindow(), window);
    CkGraphOverlay* overlay = AttachedOverlay(image);
    if (!overlay)
        return nullptr;
    // No owner window means the overlay has not been bound yet. The steps resemble
    // InitOverlayForActiveWindow but use `window`, which need not be the active one, and end by
    // invalidating the objects so that they get drawn.
    if (!overlay->GetOwnerHwnd()) {
        // Read from a file: bound to its window at the window's first event.
        overlay->OnInitialUpdate(window, &ImageWindowPointConvert);
        LoadDefaults(task, overlay);
        overlay->SetOwnerDlg(task.dialog(true));
        overlay->SetPropSheetTitle(text(kSheetCaption).c_str());
        overlay->InvalObjAll();
    }
    overlay->SetZoom(pfx::WindowZoomPercent(task.MainWindow(), window), TRUE);
    return overlay;
}

void LoadDefaults(CAnnotTask& task, CkGraphOverlay* overlay)
{
    if (!overlay)
        return;
    const CkSetting s(task.MainWindow(), kTaskName);
    // The base class uses the bare keys. The shapes do not fall back on them: if "LinePenColor" is
    // missing, the line gets kDefaultPen even when "PenColor" is stored.
    if (CkGraphObj* base = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObj), 0)) {
        base->SetPenColor(static_cast<COLORREF>(s.GetInt("PenColor", kDefaultPen)));
        base->SetPenWidth(s.GetInt("PenWidth", 1));
        base->SetRectStyle(s.GetInt("RectStyle", 0));
        base->SetBrushColor(static_cast<COLORREF>(s.GetInt("BrushColor", kDefaultBrush)));
    }
    eachShapeDefault(*overlay, [&](const ShapeKeys& k, CkGraphObj& obj) {
        obj.SetPenColor(static_cast<COLORREF>(s.GetInt(key(k.prefix, "PenColor").c_str(), kDefaultPen)));
        obj.SetPenWidth(s.GetInt(key(k.prefix, "PenWidth").c_str(), 1));
        obj.SetPenStyle(s.GetInt(key(k.prefix, "PenStyle").c_str(), 0));
        obj.SetRectStyle(s.GetInt(key(k.prefix, "RectStyle").c_str(), 0));
        obj.SetBrushColor(static_cast<COLORREF>(s.GetInt(key(k.prefix, "BrushColor").c_str(), kDefaultBrush)));
        if (k.endings) {
            obj.SetLineEnding(0, s.GetInt(key(k.prefix, "LineEndingStart").c_str(), 0));
            obj.SetLineEnding(1, s.GetInt(key(k.prefix, "LineEndingEnd").c_str(), 0));
        }
        obj.SetZoomFlag(s.GetInt(key(k.prefix, "ZoomFlag").c_str(), 1) != 0);
        // ModifyStyle takes the bits to clear first and the bits to set second. Both branches are
        // needed, as the default object may still carry the bit from an earlier load.
        if (s.GetInt(key(k.prefix, "UseAsDefault").c_str(), 0) != 0)
            obj.ModifyStyle(0, kStyleUseAsDefault);
        else
            obj.ModifyStyle(kStyleUseAsDefault, 0);
    });
    auto* textObj = static_cast<CkGraphObjText*>(overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjText), 0));
    if (!textObj)
        return;
    textObj->SetRectStyle(s.GetInt("TextStyle", 3));
    textObj->SetTextColor(static_cast<COLORREF>(s.GetInt("TextColor", kDefaultPen)));
    textObj->SetBrushColor(static_cast<COLORREF>(s.GetInt("TextBrushColor", 0x808080)));
    textObj->SetBoolParam(BP_WORDWRAP, s.GetInt("TextWordBreak", 0));
    textObj->SetBoolParam(BP_AUTOSIZE, s.GetInt("TextAutoSize", 1));
    textObj->SetBoolParam(BP_CENTERED, s.GetInt("TextCentered", 0));
    textObj->SetZoomFlag(s.GetInt("TextZoomFlag", 1) != 0);
    if (s.GetInt("TextUseAsDefault", 0) != 0)
        textObj->ModifyStyle(0, kStyleUseAsDefault);
    else
        textObj->ModifyStyle(kStyleUseAsDefault, 0);
    if (keepTextFlag(task))
        textObj->ModifyStyle(0, kStyleKeepText);
    else
        textObj->ModifyStyle(kStyleKeepText, 0);
    // Cut on loading as well as on saving, since the settings may hold a longer text.
    // WholeCharacterBytes gives the length to keep, so that a character of several bytes is not
    // split at the limit of 511.
    std::string last = s.GetString("LastText", "");
    last.resize(WholeCharacterBytes(last.data(), last.size(), kLastTextSize - 1));
    textObj->SetText(last.c_str(), TRUE);
    LOGFONT font {};
    // With nothing saved the font is Arial, height 20, weight 400 (normal), in the system's
    // character set; the zeros leave the other choices to GDI.
    font.lfHeight = s.GetInt("FontHeight", 20);
    font.lfWidth = s.GetInt("FontWidth", 0);
    font.lfEscapement = s.GetInt("FontEscapement", 0);
    font.lfOrientation = s.GetInt("FontOrientation", 0);
    font.lfWeight = s.GetInt("FontWeight", 400);
    font.lfItalic = static_cast<BYTE>(s.GetInt("FontItalic", 0));
    font.lfUnderline = static_cast<BYTE>(s.GetInt("FontUnderline", 0));
    font.lfStrikeOut = static_cast<BYTE>(s.GetInt("FontStrikeOut", 0));
    font.lfCharSet = static_cast<BYTE>(s.GetInt("FontCharSet", GetSystemCharset()));
    font.lfOutPrecision = static_cast<BYTE>(s.GetInt("FontOutPrecision", 0));
    font.lfClipPrecision = static_cast<BYTE>(s.GetInt("FontClipPrecision", 0));
    font.lfQuality = static_cast<BYTE>(s.GetInt("FontQuality", 0));
    font.lfPitchAndFamily = static_cast<BYTE>(s.GetInt("FontPitchAndFamily", 0));
    const std::string face = s.GetString("FontFaceName", "Arial");
    // The structure was zeroed and at most LF_FACESIZE - 1 (31) bytes are copied, so the face name
    // keeps its closing zero.
    std::memcpy(font.lfFaceName, face.data(), WholeCharacterBytes(face.data(), face.size(), LF_FACESIZE - 1));
    textObj->SetLogfont(font);
}

void SaveDefaults(CAnnotTask& task)
{
    // The values come from the default objects of the active image's overlay. If the image has
    // none, one is made and attached just for this, filled from the settings by LoadDefaults.
    // Without an active image nothing is saved.
    CkGraphOverlay* overlay = FindActiveOverlay(task, true);
    if (!overlay)
        return;
    CkSetting s(task.MainWindow(), kTaskName);
    if (CkGraphObj* base = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObj), 0)) {
        s.SetInt("PenColor", static_cast<int>(base->GetPenColor()));
        s.SetInt("PenWidth", base->GetPenWidth());
        s.SetInt("RectStyle", base->GetRectStyle());
        s.SetInt("BrushColor", static_cast<int>(base->GetBrushColor()));
    }
    // The keys here must match those in LoadDefaults letter for letter; a key changed on one side
    // only makes the value fall back to its default at the next load.
    eachShapeDefault(*overlay, [&](const ShapeKeys& k, CkGraphObj& obj) {
        s.SetInt(key(k.prefix, "PenColor").c_str(), static_cast<int>(obj.GetPenColor()));
        s.SetInt(key(k.prefix, "PenWidth").c_str(), obj.GetPenWidth());
        s.SetInt(key(k.prefix, "PenStyle").c_str(), obj.GetPenStyle());
        s.SetInt(key(k.prefix, "RectStyle").c_str(), obj.GetRectStyle());
        s.SetInt(key(k.prefix, "BrushColor").c_str(), static_cast<int>(obj.GetBrushColor()));
        if (k.endings) {
            s.SetInt(key(k.prefix, "LineEndingStart").c_str(), obj.GetLineEnding(0));
            s.SetInt(key(k.prefix, "LineEndingEnd").c_str(), obj.GetLineEnding(1));
        }
        s.SetInt(key(k.prefix, "ZoomFlag").c_str(), obj.GetZoomFlag() ? 1 : 0);
        s.SetInt(key(k.prefix, "UseAsDefault").c_str(), obj.IsStyle(kStyleUseAsDefault) ? 1 : 0);
    });
    auto* textObj = static_cast<CkGraphObjText*>(overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjText), 0));
    if (!textObj)
        return;
    s.SetInt("TextStyle", textObj->GetRectStyle());
    s.SetInt("TextColor", static_cast<int>(textObj->GetTextColor()));
    s.SetInt("TextBrushColor", static_cast<int>(textObj->GetBrushColor()));
    s.SetInt("TextWordBreak", textObj->GetBoolParam(BP_WORDWRAP));
    s.SetInt("TextAutoSize", textObj->GetBoolParam(BP_AUTOSIZE));
    s.SetInt("TextCentered", textObj->GetBoolParam(BP_CENTERED));
    s.SetInt("TextZoomFlag", textObj->GetZoomFlag() ? 1 : 0);
    s.SetInt("TextUseAsDefault", textObj->IsStyle(kStyleUseAsDefault) ? 1 : 0);
    // Taken from the text object's style, not from the dialog's check box. The key has a space,
    // unlike its neighbours, and must agree with the one keepTextFlag reads.
    s.SetInt("Keep Text", textObj->IsStyle(kStyleKeepText) ? 1 : 0);
    std::string last = textObj->GetText();
    last.resize(WholeCharacterBytes(last.data(), last.size(), kLastTextSize - 1));
    s.SetString("LastText", last.c_str());
    LOGFONT font {};
    textObj->GetLogfont(font);
    s.SetInt("FontHeight", font.lfHeight);
    s.SetInt("FontWidth", font.lfWidth);
    s.SetInt("FontEscapement", font.lfEscapement);
    s.SetInt("FontOrientation", font.lfOrientation);
    s.SetInt("FontWeight", font.lfWeight);
    s.SetInt("FontItalic", font.lfItalic);
    s.SetInt("FontUnderline", font.lfUnderline);
    s.SetInt("FontStrikeOut", font.lfStrikeOut);
    s.SetInt("FontCharSet", font.lfCharSet);
    s.SetInt("FontOutPrecision", font.lfOutPrecision);
    s.SetInt("FontClipPrecision", font.lfClipPrecision);
    s.SetInt("FontQuality", font.lfQuality);
    s.SetInt("FontPitchAndFamily", font.lfPitchAndFamily);
    s.SetString("FontFaceName", font.lfFaceName);
}

void ShowAnnotations(CAnnotTask& task, bool show, bool fromCheckBox)
{
    // The flag is set before the objects are invalidated, so that the repaint finds the new state.
    // The current tool is a static of the library and is given up for all images at once.
    task.setShowFlag(show);
    CkGraphTool::c_nTool = 0;
    for (const pfx::ImageWindow& w : pfx::ImageWindows(task.MainWindow())) {
        // Uses AttachedOverlay and not FindWindowOverlay: an overlay still unbound is not bound by
        // a mere change of visibility, and images without annotations get none.
        if (CkGraphOverlay* overlay = AttachedOverlay(w.image)) {
            overlay->Deselect(nullptr);
            overlay->InvalObjAll();
        }
    }
    if (CDlgAnnotation* d = task.dialog(false))
        d->setShowState(show, fromCheckBox);
}

int BurnActiveOverlay(CAnnotTask& task, bool confirm)
{
    CkGraphOverlay* overlay = FindActiveOverlay(task, false);
    if (!overlay || overlay->GetObjCount(GO_ALL, nullptr, 0) == 0)
        return kBurnNothing;
    const HWND main = task.MainWindow();
    const HWND window = pfx::ActiveWindow(main);
    const LONG image = pfx::WindowImage(main, window);
    if (!window || image < 0)
        return kBurnNothing;
    CDlgAnnotation* d = task.dialog(false);
    const HWND dialogWindow = d ? d->hwnd() : nullptr;
    if (confirm) {
        // The tool window is a window of its own, so it is disabled to keep its buttons out of
        // reach during the question and the burn. Each way out after this point has to enable it
        // again.
        if (dialogWindow)
            EnableWindow(dialogWindow, FALSE);
        // No is the default button, so a hasty Enter does not burn. The last argument, 6, is the
        // value of IDYES.
        const int answer
            = PfxMessageBox(text(kBurnQuestion).c_str(), "", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 6);
        if (answer != IDYES) {
            if (dialogWindow)
                EnableWindow(dialogWindow, TRUE);
            return kBurnDeclined;
        }
    }
    WORD size[2] = {0, 0};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    // Kept in a named string because the request holds only a pointer to its characters, which
    // must live until pfx::Request returns.
    const std::string undoTitle = text(kUndoTitle);
    // The rectangle covers the whole image with its last column and row included: 640 by 480 gives
    // 0, 0, 639, 479. The step must be saved before the burn, while the pixels are still the old
    // ones.
    SaveUndoRequest undo {undoTitle.c_str(), RECT {0, 0, size[0] - 1, size[1] - 1}, window};
    pfx::Request(main, REQ_SAVE_UNDO, &undo);
    const BOOL burnt = PfxDoBurnOverlay(image, overlay);
    if (dialogWindow && confirm)
        EnableWindow(dialogWindow, TRUE);
    if (!burnt) {
        // The step kept nothing the burn changed.
        pfx::Request(main, REQ_DISCARD_UNDO, reinterpret_cast<LPARAM>(window));
        std::fprintf(stderr, "VtAnBurn: the annotations could not be written into the image\n");
        return kBurnFailed;
    }
    overlay->SetUserData(0);
    PfxRecordFunction("VtAnBurn()");
    InvalidateRect(window, nullptr, FALSE);
    pfx::Request(main, REQ_REDRAW_WINDOW, reinterpret_cast<LPARAM>(window));
    return kBurnDone;
}

namespace {

// The tag is overwritten with a null pointer before the overlay is deleted, so AttachedOverlay
// finds null there and not the address of a dead object. An image number below 0 is harmless,
// since AttachedOverlay answers null for it.
void dropImageOverlay(LONG image)
{
    CkGraphOverlay* overlay = AttachedOverlay(image);
    if (!overlay)
        return;
    void* empty = nullptr;
    CorImgSetLocalData(image, &empty, static_cast<LONG>(sizeof empty), kImageTag, -1);
    delete overlay;
}

} // namespace

void DropWindowOverlay(CAnnotTask& task, HWND window)
{
    dropImageOverlay(pfx::WindowImage(task.MainWindow(), window));
}

void DropAllOverlays(CAnnotTask& task)
{
    for (const pfx::ImageWindow& w : pfx::ImageWindows(task.MainWindow()))
        dropImageOverlay(w.image);
}

int FileEvent(CAnnotTask& task, WPARAM kind, DOCFILEIO* io)
{
    if (!io)
        return 0;
    if (io->writing)
        return PfxWriteObjectToFile(static_cast<int>(kind), io, kStorageId, kImageTag);
    // Whether the file holds annotations at all: only those that are there
    // and cannot be read are worth a line.
    bool stored = false;
    // The probe only decides about the message, not about the reading. For frames read one by one,
    // for a missing handle and for other kinds of file `stored` stays false, and a failed read
    // passes silently.
    if (!io->perFrame && io->handle) {
        if (kind == DOCFILEIO_WORKSPACE) {
            CString name;
            PfxGenStorageName(name, kStorageId);
            stored = StdDocGetStreamSize(io->window, io->handle, name.c_str()) != 0;
        } else if (kind == DOCFILEIO_TIFF) {
            stored = StdFileGetTagSize(0, io->handle, static_cast<WORD>(kStorageId)) > 0;
        }
    }
    CObject* object = nullptr;
    const BOOL read = PfxReadObjectFromFile(
        static_cast<int>(kind), io, kStorageId, kImageTag, object, RUNTIME_CLASS(CkGraphOverlay));
    // A read that reports success but gives no object also counts as unreadable here. The caller
    // gets the read's own result either way.
    if (read && object)
        static_cast<CkGraphOverlay*>(object)->OnActivateView(TRUE);
    else if (stored && task.MainWindow())
        SayOnOutputWindow("The annotations stored with this image cannot be read; the image is opened without them.");
    return read;
}

} // namespace annot
