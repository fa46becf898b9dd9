// The FFT commands from BASIC macros run headless through the program: a
// table of cases with good, too-small and wrong arguments, each in a Sub of
// its own on new images in one run; the settings the program's exit writes
// after a macro-only use; and a session recorded in the program replayed
// headless to the same pixels.
#include "batch_run.h"
#include "transform_fixture.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace ffttest {
namespace {

// A 64 x 64 8-bit picture, its windows' document ids kept, and a dump of
// the active image's samples.
const char* kHelpers = "Dim doc As Long, fdoc As Long, other As Long\r\n"
                       "Sub Grey(ByVal w As Integer, ByVal h As Integer)\r\n"
                       " Dim hv As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                       " Dim row(0 To 255) As Integer\r\n"
                       " doc = VtWsCreate(w, h, 72, IMC_GRAY)\r\n"
                       " whole(2) = w: whole(3) = h\r\n"
                       " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
                       " For y = 0 To h - 1\r\n"
                       "  For x = 0 To w - 1\r\n"
                       "   row(x) = (x * 29 + y * 53 + ((x * y) Mod 37) * 7 + 1) Mod 251\r\n"
                       "  Next x\r\n"
                       "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
                       " Next y\r\n"
                       " r = VtDocCloseVri(hv)\r\n"
                       "End Sub\r\n"
                       "Sub Dump(ByVal w As Integer, ByVal h As Integer)\r\n"
                       " Dim hv As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                       " Dim row(0 To 255) As Integer, s As String\r\n"
                       " whole(2) = w: whole(3) = h\r\n"
                       " hv = VtDocOpenVri(-3, 1, whole(0))\r\n"
                       " s = \"px\"\r\n"
                       " For y = 0 To h - 1\r\n"
                       "  r = VtDocGetLine(hv, y, row(0))\r\n"
                       "  For x = 0 To w - 1\r\n"
                       "   s = s & \" \" & CStr(row(x) And 255)\r\n"
                       "  Next x\r\n"
                       " Next y\r\n"
                       " r = VtDocCloseVri(hv)\r\n"
                       " Print s\r\n"
                       "End Sub\r\n"
                       // A result: the document id of a window as "doc" (every
                       // window a case answers comes after the first of the
                       // run), else the code.
                       "Sub Say(ByVal r As Long)\r\n"
                       " If r > 0 Then\r\n"
                       "  Print \"r doc\"\r\n"
                       " Else\r\n"
                       "  Print \"r \" & CStr(r)\r\n"
                       " End If\r\n"
                       "End Sub\r\n";

struct MacroCase {
    const char* name;
    std::string body;
    std::vector<std::string> results; // the lines Say printed, in order
};

int patternSample(int x, int y)
{
    return (x * 29 + y * 53 + ((x * y) % 37) * 7 + 1) % 251;
}

// The samples of Grey as Dump prints them.
std::string pixels(int w, int h)
{
    std::string s;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s += " " + std::to_string(patternSample(x, y));
    return s;
}

std::vector<std::string> linesOf(const std::string& out, const std::string& name)
{
    std::vector<std::string> lines;
    const std::string head = "[" + name + "]\n";
    const size_t from = out.find(head);
    if (from == std::string::npos)
        return lines;
    std::istringstream in(out.substr(from + head.size()));
    for (std::string line; std::getline(in, line) && line.rfind("[", 0) != 0;)
        lines.push_back(line);
    return lines;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class FftMacro : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's settings file in a folder of this test.
        config = batch_run::dataFolder() + "fftconfig";
        mkdir(config.c_str(), 0700);
        std::remove(iniPath().c_str());
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    std::string iniPath() const { return config + "/VistrelPrime/vtwin32.ini"; }
    std::string config;
};

TEST_F(FftMacro, EveryCommandWithGoodTooSmallAndWrongArguments)
{
    const std::string file = batch_run::dataFolder() + "spectrum.fft";
    std::remove(file.c_str());
    const std::vector<MacroCase> cases = {
        {"forward without an image", " Say VtFftForward(FFT_SPECTRUM, 0)\r\n", {"r -6"}},
        {"inverse without an image", " Say VtFftInverse(FFT_NEWIMAGE, 1)\r\n", {"r -6"}},
        {"save without an image", " Say VtFftSave(\"" + file + "\")\r\n", {"r -6"}},
        {"forward of magnitude and phase", " Grey 64, 64\r\n Say VtFftForward(5, 1)\r\n", {"r doc"}},
        {"forward of a padded area", " Grey 40, 24\r\n Say VtFftForward(FFT_SPECTRUM32, 0)\r\n", {"r doc"}},
        {"forward with a mode out of range keeps the kind", " Grey 32, 32\r\n Say VtFftForward(9, 0)\r\n", {"r doc"}},
        {"low pass of an image that is no spectrum", " Grey 32, 32\r\n Say VtFftLoPass(4096, 30)\r\n", {"r -7"}},
        {"high pass of a spectrum",
            " Grey 32, 32\r\n fdoc = VtFftForward(FFT_SPECTRUM, 0)\r\n Say VtFftHiPass(FFT_HANNING, 10, 1)\r\n",
            {"r 0"}},
        {"low pass with a wrong window and a transition too large",
            " Grey 32, 32\r\n fdoc = VtFftForward(FFT_SPECTRUM, 0)\r\n Say VtFftLoPass(7, 300)\r\n", {"r 0"}},
        {"low pass with a negative transition",
            " Grey 32, 32\r\n fdoc = VtFftForward(FFT_SPECTRUM32, 1)\r\n Say VtFftLoPass(FFT_HANNING, -20)\r\n",
            {"r 0"}},
        {"spike cut and boost",
            " Grey 32, 32\r\n fdoc = VtFftForward(FFT_SPECTRUM, 0)\r\n Say VtFftSpikeCut(FFT_NOTCH, 0, 1)\r\n"
            " Say VtFftSpikeBoost(FFT_HANNING, 50, 0)\r\n",
            {"r 0", "r 0"}},
        {"spike cut of no spectrum", " Grey 32, 32\r\n Say VtFftSpikeCut(FFT_NOTCH, 0, 1)\r\n", {"r -7"}},
        {"inverse consumes the data, and gives the image back",
            " Grey 64, 64\r\n fdoc = VtFftForward(FFT_SPECTRUM, 0)\r\n Say VtFftInverse(FFT_NEWIMAGE, 0)\r\n"
            " Dump 64, 64\r\n VtAppSelectDoc fdoc\r\n Say VtFftInverse(FFT_NEWIMAGE, 0)\r\n",
            {"r doc", "px" + pixels(64, 64), "r -7"}},
        {"inverse of a padded area that consumes the data gives the area back",
            " Grey 40, 24\r\n fdoc = VtFftForward(FFT_SPECTRUM, 0)\r\n Say VtFftInverse(FFT_NEWIMAGE, 0)\r\n"
            " Dump 40, 24\r\n",
            {"r doc", "px" + pixels(40, 24)}},
        {"inverse into the source",
            " Grey 64, 64\r\n fdoc = VtFftForward(FFT_SPECTRUM, 0)\r\n"
            " If VtFftInverse(FFT_SOURCE, 1) = doc Then Print \"r source\"\r\n",
            {"r source"}},
        {"inverse into a floating-point image",
            " Grey 64, 64\r\n fdoc = VtFftForward(FFT_PHASE32, 0)\r\n Say VtFftInverse(FFT_NEWFLOAT, 1)\r\n",
            {"r doc"}},
        {"inverse into a window that does not exist",
            " Grey 64, 64\r\n fdoc = VtFftForward(FFT_SPECTRUM, 0)\r\n Say VtFftInverse(999, 1)\r\n", {"r -1"}},
        {"inverse of no spectrum", " Grey 32, 32\r\n Say VtFftInverse(FFT_NEWIMAGE, 1)\r\n", {"r -7"}},
        {"tag of a 256 x 200 floating-point image",
            " other = VtWsCreate(256, 200, 72, IMC_FLOAT)\r\n doc = VtWsCreate(256, 200, 72, IMC_FLOAT)\r\n"
            " Say VtFftTag(other, FFT_SPECTRUM, IMC_GRAY)\r\n",
            {"r -7"}},
        {"tag of a spectrum",
            " Grey 64, 64\r\n fdoc = VtFftForward(FFT_SPECTRUM32, 0)\r\n"
            " other = VtWsCreate(64, 64, 72, IMC_FLOAT)\r\n VtAppSelectDoc fdoc\r\n"
            " Say VtFftTag(other, FFT_SPECTRUM, IMC_GRAY)\r\n",
            {"r -9"}},
        {"tag of a window that does not exist",
            " doc = VtWsCreate(64, 64, 72, IMC_FLOAT)\r\n Say VtFftTag(999, FFT_SPECTRUM, IMC_GRAY)\r\n", {"r -2"}},
        {"tag of a pair and its inverse",
            " other = VtWsCreate(64, 32, 72, IMC_FLOAT)\r\n doc = VtWsCreate(64, 32, 72, IMC_FLOAT)\r\n"
            " Say VtFftTag(other, FFT_SPECTRUM, IMC_GRAY)\r\n Say VtFftInverse(FFT_NEWFLOAT, 1)\r\n",
            {"r 0", "r doc"}},
        {"closing the tool window that is closed", " Say VtFftShow(0)\r\n", {"r 0"}},
        {"load of a file that is not there", " Say VtFftLoad(\"/no/such/folder/data.fft\")\r\n", {"r -1"}},
        {"save and load of a spectrum, and the inverse of the loaded one",
            " Grey 40, 24\r\n fdoc = VtFftForward(FFT_SPECTRUM, 0)\r\n Say VtFftSave(\"" + file
                + "\")\r\n Say VtFftLoad(\"" + file + "\")\r\n Say VtFftInverse(FFT_NEWIMAGE, 1)\r\n Dump 40, 24\r\n",
            {"r 0", "r doc", "r doc", "px" + pixels(40, 24)}},
        {"save of an image that is no spectrum", " Grey 32, 32\r\n Say VtFftSave(\"/no/such/folder/data.fft\")\r\n",
            {"r -7"}},
        {"save of a spectrum into a folder that is not there",
            " Grey 32, 32\r\n fdoc = VtFftForward(FFT_SPECTRUM, 0)\r\n Say VtFftSave(\"/no/such/folder/data.fft\")\r\n",
            {"r -1"}},
    };
    std::string script = kHelpers;
    std::string main = "Sub FftMain()\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string sub = "Case" + std::to_string(i);
        script += "Sub " + sub + "()\r\n Print \"[" + std::string(cases[i].name) + "]\"\r\n" + cases[i].body
            + "End Sub\r\n";
        main += " " + sub + "\r\n";
    }
    const batch_run::Outcome o = batch_run::runMacro("FftMain", script + main + " Print \"[end]\"\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linesOf(o.out, c.name), c.results) << o.out << o.err;
    }
    // Refusals are said on the error output in words.
    for (const char* said :
        {"FFT: VtFftForward: no active image window (-6)", "FFT: VtFftLoPass: the active image is not a spectrum (-7)",
            "FFT: VtFftInverse: the active image is not a spectrum (-7)",
            "FFT: VtFftTag: an image already is a spectrum (-9)"})
        EXPECT_NE(o.err.find(said), std::string::npos) << said << "\n" << o.err;
    // Each refusal of the inverse and the save once, with its failure code:
    // none is answered as a success.
    const std::pair<const char*, size_t> counted[] = {
        {"FFT: VtFftInverse: the active image is not a spectrum (-7)\n", 2},
        {"FFT: VtFftInverse: no active image window (-6)\n", 1},
        {"FFT: VtFftSave: the active image is not a spectrum (-7)\n", 1},
        {"FFT: VtFftSave: no active image window (-6)\n", 1},
        {"FFT: VtFftSave: the file \"/no/such/folder/data.fft\" could not be written (-1)\n", 1},
        {"FFT: VtFftSave:", 3},
        {"(0)\n", 0},
    };
    for (const auto& [words, times] : counted)
        EXPECT_EQ(batch_run::occurrences(o.err, words), times) << words << "\n" << o.err;
    std::remove(file.c_str());
}

