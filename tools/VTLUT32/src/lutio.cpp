// LUT files and the image core: the display records of an image's
// channels and its display table.  A file is read whole before any record changes, and
// written whole to a temporary file that replaces the old one only when
// every byte is on disk.
#include "lutio.h"

#include "corimg.h"
#include "kspfx/host.h"
#include "vtbase/safefile.h"
#include "vtproto/appmsg.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace vtlut {
namespace {

// The pointer leads to the image's own record, not a copy: PutChannelSettings changes the image by
// writing through it. Null for a negative handle or when the control call returns nonzero.
COR_DISPLAY_RECORD* recordOf(int32_t image, int channel)
{
    COR_DISPLAY_RECORD* record = nullptr;
    if (image < 0 || CorImgControl(image, COR_CTL_DISPLAY_RECORD, channel, 0, &record) != 0)
        return nullptr;
    return record;
}

// N is deduced from both arguments, so a point list whose length differs between the core's record
// and the file's settings does not compile.
template<size_t N> void getPoints(const COR_CURVE_POINT (&from)[N], std::array<LutPoint, N>& to)
{
    for (size_t i = 0; i < N; ++i)
        to[i] = {from[i].in, from[i].out};
}

template<size_t N> void putPoints(const std::array<LutPoint, N>& from, COR_CURVE_POINT (&to)[N])
{
    for (size_t i = 0; i < N; ++i)
        to[i] = {from[i].in, from[i].out};
}

// The message of a failed file operation: a box, or while a macro runs
// (and without a main window) a line on the error output.
int say(const LutSayer& s, int code, const std::string& text)
{
    // Hands `code` back unchanged, so that a caller can report and return in one statement.
    const std::string line = std::string(s.command) + ": " + text;
    if (!s.mainWindow) {
        std::fprintf(stderr, "%s: %s\n", ProgramCaption(nullptr).c_str(), line.c_str());
        return code;
    }
    pfx::Message(s.mainWindow, nullptr, ProgramCaption(s.mainWindow), line, MB_OK | MB_ICONERROR);
    return code;
}

std::string reason(int err)
{
    return err ? std::string(" (") + std::strerror(err) + ")" : std::string();
}

// The whole file at `path`.
struct WholeFile {
    int openError = 0; // an errno: the file cannot be opened
    int readError = 0; // an errno: it cannot be read
    bool tooLarge = false;
    // Incomplete when readError or tooLarge is set, so callers test those before trusting an error
    // found in the contents.
    std::vector<uint8_t> bytes;
};

WholeFile readWhole(const std::string& path)
{
    WholeFile w;
    // Cleared so that a failed open which sets no errno is not blamed on an older error; ENOENT
    // stands in then.
    errno = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        w.openError = errno ? errno : ENOENT;
        return w;
    }
    uint8_t buffer[16384];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Tested before the bytes are added, so the vector never grows past the limit; a file of
        // exactly the limit is accepted.
        if (w.bytes.size() + n > kLutFileLimit) {
            w.tooLarge = true;
            break;
        }
        w.bytes.insert(w.bytes.end(), buffer, buffer + n);
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it must be asked before fclose.
    if (std::ferror(f))
        w.readError = errno ? errno : EIO;
    std::fclose(f);
    return w;
}

const char* whyNotRead(LutReadError e)
{
    switch (e) {
    case LutReadError::NotLutFile:
        return "it is not a LUT file (or one of a later version)";
    case LutReadError::Truncated:
        return "the file is cut short";
    case LutReadError::NoChannelCount:
        return "the file gives no channel count";
    default:
        return "";
    }
}

} // namespace

std::string ProgramCaption(HWND mainWindow)
{
    char text[REQ_TEXT_BUFFER_SIZE] = {};
    if (mainWindow)
        pfx::Request(mainWindow, REQ_GET_CAPTION, reinterpret_cast<LPARAM>(text));
    // Ends the text even if the reply filled the whole buffer. The buffer starts zeroed, so with
    // no window or no reply the text is empty and the built-in name is used.
    text[sizeof text - 1] = '\0';
    return text[0] ? text : "Vistrel Prime";
}

