// Requests on window titles, image and area attributes and the menu item
// table.
#include "vtproto/appmsg.h"
#include "model/menu.h"
#include "vtproto/apprequest.h"
#include "requests/handlers.h"

#include "corimg.h"

#include <cstring>
#include <string>

namespace {

constexpr size_t kTitleBuffer = REQ_TEXT_BUFFER_SIZE; // the caller's output buffer
constexpr size_t kTitleRoom = 10;                     // kept free beside name and format

// The format with its first "%s" replaced by the name and "%%" by '%',
// cut to fit the output buffer.  Other '%' sequences are copied as they
// stand: the name is the only argument there is.
void writeTitle(const char* format, const std::string& name, char* output)
{
    // The whole title is built first and cut only by the copy at the end, so a long name can push
    // the rest of the format out of the output.
    std::string text;
    bool nameUsed = false;
    for (const char* p = format; *p; ++p) {
        // With the name "a.tif", "%s: 50%%" gives "a.tif: 50%". A second "%s" is copied as it
        // stands, and so is a single '%' at the end, where p[1] is the terminator.
        if (p[0] == '%' && p[1] == 's' && !nameUsed) {
            text += name;
            nameUsed = true;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            text += '%';
            ++p;
        } else {
            text += *p;
        }
    }
    CopyRequestText(output, text, kTitleBuffer);
}

// Position of the extension dot: a '.', three characters that are neither
// '.' nor ' ', then a ' '.
size_t findExtensionDot(const std::string& name)
{
    for (size_t i = name.find('.'); i != std::string::npos; i = name.find('.', i + 1)) {
        // The blank must lie inside the name, so "scan.tif" has no match while "scan.tif 2"
        // matches at 4. Later dots lie further right and would fail as well, hence the break.
        if (i + 4 >= name.size())
            break;
        bool fits = name[i + 4] == ' ';
        for (size_t k = 1; k <= 3 && fits; ++k)
            fits = name[i + k] != '.' && name[i + k] != ' ';
        if (fits)
            return i;
    }
    return std::string::npos;
}

// An image number of 0 or more wins over the area, which is looked at only when the image is
// negative. The result of the library call is returned unchanged.
LRESULT attributeRequest(const AttributeRequest& request)
{
    const LONG param1 = request.param1;
    if (request.image >= 0) {
        if (request.code == ATTR_IMAGE_TAGGED)
            return CorImgGetData(request.image, ATTR_IMAGE_TAG, request.data);
        return CorImgControl(request.image, request.code, param1, request.param2, request.data);
    }
    if (!request.area)
        return ATTR_BAD_RECORD;
    CORAREA area = static_cast<CORAREA>(request.area);
    if (request.code == ATTR_AREA_TAGGED)
        return CorImgGetAreaData(area, ATTR_AREA_TAG, request.data);
    return CorImgAreaInfo(area, request.code, param1, request.param2, request.data);
}

void menuItemFieldRequest(const MenuItemFieldRequest& request)
{
    // An unknown command or a null output leaves the caller's memory untouched, and the request
    // gives no sign of it.
    const MenuItemEntry* entry = findMenuEntry(request.commandId);
    if (!entry || !request.output)
        return;
    const std::string* text = nullptr;
    switch (request.selector) {
    case MIFS_MODULE:
        text = &entry->module;
        break;
    case MIFS_TEXT:
        text = &entry->text;
        break;
    case MIFS_LABEL:
        text = &entry->label;
        break;
    case MIFS_TARGET:
        text = &entry->target;
        break;
    // The numeric selectors write straight into the output, so it must be aligned and large enough
    // for the type: four bytes for the flags, two for the number, column and kind.
    case MIFS_FLAGS:
        *static_cast<uint32_t*>(request.output) = entry->flags;
        return;
    case MIFS_NUMBER:
        *static_cast<uint16_t*>(request.output) = static_cast<uint16_t>(entry->number);
        return;
    case MIFS_COLUMN:
        *static_cast<int16_t*>(request.output) = entry->columnIndex;
        return;
    case MIFS_KIND:
        *static_cast<uint16_t*>(request.output) = entry->kind;
        return;
    default:
        return;
    }
    // Only the four text selectors get here, the others having returned, so the text pointer is
    // set.
    CopyRequestText(request.output, *text, REQ_TEXT_BUFFER_SIZE);
}

} // namespace

// A false return means a null argument or a format that is too long, and the output has not been
// written. Names that are too long are shortened, not refused.
bool FormatWindowTitle(const char* name, const char* format, char* output)
{
    if (!name || !format || !output)
        return false;
    const size_t formatLength = std::strlen(format);
    if (formatLength > TITLE_MAX_FORMAT)
        return false;
    if (std::strlen(name) + formatLength < TITLE_MAX_FORMAT) {
        writeTitle(format, name, output);
        return true;
    }
    // Work on a copy of the name as long as the output buffer can be.
    std::string copy(name, std::min(std::strlen(name), kTitleBuffer - 1));
    // Cannot wrap below zero, because longer formats were refused above.
    const size_t hardCut = TITLE_MAX_FORMAT - formatLength;
    // In "scan.tif 2 of 9" the cut is the dot at 4. Without such an extension the first blank
    // serves as the cut.
    size_t cut = findExtensionDot(copy);
    const bool fromExtension = cut != std::string::npos;
    if (!fromExtension)
        cut = copy.find(' ');
    // With no usable cut the name is simply chopped by length, even inside a word.
    if (cut == std::string::npos || (fromExtension && cut + formatLength + kTitleRoom >= kTitleBuffer)) {
        copy.resize(std::min(copy.size(), hardCut));
    } else {
        // Drop whole words from the end, never the part before the cut.
        while (copy.size() + formatLength + kTitleRoom >= kTitleBuffer) {
            const size_t blank = copy.rfind(' ');
            if (blank == std::string::npos || blank < cut)
                break;
            copy.resize(blank);
            // Happens when the cut is a blank: only the first word is left and nothing more may
            // go.
            if (blank == cut)
                break;
        }
    }
    copy += " -- ";
    writeTitle(format, copy, output);
    return true;
}

namespace {

LRESULT handleFormatTitle(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    if (!lParam)
        return 0;
    const auto& request = *reinterpret_cast<const TitleRequest*>(lParam);
    return FormatWindowTitle(request.name, request.format, request.output) ? 1 : 0;
}

LRESULT handleImageAttr(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    // A null record gets the same answer as a record that names neither image nor area.
    return lParam ? attributeRequest(*reinterpret_cast<const AttributeRequest*>(lParam)) : ATTR_BAD_RECORD;
}

LRESULT handleMenuItemField(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    if (lParam)
        menuItemFieldRequest(*reinterpret_cast<const MenuItemFieldRequest*>(lParam));
    return 0;
}

LRESULT handleFindMenuCommand(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    if (!lParam)
        return -1;
    const auto& request = *reinterpret_cast<const FindMenuCommandRequest*>(lParam);
    return FindMenuCommand(request.module, request.number);
}

const RequestEntry kTitleMenuRequests[] = {
    {REQ_FORMAT_TITLE, &handleFormatTitle},
    {REQ_IMAGE_ATTR, &handleImageAttr},
    {REQ_MENU_ITEM_FIELD, &handleMenuItemField},
    {REQ_FIND_MENU_COMMAND, &handleFindMenuCommand},
};

} // namespace

// constinit makes the compiler check that the span is set up before any dynamic initialisation, so
// static initialisers elsewhere can already read it.
constinit const std::span<const RequestEntry> TitleMenuRequests = kTitleMenuRequests;