// The end of the batch run tells the tools that the program exits; they
// write their settings then, which a batch run, nobody's session, keeps to
// itself: the user's settings file stays as it was.
TEST_F(FftMacro, ExitingAfterMacroCommandsLeavesTheUsersSettingsAsTheyWere)
{
    const std::string before = readFile(iniPath());
    const batch_run::Outcome o = batch_run::runMacro("FftSettings",
        std::string(kHelpers)
            + "Sub FftSettings()\r\n Grey 32, 32\r\n Say VtFftForward(FFT_SPECTRUM32, 1)\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("r doc"), std::string::npos) << o.out << o.err;
    EXPECT_EQ(readFile(iniPath()), before);
}

class FftReplay : public SpectraInProgram { };

using batch_run::macroLines;

TEST_F(FftReplay, ARecordedSessionReplaysHeadlessToTheSamePixels)
{
    openImage(64, 64, IMC_GRAY, [](int x, int y) { return double(patternSample(x, y)); });
    ResetStatementBuffer();
    ASSERT_GE(command(9000, {2, 0}), 0);
    // A box on the spectrum, as the tool window's area dialog makes it and
    // records it.
    ApplyRectAoi(activeWindow(), RECT {22, 26, 42, 38});
    const std::string box = "vtRect.left = 22\r\nvtRect.top = 26\r\nvtRect.right = 42\r\nvtRect.bottom = 38\r\n"
                            "ret = VtAoiCreateBox(vtRect)\r\n";
    const std::string forward = RecordedText();
    ResetStatementBuffer();
    ASSERT_EQ(command(9040, {4096, 30}), 0);
    const LRESULT result = command(9020, {-2, 1});
    ASSERT_GE(result, 0);
    const Samples made = read(imageOf(windowOfDoc(result)));
    const std::string recorded = RecordedText();
    ASSERT_NE(forward.find("VtFftForward(FFT_SPECTRUM, 0)"), std::string::npos) << forward;
    ASSERT_NE(recorded.find("VtFftLoPass(FFT_HANNING, 30)"), std::string::npos) << recorded;
    std::vector<double> start;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            start.push_back(patternSample(x, y));
    ASSERT_NE(made.v, start) << "the session changed nothing";

    const batch_run::Outcome o = batch_run::runMacro("Replay",
        std::string(kHelpers) + "Sub Replay()\r\n Dim ret As Long\r\n Grey 64, 64\r\n" + macroLines(forward) + box
            + macroLines(recorded) + " Dump 64, 64\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    std::vector<double> replayed;
    const size_t at = o.out.find("px");
    ASSERT_NE(at, std::string::npos) << recorded << o.out << o.err;
    std::istringstream values(o.out.substr(at + 2));
    for (double v; values >> v;)
        replayed.push_back(v);
    EXPECT_EQ(replayed, made.v) << recorded << o.err;
}

// The library's measured plans of a run's sizes, as FFTW reads them from
// the wisdom file of `cache` (asked in a process of its own): forward and
// inverse of each w x h at `threads`.
bool wisdomHolds(const std::string& cache, const std::vector<std::pair<int, int>>& sizes, int threads)
{
    const std::string wisdom = cache + "/vistrel/fftw-wisdom-f";
    for (const auto& [w, h] : sizes)
        for (const char* kind : {"0", "1"}) {
            const std::string cmd = "'" + testBinaryFolder() + "OPXFFT32_wisdom_peer' '" + wisdom + "' " + kind + " "
                + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(threads) + " 2>/dev/null";
            if (std::system(cmd.c_str()) != 0)
                return false;
        }
    return true;
}

bool waitForWisdom(const std::string& cache, const std::vector<std::pair<int, int>>& sizes, int threads)
{
    for (int i = 0; i < 600; ++i) {
        if (wisdomHolds(cache, sizes, threads))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// Runs of their own with a cache folder and thread count of the test's.
class FftPlansKept : public FftMacro {
protected:
    void SetUp() override
    {
        FftMacro::SetUp();
        char dir[] = "/tmp/fftplans-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        cache = dir;
        const char* c = std::getenv("XDG_CACHE_HOME");
        const char* t = std::getenv("VISTREL_THREADS");
        oldCache = c ? c : "";
        oldThreads = t ? t : "";
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        setenv("VISTREL_THREADS", "2", 1);
    }
    void TearDown() override
    {
        restore("XDG_CACHE_HOME", oldCache);
        restore("VISTREL_THREADS", oldThreads);
        // A measuring process may still write there: it is left to the
        // machine's temporary folder.
        FftMacro::TearDown();
    }
    static void restore(const char* name, const std::string& value)
    {
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
    // A run that transforms a new w x h image forward and back and ends.
    static std::string tripMacro(const std::string& name, int w, int h)
    {
        return "Sub " + name + "()\r\n Dim doc As Long, f As Long, r As Long\r\n doc = VtWsCreate(" + std::to_string(w)
            + ", " + std::to_string(h)
            + ", 72, IMC_GRAY)\r\n f = VtFftForward(FFT_SPECTRUM, 0)\r\n r = VtFftInverse(FFT_NEWIMAGE, 0)\r\n"
              " Print \"trip \" & CStr(f > 0) & \" \" & CStr(r > 0)\r\nEnd Sub\r\n";
    }
    std::string cache, oldCache, oldThreads;
};

// A run that ends right after its first transforms of a size (measured
// sizes run on estimated plans at first, measured in the background) still
// leaves the measured plans to the next run: the next run in that cache
// folder finds them in the wisdom file.
TEST_F(FftPlansKept, AShortRunLeavesTheMeasuredPlansToTheNextRun)
{
    const batch_run::Outcome o = batch_run::runMacro("ShortTrip", tripMacro("ShortTrip", 1024, 1024));
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_NE(o.out.find("trip True True"), std::string::npos) << o.out << o.err;
    EXPECT_TRUE(waitForWisdom(cache, {{1024, 1024}}, 2)) << "no measured plan of 1024 x 1024 reached " << cache;
}

// Two runs at once, each with a size of its own, saving to one wisdom file:
// the file reads, and it holds the plans of both.
TEST_F(FftPlansKept, TwoRunsAtOnceLeaveOneFileWithTheSizesOfBoth)
{
    batch_run::Outcome a, b;
    std::thread first([&] { a = batch_run::runMacro("TripA", tripMacro("TripA", 1024, 1024)); });
    std::thread second([&] { b = batch_run::runMacro("TripB", tripMacro("TripB", 1024, 512)); });
    first.join();
    second.join();
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(waitForWisdom(cache, {{1024, 1024}, {1024, 512}}, 2))
        << "the wisdom file in " << cache << " lacks a size of one of the runs";
}

} // namespace
} // namespace ffttest