int LutChannelsOfType(int type)
{
    return type == IMC_PALETTE || type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 4 : 1;
}

bool GetChannelSettings(int32_t image, int channel, LutChannelSettings& s)
{
    const COR_DISPLAY_RECORD* r = recordOf(image, channel);
    // On failure `s` is left as the caller set it.
    if (!r)
        return false;
    s.brightness = r->brightness;
    s.contrast = r->contrast;
    s.gamma = r->gamma;
    getPoints(r->hiShad, s.highShadow);
    getPoints(r->fourTones, s.fourTones);
    getPoints(r->eightTones, s.eightTones);
    std::copy(std::begin(r->freeForm), std::end(r->freeForm), s.freeForm.begin());
    return true;
}

bool PutChannelSettings(int32_t image, int channel, const LutChannelSettings& s)
{
    COR_DISPLAY_RECORD* r = recordOf(image, channel);
    if (!r)
        return false;
    // This call comes before the first field is written; keep it ahead of the assignments below.
    CorImgControl(image, COR_CTL_DISPLAY_CHANGING, channel, 0, nullptr);
    r->brightness = s.brightness;
    r->contrast = s.contrast;
    r->gamma = s.gamma;
    putPoints(s.highShadow, r->hiShad);
    putPoints(s.fourTones, r->fourTones);
    putPoints(s.eightTones, r->eightTones);
    std::copy(s.freeForm.begin(), s.freeForm.end(), std::begin(r->freeForm));
    return true;
}

int SayLutFileProblem(const LutSayer& s, int code, const std::string& text)
{
    // Gives other source files access to say(), which is local to this one.
    return say(s, code, text);
}

// Every failure returns before `beforeChange` runs and before any record is touched, so a bad file
// leaves the image as it was. The callback may be empty; when given, it runs once, just ahead of
// the changes.
int LoadLutSettings(int32_t image, const std::string& path, std::string* description, const LutSayer& s,
    const std::function<void()>& beforeChange)
{
    const WholeFile whole = readWhole(path);
    if (whole.openError)
        return say(s, kLutOpenError, "Open error " + path + reason(whole.openError));
    if (whole.readError)
        return say(s, kLutReadError, "Read error " + path + reason(whole.readError));
    if (whole.tooLarge)
        return say(s, kLutReadError, "Read error " + path + " (the file is too large for a LUT file)");
    const LutDirectory file(whole.bytes.data(), whole.bytes.size());
    if (!file.ok())
        return say(s, kLutReadError, "Read error " + path + " (" + whyNotRead(file.error()) + ")");
    if (description)
        *description = file.description();
    if (beforeChange)
        beforeChange();
    LONG type = 0;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    const int channels = LutChannelsOfType(static_cast<int>(type));
    // Seeded with the image's present settings, because LoadLutChannels leaves alone whatever the
    // file has no block for; starting from defaults would reset those parts.
    std::array<LutChannelSettings, 4> records {};
    for (int c = 0; c < channels; ++c)
        GetChannelSettings(image, c, records[static_cast<size_t>(c)]);
    // Cannot be -1 here, as file.ok() already implies a channel count. Only the channels loaded
    // are put back: a single-channel file on a colour image changes channel 0 and no other.
    const int loaded = LoadLutChannels(file, channels, records.data(), CorImgGammaSteps());
    for (int c = 0; c < loaded; ++c)
        PutChannelSettings(image, c, records[static_cast<size_t>(c)]);
    // Once, after all channels are in place, rather than per channel.
    CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return 0;
}

