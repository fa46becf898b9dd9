// Toolbar files (*.vtt): the serialisation stream and saving and loading a
// workflow toolbar.  The layout is drawn above the reader below.
#include "ui/toolbar.h"
#include "ui/dialog_items.h"
#include "vtbase/text.h"
#include "vtbase/file.h"
#include "vtbase/safefile.h"
#include "ui/state.h"
#include "vtsys/commdlg.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

ToolbarFileDialog& fileDialog()
{
    return Ui().toolsToolbar.fileDialog;
}

// The platform's open or save dialog of toolbar files: one filter, the
// extension added to a name typed without one, an existing file asked
// about before it is replaced.
bool platformFileDialog(HWND owner, bool save, std::string& path)
{
    return AskFilePath({.owner = owner,
                           .filter = "Vistrel Toolbars (*.vtt)\0*.vtt\0",
                           .extension = "vtt",
                           .flags = static_cast<DWORD>(
                               OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST)),
                           .filterIndex = 1,
                           .save = save},
        path);
}

// The path chosen in the installed dialog, or else in the platform's.
bool askForPath(HWND owner, bool save, std::string& path)
{
    const bool chosen = fileDialog() ? fileDialog()(owner, save, path) : platformFileDialog(owner, save, path);
    return chosen && !path.empty();
}

} // namespace

void SetToolbarFileDialog(ToolbarFileDialog dialog)
{
    fileDialog() = std::move(dialog);
}

// ---- ToolbarArchive ---------------------------------------------------------------

ToolbarArchive::ToolbarArchive(std::vector<uint8_t> bytes)
    : m_bytes(std::move(bytes))
    , m_storing(false)
{
}
ToolbarArchive::ToolbarArchive()
    : m_storing(true)
{
}

