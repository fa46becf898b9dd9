// The library's macro commands (VtWs...): the main program passes the file
// commands of a macro to MacroExecFunction with its argument block.  Each
// works on the main program's active image, or loads or saves a file.
#include "docio_internal.h"
#include "filedialogs.h"
#include "savelists.h"

#include "corimg_guards.h"
#include "vtimg/exportguard.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/datafile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The main program's argument block of MSG_MACRO_COMMAND (declared with the
// macro command library): a count, two reserved bytes, then the values in
// pointer-sized slots; texts are addresses of NUL-terminated text.
struct CommandArgs {
    SHORT argCount;
    WORD reserved;
    LONG_PTR values[20];
};

// Field codes of VtWsChangeDescription.
constexpr int kFieldTitle = 20, kFieldArtist = 21, kFieldDate = 22, kFieldDescription = 23, kFieldRange = 26,
              kFieldFileName = 29, kFieldCopyright = 1040;

struct Call {
    HWND main;
    const CommandArgs* args;
    ProgressCallback progress;

    int count() const { return args ? args->argCount : 0; }
    // A 16-bit integer argument, sign-extended.
    int integer(int i) const { return i < count() ? static_cast<SHORT>(args->values[i]) : 0; }
    const char* text(int i) const { return i < count() ? reinterpret_cast<const char*>(args->values[i]) : nullptr; }
    LRESULT request(WPARAM code, LPARAM lParam = 0) const
    {
        return main && IsWindow(main) ? SendMessage(main, MSG_APP_REQUEST, code, lParam) : 0;
    }
    // The active image's handle, kNoActiveImage when none.
    static constexpr CORIMG kNoActiveImage = -1;
    CORIMG activeImage() const
    {
        if (!main || !IsWindow(main))
            return kNoActiveImage;
        const LRESULT image = request(REQ_ACTIVE_IMAGE);
        return image >= 0 && image <= 0x7FFFFFFF ? static_cast<CORIMG>(image) : kNoActiveImage;
    }
    // The part of the image a save writes, as File Save As writes it: the
    // bounds of the active window's area of interest, or the whole image
    // when it has none.
    RECT saveRect(CORIMG image) const
    {
        RECT rect {};
        CorImgControl(image, COR_CTL_RECT, 0, 0, &rect);
        const RECT whole = rect;
        RECT bounds = whole;
        request(REQ_ACTIVE_IMAGE_RECT, reinterpret_cast<LPARAM>(&bounds));
        const RECT clipped {std::max(bounds.left, whole.left), std::max(bounds.top, whole.top),
            std::min(bounds.right, whole.right), std::min(bounds.bottom, whole.bottom)};
        if (clipped.left <= clipped.right && clipped.top <= clipped.bottom)
            rect = clipped;
        return rect;
    }
};

// Two numbers separated by blanks or commas (a tab alone does not separate
// them); false unless both are there.
bool parseRange(const char* text, double& low, double& high)
{
    char buffer[65] = {};
    std::memcpy(buffer, text, strnlen(text, 64));
    char* end = nullptr;
    low = std::strtod(buffer, &end);
    if (end == buffer)
        return false;
    char* p = end;
    bool separated = false;
    while (*p == ' ' || *p == ',' || *p == '\t') {
        separated = separated || *p != '\t';
        ++p;
    }
    if (!separated)
        return false;
    high = std::strtod(p, &end);
    return end != p;
}

int changeDescription(const Call& call)
{
    const CORIMG image = call.activeImage();
    if (image < 0)
        return STDFILE_MACRO_NO_IMAGE;
    const int field = call.integer(0);
    const char* text = call.text(1);
    if (!text)
        return STDFILE_MACRO_BAD_ARGUMENT;
    int code = 0;
    switch (field) {
    case kFieldTitle:
        code = COR_CTL_SET_TITLE;
        break;
    case kFieldArtist:
        code = COR_CTL_SET_AUTHOR;
        break;
    case kFieldDate:
        code = COR_CTL_SET_DATE;
        break;
    case kFieldDescription:
        code = COR_CTL_SET_COMMENT;
        break;
    case kFieldFileName:
        code = COR_CTL_SET_FILE_NAME;
        break;
    case kFieldCopyright:
        code = COR_CTL_SET_TEXT2;
        break;
    case kFieldRange: {
        double range[2] = {};
        if (parseRange(text, range[0], range[1])) {
            CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
            call.request(REQ_REDRAW_WINDOW, 0);
        }
        return 0;
    }
    default:
        return STDFILE_MACRO_BAD_ARGUMENT;
    }
    CorImgControl(image, code, 0, 0, const_cast<char*>(text));
    // A date in the form files keep becomes the date a save writes, as the
    // information dialog sets it.
    FILETIME when {};
    if (code == COR_CTL_SET_DATE && stdfile::fileTimeFromText(text, when))
        CorImgControl(image, COR_CTL_SET_DATE, 3, 0, &when);
    return 0;
}