int SaveLutSettings(int32_t image, const std::string& path, const std::string& description, const LutSayer& s)
{
    LONG type = 0;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    LutFileContents contents;
    contents.description = description;
    contents.channels = static_cast<uint16_t>(LutChannelsOfType(static_cast<int>(type)));
    // Three tables of 256 bytes, one after another.
    uint8_t table[768] = {};
    CorImgControl(image, COR_CTL_DISPLAY_MAP, 0, 0, table);
    for (int c = 0; c < contents.channels; ++c)
        GetChannelSettings(image, c, contents.channel[static_cast<size_t>(c)]);
    // Tag 25 is the first table; tags 26 to 28 the red, green and blue ones.
    std::memcpy(contents.table[0].data(), table, 256);
    // Table c starts at (c - 1) * 256, so blue (c = 3) takes bytes 512 to 767. Table 0 repeats the
    // first one; the encoder writes either table 0 or tables 1 to 3, depending on the channel
    // count.
    for (size_t c = 1; c < 4; ++c)
        std::memcpy(contents.table[c].data(), table + (c - 1) * 256, 256);
    // The file is complete in memory before the target is opened.
    const std::vector<uint8_t> bytes = EncodeLutFile(contents);
    if (path.empty())
        return say(s, kLutCreateError, "Create error (no file name)");
    vtbase::SafeFile out;
    if (const int err = out.open(path))
        return say(s, kLutCreateError, "Create error " + path + reason(err));
    out.write(bytes.data(), bytes.size());
    // Success is decided here: the new file counts as saved only when commit returns 0.
    if (const int err = out.commit())
        return say(s, kLutCreateError, "Write error " + path + reason(err) + "; an existing file is left as it was");
    return 0;
}

int LutFileDescription(const std::string& path, char* buffer, int size, const LutSayer& s)
{
    // Emptied first, so every return of 0 leaves an empty string in a usable buffer.
    if (buffer && size > 0)
        buffer[0] = '\0';
    const WholeFile whole = readWhole(path);
    if (whole.openError) {
        // The code passed is 0 because this function reports failure as 0, not as a negative file
        // code.
        say(s, 0, "Open error " + path + reason(whole.openError));
        return 0;
    }
    if (whole.readError || whole.tooLarge)
        return 0;
    const LutDirectory file(whole.bytes.data(), whole.bytes.size());
    // NoChannelCount is let through on purpose of the result: the directory has been read by then,
    // so the description can still be found.
    if (file.error() == LutReadError::NotLutFile || file.error() == LutReadError::Truncated)
        return 0;
    if (buffer && size > 0) {
        // The buffer's size is the capacity, so the text has at most size - 1 characters and the
        // copy with its zero fits.
        const std::string text = file.description(static_cast<size_t>(size));
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    }
    return 1;
}

int LutFileResponse(const std::string& path, uint8_t* tables, int n, const LutSayer& s)
{
    if (!tables || (n != 1 && n != 3))
        return 0;
    // LutResponse does the same, but the failures below return without reaching it and must leave
    // identity tables too.
    for (int t = 0; t < n; ++t)
        for (int i = 0; i < 256; ++i)
            tables[(t * 256) + i] = static_cast<uint8_t>(i);
    const WholeFile whole = readWhole(path);
    if (whole.openError) {
        say(s, 0, "Open error " + path + reason(whole.openError));
        return 0;
    }
    const LutDirectory file(whole.bytes.data(), whole.bytes.size());
    if (whole.readError || whole.tooLarge || !file.ok()) {
        // The read error and the size limit come first, since the directory's own error would then
        // only describe a partial file.
        const std::string why = whole.readError ? std::strerror(whole.readError)
            : whole.tooLarge                    ? "the file is too large for a LUT file"
                                                : whyNotRead(file.error());
        say(s, 0, "Read error " + path + " (" + why + ")");
        return 0;
    }
    // A table missing from an otherwise readable file gives 0 here without a message.
    return LutResponse(file, tables, n);
}

} // namespace vtlut
