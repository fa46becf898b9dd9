// Images on the desktop's clipboard between the program and another
// program of the session, on a real X server with a window manager
// (openbox): the other program is a plain Qt program using QClipboard
// (clipboard_desktop_peer).  An image it puts there becomes a new image
// through Paste as New Image and VtWsCreateFromClipboard with its colours;
// an image copied in the program reads there as an image with its colours;
// and within the program a paste as new image takes the image itself, not
// the bitmap offered beside it, so 16-bit samples stay whole.  The program
// runs a macro that writes what it sees into a file of the test.  Skipped
// when Xvfb, openbox, xwd or xwininfo is not installed.
#include "x11_fixture.h"

#include "clipboard_peer/pictures.h"

#include <corimg.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace screen_clipboard_x11 {

constexpr int kWidth = 23;
constexpr int kHeight = 14;

// A 16-bit sample of the grey picture copied in the program: every value
// above what 8 bits hold.
int greySample(int x, int y)
{
    return 300 + 1000 * x + 37 * y;
}

// The macro's Sub Dump(label, f): "image <label> W H type" and a line
// "row v v ..." for every row of the active image (three values a pixel,
// red first, for a colour image).
constexpr const char* kDumpSub
    = "Sub Dump(ByVal label As String, ByVal f As Integer)\r\n"
      " Dim h As Long, y As Integer, x As Integer, n As Integer, r As Long, v As Long\r\n"
      " Dim info(11) As Integer, row(0 To 999) As Integer, txt As String\r\n"
      " r = VtDocGet(7, -3, info)\r\n"
      " Print #f, \"image \" & label & \" \" & CStr(info(0)) & \" \" & CStr(info(1)) & \" \" & CStr(info(2))\r\n"
      " n = info(0)\r\n"
      " If info(2) = IMC_RGB Then n = 3 * info(0)\r\n"
      " h = VtDocOpenAoi(-3, 1)\r\n"
      " If h <= 0 Then\r\n"
      "  Print #f, \"no area \" & CStr(h)\r\n"
      "  Exit Sub\r\n"
      " End If\r\n"
      " For y = 0 To info(1) - 1\r\n"
      "  r = VtDocGetLine(h, y, row(0))\r\n"
      "  txt = \"row\"\r\n"
      "  For x = 0 To n - 1\r\n"
      "   v = row(x)\r\n"
      "   If v < 0 Then v = v + 65536\r\n"
      "   txt = txt & \" \" & CStr(v)\r\n"
      "  Next x\r\n"
      "  Print #f, txt\r\n"
      " Next y\r\n"
      " r = VtDocCloseVri(h)\r\n"
      "End Sub\r\n";

// An image as the macro's Dump wrote it.
struct Dumped {
    bool found = false;
    int width = 0, height = 0, type = -1;
    std::vector<std::vector<long>> rows;
};

Dumped dumpOf(const std::string& out, const std::string& label)
{
    Dumped d;
    std::stringstream lines(out);
    std::string line;
    while (std::getline(lines, line) && line.rfind("image " + label + " ", 0) != 0) { }
    if (!lines)
        return d;
    d.found = std::sscanf(line.c_str() + 7 + label.size(), "%d %d %d", &d.width, &d.height, &d.type) == 3;
    for (int y = 0; y < d.height && std::getline(lines, line) && line.rfind("row", 0) == 0; ++y) {
        std::stringstream values(line.substr(3));
        std::vector<long> row;
        for (long v; values >> v;)
            row.push_back(v);
        d.rows.push_back(row);
    }
    return d;
}

// The pixels the desktop peer read: "image W H", then rows of RRGGBB.
struct Read {
    int width = 0, height = 0;
    std::vector<std::vector<uint32_t>> rows;
};

Read readOf(const std::string& out)
{
    Read r;
    std::stringstream lines(out);
    std::string line;
    if (!std::getline(lines, line) || std::sscanf(line.c_str(), "image %d %d", &r.width, &r.height) != 2)
        return r;
    while (std::getline(lines, line)) {
        std::stringstream values(line);
        std::vector<uint32_t> row;
        for (std::string v; values >> v;)
            row.push_back(static_cast<uint32_t>(std::stoul(v, nullptr, 16)));
        r.rows.push_back(row);
    }
    return r;
}