int changeInfo(const Call& call)
{
    const CORIMG image = call.activeImage();
    if (image < 0)
        return STDFILE_MACRO_NO_IMAGE;
    const int axis = call.integer(0);
    if (axis != 24 && axis != 25)
        return STDFILE_MACRO_BAD_ARGUMENT;
    // Dots per inch, a macro Integer: 1 to 32767 (a larger value does not
    // reach here, the macro language refuses it as an overflow).
    const int dpi = call.integer(1);
    if (dpi < 1) {
        stdfile::showError(call.main,
            "VtWsChangeInfo: the resolution must be between 1 and 32767 dots per inch, not " + std::to_string(dpi)
                + ".");
        return STDFILE_MACRO_BAD_ARGUMENT;
    }
    CorImgControl(image, COR_CTL_SET_RESOLUTION, axis == 24 ? 1 : 2, DpmFromDpi(dpi), nullptr);
    return 0;
}

// The number after the comma of the image's format attribute.
int optionOfImage(CORIMG image)
{
    char format[COR_MAX_PATH] = {};
    CorImgControl(image, COR_CTL_FORMAT, 0, sizeof format, format);
    const char* comma = std::strchr(format, ',');
    return comma ? static_cast<WORD>(std::atoi(comma + 1)) : 0;
}

std::string imageFileName(CORIMG image)
{
    char name[COR_MAX_PATH] = {};
    CorImgControl(image, COR_CTL_FILE_NAME, 0, sizeof name, name);
    return name;
}

void setFormat(CORIMG image, const std::string& extension, int option)
{
    const std::string format = extension + "," + std::to_string(option);
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(format.c_str()));
}

// The kind of image of a class, as the refusal names it.
const char* kindOfClass(LONG cls)
{
    switch (cls) {
    case IMC_BILEVEL:
        return "black-and-white images";
    case IMC_GRAY:
        return "8-bit grey images";
    case IMC_PALETTE:
        return "palette images";
    case IMC_RGB:
        return "24-bit colour images";
    case IMC_GRAY12:
        return "12-bit grey images";
    case IMC_FLOAT:
        return "floating-point images";
    case IMC_GRAY16:
        return "16-bit grey images";
    case IMC_RGB36:
        return "36-bit colour images";
    case IMC_RGB48:
        return "48-bit colour images";
    default:
        return "this kind of image";
    }
}

// A save into a format that does not take the image's type (the
// registry's one table of them, savelists.h).
int cannotHold(const Call& call, const char* path, const FileFormatEntry& row, LONG cls)
{
    stdfile::showError(call.main,
        "Cannot save " + std::string(path) + ": files of the type ." + stdfile::extensionOf(row) + " cannot hold "
            + kindOfClass(cls) + ".");
    return STDFILE_MACRO_FAILED;
}