void ToolbarArchive::writeU32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ToolbarArchive::writeString(const std::string& s)
{
    const size_t n = s.size();
    if (n < 0xFF) {
        m_bytes.push_back(static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        m_bytes.push_back(0xFF);
        m_bytes.push_back(static_cast<uint8_t>(n));
        m_bytes.push_back(static_cast<uint8_t>(n >> 8));
    } else {
        m_bytes.push_back(0xFF);
        m_bytes.push_back(0xFF);
        m_bytes.push_back(0xFF);
        writeU32(static_cast<uint32_t>(n));
    }
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
}

void ToolbarArchive::writeBytes(const std::vector<uint8_t>& b)
{
    m_bytes.insert(m_bytes.end(), b.begin(), b.end());
}

void ToolbarArchive::endsEarly(const char* field, size_t wanted) const
{
    throw ToolbarFormatError("the file ends inside " + std::string(field) + " (" + std::to_string(wanted)
        + " bytes wanted at byte " + std::to_string(m_pos) + ", " + std::to_string(remaining()) + " left)");
}

uint32_t ToolbarArchive::readU32(const char* field)
{
    if (remaining() < 4)
        endsEarly(field, 4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(m_bytes[m_pos + static_cast<size_t>(i)]) << (8 * i);
    m_pos += 4;
    return v;
}

std::vector<uint8_t> ToolbarArchive::readBytes(size_t n, const char* field)
{
    // Checked before anything is allocated: a damaged length may be 4 GiB.
    if (remaining() < n)
        endsEarly(field, n);
    std::vector<uint8_t> out(
        m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos + n));
    m_pos += n;
    return out;
}

// The length prefix: one byte below 0xFF; else 0xFF and a 16-bit length
// below 0xFFFE; else 0xFF 0xFFFF and a 32-bit length.  0xFF 0xFFFE in front
// of the length announces two-byte characters (UTF-16), which the length
// then counts.
std::string ToolbarArchive::readString(const char* field)
{
    auto u8 = [&] { return readBytes(1, field)[0]; };
    auto u16 = [&] {
        auto b = readBytes(2, field);
        return static_cast<uint32_t>(b[0] | (b[1] << 8));
    };
    bool wide = false;
    uint32_t length = u8();
    if (length == 0xFF) {
        length = u16();
        if (length == 0xFFFE) {
            wide = true;
            length = u8();
            if (length == 0xFF)
                length = u16();
        }
        if (length == 0xFFFF)
            length = readU32(field);
    }
    if (!wide) {
        auto b = readBytes(length, field);
        return std::string(b.begin(), b.end());
    }
    if (remaining() / 2 < length)
        endsEarly(field, size_t(length) * 2);
    auto b = readBytes(size_t(length) * 2, field);
    std::string out;
    vtbase::appendUtf8FromUtf16(
        out, b.size() / 2, [&b](size_t i) { return static_cast<uint32_t>(b[2 * i] | (b[2 * i + 1] << 8)); });
    return out;
}

// ---- WorkflowToolbarDef files ---------------------------------------------------
//
// File layout (little-endian):
//   offset 0   u32     magic 0x0CABF00D
//          4   u32     version 0x05010000 (read: 0x05000000 old, 0x0501xxxx)
//          8   string  title
//        8+n   u32     showAtStart (non-zero: true)
//       12+n   u32     number of buttons B
//       16+n   B button records (toolbar_defs.cpp)
//        end   u32     0

namespace {

// The smallest button record: six 32-bit fields, three one-byte string
// lengths, code length, image types, bitmap length.
constexpr size_t kSmallestRecord = 6 * 4 + 3 + 3 * 4;

std::string hex32(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

} // namespace

std::vector<uint8_t> WorkflowToolbarDef::toBytes() const
{
    ToolbarArchive ar;
    ar.writeU32(ToolbarFileMagic);
    ar.writeU32(kToolbarFileVersion);
    ar.writeString(title);
    ar.writeU32(showAtStart ? 1 : 0);
    ar.writeU32(static_cast<uint32_t>(buttons.size()));
    for (const auto& b : buttons)
        b->Serialize(ar);
    ar.writeU32(0);
    return ar.bytes();
}

std::string WorkflowToolbarDef::unwritableReason() const
{
    if (buttons.size() > kToolbarMaxButtons)
        return std::to_string(buttons.size()) + " buttons, more than the " + std::to_string(kToolbarMaxButtons)
            + " a toolbar file holds";
    size_t bytes = 64 + title.size();
    for (size_t i = 0; i < buttons.size(); ++i) {
        const CKsToolbarBtnDef& b = *buttons[i];
        const std::string which = "button " + std::to_string(i + 1) + ": ";
        for (const auto& [name, value] :
            {std::pair<const char*, int> {"initial width", b.initialWidth}, {"width", b.width}, {"height", b.height}})
            if (value < 0 || value > kToolbarButtonMaxExtent)
                return which + name + " " + std::to_string(value) + " is outside 0 to "
                    + std::to_string(kToolbarButtonMaxExtent);
        bytes += kSmallestRecord + 15 + b.label.size() + b.description.size() + b.functionName.size()
            + b.functionCode.size() + b.bitmap.size();
    }
    if (bytes > kToolbarFileMaxBytes)
        return "the toolbar needs " + std::to_string(bytes) + " bytes, more than the "
            + std::to_string(kToolbarFileMaxBytes >> 20) + " MiB a toolbar file holds";
    return {};
}

std::string WorkflowToolbarDef::fromBytes(std::vector<uint8_t> bytes)
{
    if (bytes.size() > kToolbarFileMaxBytes)
        return "the file holds " + std::to_string(bytes.size()) + " bytes, more than the "
            + std::to_string(kToolbarFileMaxBytes >> 20) + " MiB of a toolbar file";
    ToolbarArchive ar(std::move(bytes));
    // Read into a toolbar of its own: a damaged file must not leave half a
    // toolbar here that a later save would write over a good file.
    std::vector<std::unique_ptr<CKsToolbarBtnDef>> read;
    std::string readTitle;
    bool readShow = false;
    bool readOld = false;
    uint32_t count = 0;
    try {
        const uint32_t magic = ar.readU32("the magic number");
        if (magic != ToolbarFileMagic)
            throw ToolbarFormatError(
                "not a toolbar file (magic number " + hex32(magic) + ", not " + hex32(ToolbarFileMagic) + ")");
        const uint32_t version = ar.readU32("the version");
        if ((version >> 24) != 5 || ((version >> 16) & 0xFF) > 1)
            throw ToolbarFormatError("version " + hex32(version) + " is not one this program reads ("
                + hex32(kToolbarOldVersion) + " or " + hex32(kToolbarFileVersion) + ")");
        readOld = version == kToolbarOldVersion;
        readTitle = ar.readString("the title");
        readShow = ar.readU32("the start flag") != 0;
        count = ar.readU32("the button count");
        if (count > kToolbarMaxButtons)
            throw ToolbarFormatError("the button count " + std::to_string(count) + " is more than the "
                + std::to_string(kToolbarMaxButtons) + " a toolbar file holds");
        if (count > ar.remaining() / kSmallestRecord)
            throw ToolbarFormatError("the button count " + std::to_string(count) + " needs more than the "
                + std::to_string(ar.remaining()) + " bytes left in the file");
        read.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto button = std::make_unique<CKsToolbarBtnDef>();
            try {
                button->Serialize(ar);
            } catch (const ToolbarFormatError& e) {
                throw ToolbarFormatError(
                    "button " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + e.what());
            }
            read.push_back(std::move(button));
        }
        ar.readU32("the closing value");
    } catch (const ToolbarFormatError& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return "not enough memory to read the toolbar";
    }
    buttons = std::move(read);
    title = std::move(readTitle);
    showAtStart = readShow;
    oldVersion = readOld;
    modified = false;
    // The widths come from the file alone, not from a toolbar held before.
    maxWidth = 60;
    Recompute(false);
    return {};
}

int WorkflowToolbarDef::SaveWorkflowToolbar(HWND owner, const char* filePath)
{
    std::string target = filePath ? filePath : "";
    if (target.empty()) {
        if (!askForPath(owner, true, target))
            return 0;
        if (std::filesystem::path(target).extension().empty())
            target += ".vtt";
    }
    lastError.clear();
    if (const std::string reason = unwritableReason(); !reason.empty()) {
        lastError = "cannot save " + target + ": " + reason;
        return 0;
    }
    // A save that fails half-way must not leave a damaged file in place of
    // a good one: write beside it and swap the finished file in.
    std::vector<uint8_t> data;
    try {
        data = toBytes();
    } catch (const std::bad_alloc&) {
        lastError = "cannot save " + target + ": not enough memory";
        return 0;
    }
    vtbase::SafeFile out;
    if (const int err = out.open(target)) {
        lastError = "cannot create " + target + ": " + std::strerror(err);
        return 0;
    }
    out.write(data.data(), data.size());
    if (const int err = out.commit()) {
        lastError = "cannot write " + target + ": " + std::strerror(err);
        return 0;
    }
    modified = false;
    path = target;
    return 1;
}

namespace {

// The whole file, or the reason it cannot be had.  Sizes are checked before
// reading so that a huge file is refused without taking its memory.
std::string readToolbarFile(const std::string& source, std::vector<uint8_t>& bytes)
{
    std::string text;
    switch (const int err = vtbase::readRegularFile(source, text, kToolbarFileMaxBytes)) {
    case 0:
        break;
    case vtbase::kFileIsFolder:
        return source + " is a folder, not a toolbar file";
    case vtbase::kFileNotRegular:
        return source + " is not a regular file (a device, a pipe or a socket), not a toolbar file";
    case vtbase::kFileTooLarge:
        return source + ": the file holds more than the " + std::to_string(kToolbarFileMaxBytes >> 20)
            + " MiB of a toolbar file";
    default:
        return "cannot open " + source + ": " + std::strerror(err);
    }
    try {
        bytes.assign(text.begin(), text.end());
    } catch (const std::bad_alloc&) {
        return "cannot read " + source + ": not enough memory";
    }
    return {};
}

} // namespace

int WorkflowToolbarDef::LoadWorkflowToolbar(HWND owner, const char* filePath)
{
    std::string source = filePath ? filePath : "";
    if (source.empty() && !askForPath(owner, false, source))
        return 0;
    lastError.clear();
    std::vector<uint8_t> bytes;
    if (std::string error = readToolbarFile(source, bytes); !error.empty()) {
        lastError = std::move(error);
        return 0;
    }
    if (const std::string error = fromBytes(std::move(bytes)); !error.empty()) {
        lastError = source + ": " + error;
        return 0;
    }
    path = source;
    return 1;
}