uint32_t swatchRgb(int x, int y)
{
    uint8_t r, g, b;
    clipboard_peer::swatchAt(x, y, r, g, b);
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

class ClipboardOnX11 : public X11ScreenWithManager {
protected:
    void SetUp() override
    {
        X11ScreenWithManager::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    }

    void TearDown() override
    {
        m_peer.stop();
        X11ScreenWithManager::TearDown();
    }

    std::vector<std::string> peerEnvironment()
    {
        std::vector<std::string> env = programEnvironment(m_display, m_folder);
        env.push_back("QT_QPA_PLATFORM=xcb");
        return env;
    }

    std::string peerPath() const { return testBinaryFolder() + "clipboard_desktop_peer"; }

    // The desktop peer puts the swatch picture on the clipboard and keeps
    // serving it.
    void putFromPeer()
    {
        spawn(m_peer, {peerPath(), "put", std::to_string(kWidth), std::to_string(kHeight)}, peerEnvironment(),
            m_folder + "/peer_put.log");
        const auto end = std::chrono::steady_clock::now() + 15s;
        while (readFile(m_folder + "/peer_put.log").find("put\n") == std::string::npos
            && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        ASSERT_NE(readFile(m_folder + "/peer_put.log").find("put\n"), std::string::npos)
            << readFile(m_folder + "/peer_put.log");
    }

    // What the desktop peer reads from the clipboard; *status its exit
    // status.
    std::string readByPeer(int* status)
    {
        Child reader;
        spawn(reader, {peerPath(), "read"}, peerEnvironment(), m_folder + "/peer_read.log");
        const int raw = reader.wait(30s);
        *status = raw >= 0 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return readFile(m_folder + "/peer_read.log");
    }

    // Starts the program on the macro `main` (the body of its Sub Main,
    // with the file open as #f) and waits until it wrote "end": what it
    // wrote.  The program stays up.
    std::string runInProgram(const std::string& main)
    {
        const std::string path = m_folder + "/clipboard.vtm";
        const std::string out = m_folder + "/macro.out";
        std::ofstream(path) << kDumpSub
                            << "Sub Main()\r\n"
                               " Dim f As Integer, r As Long, doc As Long, h As Long, x As Integer, y As Integer\r\n"
                               " Dim row(0 To 999) As Integer\r\n"
                               " f = FreeFile\r\n"
                               " Open \""
                            << out << "\" For Output As #f\r\n"
                            << main
                            << " Print #f, \"end\"\r\n"
                               " Close #f\r\n"
                               "End Sub\r\n";
        startProgram(m_display, {"--screen", "-S", path, "-M", "Main"});
        const auto end = std::chrono::steady_clock::now() + 40s;
        while (readFile(out).find("end\n") == std::string::npos && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(100ms);
        const std::string written = readFile(out);
        EXPECT_NE(written.find("end\n"), std::string::npos) << "the macro did not end\n"
                                                            << written << readFile(m_folder + "/program.log");
        return written;
    }

    Child m_peer;
};

// An image another program put on the clipboard becomes a new image with
// its colours, by the command and by the macro statement.
TEST_F(ClipboardOnX11, anImageOfAnotherProgramPastesAsANewImageWithItsColours)
{
    ASSERT_NO_FATAL_FAILURE(putFromPeer());
    const std::string out = runInProgram(" r = VtAppMenuSelect(3003, 0, \"\", 1)\r\n"
                                         " Print #f, \"command \" & CStr(r)\r\n"
                                         " Dump \"command\", f\r\n"
                                         " doc = VtWsCreateFromClipboard()\r\n"
                                         " Print #f, \"statement \" & CStr(Abs(doc >= 0))\r\n"
                                         " Dump \"statement\", f\r\n");
    EXPECT_NE(out.find("command 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("statement 1\n"), std::string::npos) << out;
    for (const char* way : {"command", "statement"}) {
        SCOPED_TRACE(way);
        const Dumped d = dumpOf(out, way);
        ASSERT_TRUE(d.found) << out << readFile(m_folder + "/program.log");
        EXPECT_EQ(d.width, kWidth);
        EXPECT_EQ(d.height, kHeight);
        ASSERT_EQ(d.type, IMC_RGB);
        ASSERT_EQ(d.rows.size(), static_cast<size_t>(kHeight)) << out;
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            ASSERT_EQ(d.rows[y].size(), static_cast<size_t>(3 * kWidth)) << "row " << y;
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t want = swatchRgb(x, y);
                const uint32_t got
                    = static_cast<uint32_t>(d.rows[y][3 * x] << 16 | d.rows[y][3 * x + 1] << 8 | d.rows[y][3 * x + 2]);
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << std::hex << got << " not " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// An image copied in the program is an image with the same colours for
// another program.
TEST_F(ClipboardOnX11, anImageCopiedInTheProgramReadsAsAnImageInAnotherProgram)
{
    std::string fill = " Dim cr(0 To 5) As Integer, cg(0 To 5) As Integer, cb(0 To 5) As Integer, k As Integer\r\n";
    for (int i = 0; i < clipboard_peer::kSwatchColours; ++i) {
        const uint8_t* c = clipboard_peer::kSwatch[i];
        const std::string at = "(" + std::to_string(i) + ")";
        fill += " cr" + at + " = " + std::to_string(c[0]) + ": cg" + at + " = " + std::to_string(c[1]) + ": cb" + at
            + " = " + std::to_string(c[2]) + "\r\n";
    }
    // The picture the peer puts, made by the macro from the same colours.
    fill += " doc = VtWsCreate(" + std::to_string(kWidth) + ", " + std::to_string(kHeight)
        + ", 72, IMC_RGB)\r\n"
          " h = VtDocOpenAoi(-3, 2)\r\n"
          " For y = 0 To "
        + std::to_string(kHeight - 1)
        + "\r\n"
          "  For x = 0 To "
        + std::to_string(kWidth - 1)
        + "\r\n"
          "   k = ((x \\ 4) + 3 * (y \\ 4)) Mod 6\r\n"
          "   row(3 * x) = cr(k): row(3 * x + 1) = cg(k): row(3 * x + 2) = cb(k)\r\n"
          "  Next x\r\n"
          "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(h)\r\n"
          " r = VtAppMenuSelect(3001, 0, \"\", 1)\r\n"
          " Print #f, \"copy \" & CStr(r)\r\n";
    const std::string out = runInProgram(fill);
    ASSERT_NE(out.find("copy 0\n"), std::string::npos) << out << readFile(m_folder + "/program.log");

    int status = -1;
    const std::string seen = readByPeer(&status);
    ASSERT_EQ(status, 0) << seen << readFile(m_folder + "/program.log");
    const Read r = readOf(seen);
    ASSERT_EQ(r.width, kWidth) << seen;
    ASSERT_EQ(r.height, kHeight) << seen;
    ASSERT_EQ(r.rows.size(), static_cast<size_t>(kHeight)) << seen;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        ASSERT_EQ(r.rows[y].size(), static_cast<size_t>(kWidth)) << "row " << y;
        for (int x = 0; x < kWidth; ++x)
            if (r.rows[y][x] != swatchRgb(x, y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << std::hex << r.rows[y][x] << " not "
                              << swatchRgb(x, y);
    }
    EXPECT_EQ(wrong, 0);
}

// Within the program the copy offers the image itself ("Vri") beside a
// bitmap (which other programs see): Paste as New Image takes the image,
// with its 16-bit samples, also after the copied window changed.
TEST_F(ClipboardOnX11, pasteAsNewImageTakesTheImageItselfOverTheBitmap)
{
    const std::string w = std::to_string(kWidth), last = std::to_string(kHeight - 1);
    const std::string out = runInProgram(" doc = VtWsCreate(" + w + ", " + std::to_string(kHeight)
        + ", 72, IMC_GRAY16)\r\n"
          " h = VtDocOpenAoi(-3, 2)\r\n"
          " For y = 0 To "
        + last
        + "\r\n"
          "  For x = 0 To "
        + std::to_string(kWidth - 1)
        + "\r\n"
          "   row(x) = 300 + 1000 * x + 37 * y\r\n"
          "  Next x\r\n"
          "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(h)\r\n"
          " r = VtAppMenuSelect(3001, 0, \"\", 1)\r\n"
          " Print #f, \"copy \" & CStr(r)\r\n"
          // The copied window is cleared: the paste must come from the
          // clipboard.
          " For x = 0 To 999: row(x) = 0: Next x\r\n"
          " h = VtDocOpenAoi(-3, 2)\r\n"
          " For y = 0 To "
        + last
        + "\r\n"
          "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(h)\r\n"
          " r = VtAppMenuSelect(3003, 0, \"\", 1)\r\n"
          " Print #f, \"command \" & CStr(r)\r\n"
          " Dump \"command\", f\r\n"
          " doc = VtWsCreateFromClipboard()\r\n"
          " Print #f, \"statement \" & CStr(Abs(doc >= 0))\r\n"
          " Dump \"statement\", f\r\n");
    ASSERT_NE(out.find("copy 0\n"), std::string::npos) << out << readFile(m_folder + "/program.log");
    EXPECT_NE(out.find("command 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("statement 1\n"), std::string::npos) << out;

    // The bitmap is there too: another program reads the copy as an image
    // of the same size.
    int status = -1;
    const std::string seen = readByPeer(&status);
    ASSERT_EQ(status, 0) << seen << readFile(m_folder + "/program.log");
    const Read bitmap = readOf(seen);
    EXPECT_EQ(bitmap.width, kWidth) << seen;
    EXPECT_EQ(bitmap.height, kHeight);

    for (const char* way : {"command", "statement"}) {
        SCOPED_TRACE(way);
        const Dumped d = dumpOf(out, way);
        ASSERT_TRUE(d.found) << out << readFile(m_folder + "/program.log");
        EXPECT_EQ(d.width, kWidth);
        EXPECT_EQ(d.height, kHeight);
        ASSERT_EQ(d.type, IMC_GRAY16) << "the bitmap was pasted, not the image";
        ASSERT_EQ(d.rows.size(), static_cast<size_t>(kHeight)) << out;
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            ASSERT_EQ(d.rows[y].size(), static_cast<size_t>(kWidth)) << "row " << y;
            for (int x = 0; x < kWidth; ++x)
                if (d.rows[y][x] != greySample(x, y) && ++wrong <= 5)
                    ADD_FAILURE() << "sample (" << x << ", " << y << ") " << d.rows[y][x] << " not "
                                  << greySample(x, y);
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace screen_clipboard_x11