int saveAs(const Call& call)
{
    const CORIMG image = call.activeImage();
    const char* path = call.text(0);
    const char* format = call.text(1);
    if (image < 0)
        return 0;
    if (!path || !*path || !format || std::strlen(path) >= MAX_PATH)
        return STDFILE_MACRO_BAD_ARGUMENT;
    // An empty format is the one the name's extension says.
    const std::string wanted = *format ? std::string(format) : stdfile::pathExtension(path);
    const int index = stdfile::formatIndexFromExt(wanted.c_str());
    const FileFormatEntry* row = stdfile::formatEntry(index);
    if (!row) {
        stdfile::showError(
            call.main, "Cannot save " + std::string(path) + ": \"" + wanted + "\" is not a known file format.");
        return STDFILE_MACRO_FAILED;
    }
    LONG cls = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls);
    const HWND window = reinterpret_cast<HWND>(call.request(REQ_ACTIVE_WINDOW));
    int option = optionOfImage(image);
    // Another format than the one the image came from starts with option 1.
    // The rows are told by the names' extensions: the new file need not exist.
    const std::string old = imageFileName(image);
    bool carriedOver = false;
    if (!old.empty()
        && stdfile::formatIndexFromExt(stdfile::pathExtension(old).c_str())
            != stdfile::formatIndexFromExt(stdfile::pathExtension(path).c_str())) {
        option = 1;
        carriedOver = true;
    }
    char oldFormat[COR_MAX_PATH] = {};
    CorImgControl(image, COR_CTL_FORMAT, 0, sizeof oldFormat, oldFormat);
    const std::string oldExtension(oldFormat, std::strcspn(oldFormat, ","));
    carriedOver = carriedOver || stdfile::formatIndexFromExt(oldExtension.c_str()) != index;
    // An option that came from another format must be one the new row
    // offers for the class it stores, as the Save As dialog would have
    // chosen it; within a format the option stays as the file had it.
    stdfile::SaveForm form {};
    if (!(row->HandlerFlags & FF_AVI)) {
        if (!stdfile::chooseSaveForm(*row, static_cast<int>(cls), option, form))
            return cannotHold(call, path, *row, cls);
        if (carriedOver)
            option = form.option;
    }
    setFormat(image, stdfile::extensionOf(*row), option);
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path));
    const LRESULT docId = window ? call.request(REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)) : 0;
    // The area of interest is saved as File Save As saves it, so that a
    // recorded Save As replays to the same file.
    const RECT area = call.saveRect(image);
    const LONG rect[4] = {area.left, area.top, area.right, area.bottom};
    const LONG rc = StdFilePut(call.main, docId > 0 ? static_cast<LONG>(docId) : 0, image, rect, call.progress);
    if (rc != 0) {
        // Nothing was written: the image keeps the name and format it had.
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(old.c_str()));
        CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, oldFormat);
        return STDFILE_MACRO_FAILED;
    }
    return 0;
}

int saveEx(const Call& call)
{
    const CORIMG image = call.activeImage();
    const char* path = call.text(0);
    const char* format = call.text(1);
    if (image < 0)
        return 0;
    if (!path || !*path || !format || std::strlen(path) >= 520)
        return STDFILE_MACRO_BAD_ARGUMENT;
    SaveRequest request;
    stdfile::initSaveRequest(call.main, request);
    if (const HWND window = reinterpret_cast<HWND>(call.request(REQ_ACTIVE_WINDOW))) {
        const LRESULT docId = call.request(REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window));
        request.DocId = docId > 0 ? static_cast<unsigned>(docId) : 0;
    }
    const RECT rect = call.saveRect(image);
    const LONG sides[4] = {rect.left, rect.top, rect.right, rect.bottom};
    if (!stdfile::fillSaveRequest(request, image, sides, false))
        return STDFILE_MACRO_FAILED;
    std::strcpy(request.Path, path);
    request.FormatIndex = stdfile::formatIndexFromExt(format);
    if (request.FormatIndex < 0) {
        stdfile::showError(
            call.main, "Cannot save " + std::string(path) + ": \"" + format + "\" is not a known file format.");
        return STDFILE_MACRO_FAILED;
    }
    // The image types a format takes are those VtWsSaveAs and the Save As
    // dialog offer for it.
    const FileFormatEntry* row = stdfile::formatEntry(request.FormatIndex);
    stdfile::SaveForm form {};
    if (row && !(row->HandlerFlags & FF_AVI)
        && !stdfile::chooseSaveForm(*row, static_cast<int>(request.ImageClass), call.integer(2), form))
        return cannotHold(call, path, *row, static_cast<LONG>(request.ImageClass));
    request.Option = call.integer(2);
    request.FileBits = static_cast<unsigned>(call.integer(3));
    request.BilevelMethod = request.BilevelParam = 0;
    if (stdfile::saveImageFile(call.main, request, image, rect, call.progress) < 0)
        return STDFILE_MACRO_FAILED;
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path));
    if (const HWND window = reinterpret_cast<HWND>(call.request(REQ_ACTIVE_WINDOW))) {
        std::string name = stdfile::fileNameOnly(path);
        WindowTextRequest title {window, name.data(), 0, 1};
        call.request(REQ_WINDOW_TEXT, reinterpret_cast<LPARAM>(&title));
    }
    if (const FileFormatEntry* entry = stdfile::formatEntry(request.FormatIndex))
        setFormat(image, stdfile::extensionOf(*entry), request.Option);
    return 0;
}

