// The spatial calibration stored with images: the stream "CalSpatial" of
// workspaces (the image's calibration) and the private TIFF tag 40106 (the
// scale marker), on tool event 2018.  A record that is not one of ours
// (another size, mark or version, values no calibration holds) is dropped
// with one line on the output window naming the image, so a calibration
// that is lost is seen.  The tag keeps the first two bars of a marker
// and at most 251 characters of its text.
#include "storage.h"

#include "calrecord.h"
#include "marker.h"
#include "task.h"

#include "corimg.h"
#include "ksovr50/graphovr.h"
#include "ksovr50/graphtext.h"
#include "kspfx/host.h"
#include "vtfile32_docio.h"
#include "vtmcall32_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vtcal {
namespace {

// The image's name for a line about it: its file, else its window's
// title; empty while neither is known (an image being read).
std::string imageName(SpatialCalTask& task, HWND window, LONG image)
{
    char name[MAX_PATH] = {};
    if (image >= 0 && CorImgControl(image, COR_CTL_FILE_NAME, sizeof name, 0, name) == 0 && name[0]) {
        name[sizeof name - 1] = '\0';
        return name;
    }
    if (window)
        return pfx::WindowTitle(task.MainWindow(), window);
    return {};
}

void say(const std::string& name, const std::string& what)
{
    const std::string line = "\"" + name + "\": " + what + ".";
    VtOutputShow(1);
    VtOutput((line + "\r\n").c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Lines about images read before their window showed their name: said
// when the window opens (StorageWindowOpened).
struct Pending {
    LONG image;
    std::string what;
};

std::vector<Pending>& pending()
{
    static std::vector<Pending> lines;
    return lines;
}

void sayDropped(SpatialCalTask& task, HWND window, LONG image, const std::string& what, const std::string& why)
{
    const std::string text = what + " stored with it is dropped: " + why;
    const std::string name = imageName(task, window, image);
    if (!name.empty()) {
        say(name, text);
        return;
    }
    if (pending().size() >= 64)
        pending().erase(pending().begin());
    pending().push_back({image, text});
}

int writeStream(const DOCFILEIO& io)
{
    SpatialValues v;
    const CalHandle cal = fromOpx(OpxCalGetSpatial(io.image));
    if (cal == 0)
        return 1;
    if (!SpatialCalTask::read(cal, v))
        return 0;
    SpatialRecord r;
    r.name = v.name;
    r.unit = v.unit;
    for (int axis = 0; axis < 2; ++axis) {
        r.pixelsPerUnit[axis] = v.pixelsPerUnit[axis];
        r.origin[axis] = v.origin[axis];
    }
    r.angle = v.angle;
    const auto bytes = EncodeSpatialRecord(r);
    return StdDocWriteStream(io.window, io.handle, kSpatialStreamName, bytes.data(), static_cast<LONG>(bytes.size()))
        ? 1
        : 0;
}

int readStream(SpatialCalTask& task, HWND window, const DOCFILEIO& io)
{
    const LONG size = StdDocGetStreamSize(io.window, io.handle, kSpatialStreamName);
    if (size == 0)
        return 1;
    if (size < 0)
        return 0;
    SpatialRecord r;
    std::string why;
    if (size != static_cast<LONG>(kSpatialRecordSize)) {
        DecodeSpatialRecord(nullptr, static_cast<size_t>(size), r, why);
        sayDropped(task, window, io.image, "the spatial calibration", why);
        return 0;
    }
    uint8_t bytes[kSpatialRecordSize] = {};
    if (!StdDocReadStream(io.window, io.handle, kSpatialStreamName, bytes, sizeof bytes))
        return 0;
    if (!DecodeSpatialRecord(bytes, sizeof bytes, r, why)) {
        sayDropped(task, window, io.image, "the spatial calibration", why);
        return 0;
    }
    OPXCAL created = OpxCalCreateSpatial();
    if (!created)
        return 0;
    OpxCalSpatialAttr(created, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>(r.name.c_str()));
    OpxCalSpatialAttr(created, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>(r.unit.c_str()));
    for (int axis = 0; axis < 2; ++axis) {
        OpxCalSpatialAttr(created, OPXCAL_SP_SET_PIXELS_PER_UNIT, axis, 0, &r.pixelsPerUnit[axis]);
        OpxCalSpatialAttr(created, OPXCAL_SP_SET_ORIGIN, axis, 0, &r.origin[axis]);
    }
    OpxCalSpatialAttr(created, OPXCAL_SP_SET_ANGLE, 0, 0, &r.angle);
    CalHandle cal = fromOpx(created);
    if (const CalHandle listed = SpatialCalTask::findEqual(task.calibrations(), cal)) {
        OpxCalFreeSpatial(created);
        cal = listed;
    }
    if (OpxCalSetSpatial(io.image, toOpx(cal)) != 0) {
        if (!task.listed(cal))
            OpxCalFreeSpatial(toOpx(cal));
        return 0;
    }
    if (task.addWhenNew(cal))
        task.listsChanged();
    return 1;
}

bool isMarkerLine(CkGraphObj* obj)
{
    return obj && obj->GetShape() == kShapeMarkerLine && obj->IsKindOf(RUNTIME_CLASS(CkGraphObjLine))
        && obj->IsCategory(CAT_ORDINARY);
}

bool isMarkerLabel(CkGraphObj* obj)
{
    return obj && obj->GetShape() == kShapeMarkerLabel && obj->IsKindOf(RUNTIME_CLASS(CkGraphObjText))
        && obj->IsCategory(CAT_ORDINARY);
}

// The marker record's font fields beside the logical font's they stand for:
// `copy(recordField, fontField)` for each, one list for both the writing
// and the reading of the record (the face name goes apart).
template<typename RecordFont, typename LogFont, typename Copy>
void eachFontField(RecordFont& record, LogFont& font, Copy copy)
{
    copy(record.height, font.lfHeight);
    copy(record.width, font.lfWidth);
    copy(record.escapement, font.lfEscapement);
    copy(record.orientation, font.lfOrientation);
    copy(record.weight, font.lfWeight);
    copy(record.italic, font.lfItalic);
    copy(record.underline, font.lfUnderline);
    copy(record.strikeOut, font.lfStrikeOut);
    copy(record.charSet, font.lfCharSet);
    copy(record.outPrecision, font.lfOutPrecision);
    copy(record.clipPrecision, font.lfClipPrecision);
    copy(record.quality, font.lfQuality);
    copy(record.pitchAndFamily, font.lfPitchAndFamily);
}

// Tag 40106 written: the bars (the first two) and the text of the image's
// marker; nothing when it has no marker, no bar or no text.
int writeTag(const DOCFILEIO& io)
{
    CkGraphOverlay* overlay = MarkerOfImage(io.image);
    if (!overlay)
        return 0;
    MarkerRecord r;
    r.lines = 0;
    CkGraphObjText* label = nullptr;
    for (CkGraphObj* obj : overlay->GetObjList()) {
        if (isMarkerLine(obj) && r.lines < 2) {
            const CPoint from = obj->GetHandlePoint(1), to = obj->GetHandlePoint(2);
            const int32_t values[4] = {from.x, from.y, to.x, to.y};
            std::memcpy(r.line[r.lines++], values, sizeof values);
        } else if (!label && isMarkerLabel(obj)) {
            label = static_cast<CkGraphObjText*>(obj);
        }
    }
    if (r.lines == 0 || !label)
        return 0;
    const CPoint at = label->GetPosition();
    r.labelX = at.x;
    r.labelY = at.y;
    r.text = std::string(label->GetText().c_str()).substr(0, 251);
    r.colour = label->GetTextColor();
    LOGFONT font {};
    label->GetLogfont(font);
    eachFontField(r.font, std::as_const(font), [](auto& field, const auto& value) { field = value; });
    r.font.face = std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName)).substr(0, 31);
    const auto bytes = EncodeMarkerRecord(r);
    StdFileWriteTag(0, io.handle, kMarkerTag, bytes.data(), static_cast<LONG>(bytes.size()));
    return 0;
}

// Tag 40106 read: the marker made again on the image.  A record of
// another size, mark or version is dropped and said.
int readTag(SpatialCalTask& task, HWND window, const DOCFILEIO& io)
{
    const LONG size = StdFileGetTagSize(0, io.handle, kMarkerTag);
    if (size <= 0)
        return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!StdFileReadTag(0, io.handle, kMarkerTag, bytes.data(), size))
        return 0;
    MarkerRecord r;
    std::string why;
    if (!DecodeMarkerRecord(bytes.data(), bytes.size(), r, why)) {
        sayDropped(task, window, io.image, "the scale marker", why);
        return 0;
    }
    if (r.version == 2) {
        task.marker().colour = r.colour;
        task.settings().SetInt("SCalOnImageColor", static_cast<int>(r.colour));
    }
    CkGraphOverlay* overlay = MarkerMakeOverlay(task, io.image);
    if (!overlay)
        return 0;
    if (r.version == 2)
        MarkerSetDefaults(task, *overlay);
    for (int l = 0; l < r.lines; ++l)
        MarkerAddLine(task, *overlay, POINT {r.line[l][0], r.line[l][1]}, POINT {r.line[l][2], r.line[l][3]});
    LOGFONT font {};
    eachFontField(std::as_const(r.font), font, [](const auto& value, auto& field) { field = value; });
    std::strncpy(font.lfFaceName, r.font.face.c_str(), sizeof font.lfFaceName - 1);
    MarkerAddLabel(task, *overlay, POINT {r.labelX, r.labelY}, r.text, &font);
    return 0;
}

} // namespace

void StorageWindowOpened(SpatialCalTask& task, HWND window, int32_t image)
{
    auto& lines = pending();
    for (auto it = lines.begin(); it != lines.end();) {
        if (it->image != image) {
            ++it;
            continue;
        }
        std::string name = imageName(task, window, image);
        say(name.empty() ? "an image" : name, it->what);
        it = lines.erase(it);
    }
}

int SpatialFileEvent(SpatialCalTask& task, HWND window, WPARAM kind, LPARAM record)
{
    const auto* io = reinterpret_cast<const DOCFILEIO*>(record);
    if (!io || io->perFrame || !io->handle || io->image < 0)
        return 0;
    if (kind == DOCFILEIO_WORKSPACE)
        return io->writing ? writeStream(*io) : readStream(task, window, *io);
    if (kind == DOCFILEIO_TIFF)
        return io->writing ? writeTag(*io) : readTag(task, window, *io);
    return 0;
}

} // namespace vtcal
