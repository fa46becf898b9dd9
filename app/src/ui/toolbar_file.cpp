// Toolbar files (*.vtt): the serialisation stream and saving and loading a
// workflow toolbar.
//
// File layout (little-endian):
//   u32 magic 0x0CABF00D, u32 version 0x05010000 (0x05000000 read as old),
//   string title, u32 showAtStart, u32 button count B, B button records,
//   u32 0.
// Strings: a length byte below 255; or 0xFF + u16 length below 0xFFFE; or
// 0xFF 0xFFFF + u32 length.  0xFF 0xFFFE announces two-byte characters: a
// length in the same form follows, counting characters.
#include "ui/toolbar.h"
#include "vtbase/text.h"
#include "vtbase/safefile.h"
#include "ui/state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

ToolbarFileDialog& fileDialog()
{
    return Ui().toolsToolbar.fileDialog;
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

uint32_t ToolbarArchive::readU32()
{
    if (remaining() < 4)
        throw ToolbarFormatError("the file ends early");
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(m_bytes[m_pos + static_cast<size_t>(i)]) << (8 * i);
    m_pos += 4;
    return v;
}

std::vector<uint8_t> ToolbarArchive::readBytes(size_t n)
{
    if (remaining() < n)
        throw ToolbarFormatError("the file ends early");
    std::vector<uint8_t> out(
        m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos + n));
    m_pos += n;
    return out;
}

std::string ToolbarArchive::readString()
{
    auto u8 = [this] { return readBytes(1)[0]; };
    auto u16 = [this] {
        auto b = readBytes(2);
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
            length = readU32();
    }
    if (!wide) {
        auto b = readBytes(length);
        return std::string(b.begin(), b.end());
    }
    if (remaining() / 2 < length)
        throw ToolbarFormatError("the file ends early");
    auto b = readBytes(size_t(length) * 2);
    std::string out;
    for (size_t i = 0; i < b.size(); i += 2) {
        uint32_t cp = b[i] | (b[i + 1] << 8);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < b.size()) {
            const uint32_t low = b[i + 2] | (b[i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (cp >= 0xD800 && cp < 0xE000)
            cp = 0xFFFD;
        vtbase::appendUtf8(out, cp);
    }
    return out;
}

// ---- WorkflowToolbarDef files ---------------------------------------------------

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

std::string WorkflowToolbarDef::fromBytes(std::vector<uint8_t> bytes)
{
    ToolbarArchive ar(std::move(bytes));
    buttons.clear();
    std::string error;
    try {
        if (ar.readU32() != ToolbarFileMagic)
            throw ToolbarFormatError("not a toolbar file");
        const uint32_t version = ar.readU32();
        if ((version >> 24) != 5 || ((version >> 16) & 0xFF) > 1)
            throw ToolbarFormatError("unsupported toolbar file version");
        oldVersion = version == kToolbarOldVersion;
        title = ar.readString();
        showAtStart = ar.readU32() != 0;
        const uint32_t count = ar.readU32();
        for (uint32_t i = 0; i < count; ++i) {
            auto button = std::make_unique<CKsToolbarBtnDef>();
            button->Serialize(ar);
            buttons.push_back(std::move(button));
        }
        ar.readU32();
    } catch (const ToolbarFormatError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = "not enough memory";
    }
    modified = false;
    Recompute(false);
    return error;
}

int WorkflowToolbarDef::SaveWorkflowToolbar(HWND owner, const char* filePath)
{
    std::string target = filePath ? filePath : "";
    if (target.empty()) {
        if (!(fileDialog() && fileDialog()(owner, true, target) && !target.empty()))
            return 0;
        if (std::filesystem::path(target).extension().empty())
            target += ".vtt";
    }
    lastError.clear();
    // A save that fails half-way must not leave a damaged file in place of
    // a good one: write beside it and swap the finished file in.
    const std::vector<uint8_t> data = toBytes();
    vtbase::SafeFile out;
    if (const int err = out.open(target)) {
        lastError = std::string("cannot create ") + target + ": " + std::strerror(err);
        return 0;
    }
    out.write(data.data(), data.size());
    if (const int err = out.commit()) {
        lastError = std::string("cannot write ") + target + ": " + std::strerror(err);
        return 0;
    }
    modified = false;
    path = target;
    return 1;
}

int WorkflowToolbarDef::LoadWorkflowToolbar(HWND owner, const char* filePath)
{
    std::string source = filePath ? filePath : "";
    if (source.empty() && !(fileDialog() && fileDialog()(owner, false, source) && !source.empty()))
        return 0;
    lastError.clear();
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        lastError = std::string("cannot open ") + source;
        return 0;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        lastError = std::string("cannot read ") + source;
        return 0;
    }
    if (in.bad()) {
        lastError = std::string("cannot read ") + source;
        return 0;
    }
    // A damaged file would leave a half toolbar that a later save writes
    // over the file: read into a copy and keep the toolbar as it was.
    WorkflowToolbarDef loaded;
    const std::string error = loaded.fromBytes(std::move(bytes));
    if (!error.empty()) {
        lastError = source + ": " + error;
        return 0;
    }
    buttons = std::move(loaded.buttons);
    title = loaded.title;
    showAtStart = loaded.showAtStart;
    oldVersion = loaded.oldVersion;
    maxWidth = loaded.maxWidth;
    totalHeight = loaded.totalHeight;
    modified = false;
    path = source;
    return 1;
}