// The rectangle of frame 0 of a file in a new image window: its document id.
// The loader cuts the rectangle out of the file, so the part keeps the file's
// resolution, texts and calibration and says where it was cut from; readers
// of their own formats load the whole frame, which is cut here.
int loadPreview(const Call& call)
{
    const char* path = call.text(0);
    const char* format = call.text(1);
    if (!path || !*path || std::strlen(path) >= MAX_PATH)
        return STDFILE_MACRO_FAILED;
    int error = 0;
    const int index
        = format && *format ? stdfile::formatIndexFromExt(format) : stdfile::formatIndexFromFile(path, &error);
    if (index < 0)
        return STDFILE_MACRO_FAILED;
    LoadRequest request;
    stdfile::initLoadRequest(call.main, request);
    std::strcpy(request.Path, path);
    request.FormatIndex = index;
    const RECT rect {call.integer(2), call.integer(3), call.integer(4), call.integer(5)};
    request.CropRect[0] = rect.left;
    request.CropRect[1] = rect.top;
    request.CropRect[2] = rect.right;
    request.CropRect[3] = rect.bottom;
    request.FirstFrame = 0;
    request.FrameCount = 1;
    // The crop is this load's alone: the flag of the preview dialog is kept.
    LoadSelection& selection = stdfile::loadSelection();
    const auto previewCrop = selection.PreviewCrop;
    selection.PreviewCrop = 1;
    const LONG loaded = stdfile::loadImageFile(call.main, request, -1, call.progress);
    selection.PreviewCrop = previewCrop;
    if (loaded < 0)
        return STDFILE_MACRO_FAILED;
    corimg::ImageOwner whole(loaded);
    LONG cropTag = 0;
    const bool cut = CorImgGetDataSize(loaded, -928, &cropTag) == 0 && cropTag > 0;
    CORIMG image = loaded;
    corimg::ImageOwner part;
    RECT bounds {};
    CorImgControl(loaded, COR_CTL_RECT, 0, 0, &bounds);
    if (!cut && rect.right >= rect.left && rect.bottom >= rect.top
        && (rect.left != bounds.left || rect.top != bounds.top || rect.right != bounds.right
            || rect.bottom != bounds.bottom)) {
        corimg::AreaOwner area(CorImgOpenArea(loaded, COR_ACCESS_READ, &rect));
        if (!area)
            return STDFILE_MACRO_FAILED;
        WORD size[2] = {};
        LONG cls = 0;
        CorImgAreaInfo(area.get(), COR_CTL_AREA_SIZE, 0, 0, size);
        CorImgControl(loaded, COR_CTL_TYPE, 0, 0, &cls);
        part.reset(CorImgCreate(size[0], size[1], cls, 0));
        if (!part)
            return STDFILE_MACRO_FAILED;
        corimg::AreaOwner target(CorImgOpenArea(part.get(), COR_ACCESS_READWRITE, nullptr));
        std::vector<BYTE> row(static_cast<size_t>(CorImgLineBytes(size[0], cls)));
        for (int y = 0; y < size[1]; ++y)
            if (CorImgReadRow(area.get(), y, row.data(), 0) != 0 || CorImgWriteRow(target.get(), y, row.data(), 0) != 0)
                return STDFILE_MACRO_FAILED;
        BYTE palette[768];
        if (CorImgControl(loaded, COR_CTL_PALETTE, 0, 0, palette) == 0)
            CorImgControl(part.get(), COR_CTL_SET_PALETTE, 0, 0, palette);
        image = part.get();
    }
    const HWND window = reinterpret_cast<HWND>(call.request(REQ_OPEN_IMAGE_WINDOW, image));
    if (!window)
        return STDFILE_MACRO_FAILED;
    // The window owns the image now.
    (void)(image == loaded ? whole.release() : part.release());
    const LRESULT docId = call.request(REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window));
    return docId >= 0 ? static_cast<int>(docId) : STDFILE_MACRO_FAILED;
}

} // namespace

VT_EXPORT int MacroExecFunction(HWND mainWindow, int command, void* args, ProgressCallback* progress)
try {
    const Call call {
        stdfile::libraryWindow(mainWindow), static_cast<const CommandArgs*>(args), progress ? *progress : nullptr};
    switch (command) {
    case 23000:
        return changeDescription(call);
    case 23010:
        return changeInfo(call);
    case 23020:
        return stdfile::runConvertFileCommand(call.main, call.args, call.progress);
    case 23190:
        return loadPreview(call);
    case 23290:
        return saveAs(call);
    case 23300:
        return saveEx(call);
    case 23370:
        StdFileSetCheckRes(static_cast<SHORT>(call.integer(0) + 1));
        return 0;
    case 23380:
        stdfile::loadSelection().Stretch = call.integer(0) != 0 ? 1 : 0;
        return 0;
    default:
        return 0;
    }
}
VT_EXPORT_GUARD(STDFILE_MACRO_FAILED)
