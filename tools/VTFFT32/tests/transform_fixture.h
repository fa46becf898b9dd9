// The FFT tool's transforms in the program: images drawn pixel by pixel in
// image windows, the tool's macro commands sent as the program's macro
// dispatch sends them, the spectrum records read through the tool's test
// exports, and numpy as the oracle (oracle/fft.py).
#pragma once

#include "fft.h"
#include "fft_fixture.h"
#include "model/aoistate.h"
#include "model/undo.h"

#include "opxfft.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ffttest {

using Rule = std::function<double(int x, int y)>;

// Samples of one frame, row after row.
struct Samples {
    // Zero by zero means no samples, which is what a failed read gives. Otherwise v holds exactly
    // width x height values.
    int width = 0, height = 0;
    std::vector<double> v;
    // There is no bounds check, so x and y must lie inside the frame. In a frame 64 wide, (3, 2)
    // is element 131.
    double at(int x, int y) const { return v[size_t(y) * size_t(width) + size_t(x)]; }
};

// The -1 stays in place when the image core writes no type, so a bad handle matches none of the
// IMC constants that draw and read compare with.
inline int typeOf(CORIMG image)
{
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    return static_cast<int>(type);
}

// Integer images take the rule's value through a plain cast, which drops the fraction. The rule
// therefore has to stay within the pixel type's range, 0 to 255 for 8 bits. A type that is neither
// float nor 16 or 12 bits is written as bytes.
inline void draw(CORIMG image, int frame, const Rule& rule)
{
    const int type = typeOf(image);
    const CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame);
    // A fatal assertion leaves this function only. The test that called it carries on, with the
    // failure noted.
    ASSERT_NE(area, nullptr);
    WORD size[2] = {};
    CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size);
    for (int y = 0; y < size[1]; ++y) {
        void* row = CorImgGetRowPtr(area, y);
        for (int x = 0; x < size[0]; ++x) {
            const double v = rule(x, y);
            if (type == IMC_FLOAT)
                static_cast<float*>(row)[x] = float(v);
            else if (type == IMC_GRAY16 || type == IMC_GRAY12)
                static_cast<uint16_t*>(row)[x] = uint16_t(v);
            else
                static_cast<uint8_t*>(row)[x] = uint8_t(v);
        }
    }
    CorImgCloseArea(area);
}

// The counterpart of draw: the same choice of pixel type, with each value widened to double. An
// area that cannot be opened gives an empty result, so callers compare sizes before they index.
inline Samples read(CORIMG image, int frame = 0)
{
    Samples s;
    const int type = typeOf(image);
    const CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    if (!area)
        return s;
    WORD size[2] = {};
    CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size);
    s.width = size[0];
    s.height = size[1];
    for (int y = 0; y < s.height; ++y) {
        const void* row = CorImgGetRowPtr(area, y);
        for (int x = 0; x < s.width; ++x) {
            if (type == IMC_FLOAT)
                s.v.push_back(static_cast<const float*>(row)[x]);
            else if (type == IMC_GRAY16 || type == IMC_GRAY12)
                s.v.push_back(static_cast<const uint16_t*>(row)[x]);
            else
                s.v.push_back(static_cast<const uint8_t*>(row)[x]);
        }
    }
    CorImgCloseArea(area);
    return s;
}

// Evaluates the rule with no image in between, so nothing is rounded or cut off. It equals what
// draw leaves in an integer image only if the rule returns whole numbers, hence the floor in many
// of the rules.
inline Samples sampled(int width, int height, const Rule& rule)
{
    Samples s {width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.v.push_back(rule(x, y));
    return s;
}

// Runs the same interpreter that askNumpy uses, so a yes here holds for the questions asked later.
inline bool numpyPresent()
{
    return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
}

// Found from the path this header was compiled under, so the source tree must still be there when
// the tests run.
inline std::string oracleScript()
{
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/oracle/fft.py";
}

// numpy's answer to each question (a JSON object of oracle/fft.py without
// its samples, which `samples` gives): one vector of numbers each.
inline std::vector<std::vector<double>> askNumpy(const std::vector<std::pair<std::string, Samples>>& questions)
{
    // The process id keeps test programs that run at the same time from overwriting each other's
    // questions.
    const std::string in = "/tmp/fft_oracle_in_" + std::to_string(getpid()) + ".txt";
    if (FILE* f = std::fopen(in.c_str(), "w")) {
        for (const auto& [fields, s] : questions) {
            std::ostringstream line;
            // Seventeen significant digits carry a double through text and back unchanged.
            line.precision(17);
            line << "{" << fields << ",\"w\":" << s.width << ",\"h\":" << s.height << ",\"px\":[";
            for (size_t i = 0; i < s.v.size(); ++i)
                line << (i ? "," : "") << s.v[i];
            line << "]}\n";
            std::fputs(line.str().c_str(), f);
        }
        std::fclose(f);
    }
    // One line of output becomes one vector, in the order of the questions. If Python cannot be
    // started or fails, lines are missing, so callers first check that there are as many answers
    // as questions.
    std::vector<std::vector<double>> out;
    FILE* p = popen(("/usr/bin/python3 " + oracleScript() + " < " + in).c_str(), "r");
    if (!p)
        return out;
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        text.append(buffer, n);
    pclose(p);
    std::remove(in.c_str());
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream values(line);
        std::vector<double> v;
        // Stops at the first thing that is not a number, or at the end of the line.
        for (double x; values >> x;)
            v.push_back(x);
        out.push_back(v);
    }
    return out;
}

// A pseudo-random 8-bit picture (the same on every run).
inline double noise(int x, int y)
{
    // Unsigned arithmetic wraps by definition, so the result is the same on any platform with a
    // 32-bit unsigned. Bits 8 to 15 of the hash give a whole number from 0 to 255; (0, 0) gives 0.
    unsigned s = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u;
    s = (s ^ (s >> 13)) * 1274126177u;
    return double((s >> 8) % 256u);
}

class SpectraInProgram : public FftToolInProgram {
protected:
    void SetUp() override
    {
        // A fatal failure inside openTool would only leave openTool; the macro also ends SetUp.
        ASSERT_NO_FATAL_FAILURE(openTool("FFTLIB"));
        // Images the inverse made are modified: closed without saving.
        vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
        recordCount = tool<int (*)()>("FftCoreRecordCount");
        spectrumOf = tool<int (*)(CORIMG, fft::SpectrumRecord*)>("FftCoreSpectrumOf");
        ASSERT_NE(recordCount, nullptr);
        ASSERT_NE(spectrumOf, nullptr);
        // Taken once the tool is open and before a test makes any image, so TearDown can ask for
        // exactly this number again.
        baseline = liveImages();
    }
    void TearDown() override
    {
        // The windows go first, because the counts below are only meaningful once the tool has
        // released what belonged to them.
        closeAll();
        EXPECT_EQ(windowCount(), 0);
        // Every window closed: no record and no image of the tool is left.
        if (recordCount) {
            EXPECT_EQ(recordCount(), 0);
        }
        EXPECT_EQ(liveImages(), baseline);
        client(frame, TE_APP_EXIT, 0, 0);
        closeTool();
    }

    // Closes every image window without asking to save what changed.
    void closeAll()
    {
        // Clearing the modified mark first keeps CloseAllImages from having to ask about each
        // image.
        ImageListRequest list {};
        request(REQ_LIST_IMAGES, LPARAM(&list));
        for (int i = 0; i < list.count; ++i)
            CorImgControl(list.image[i], COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        CloseAllImages();
    }

    // Images the image core holds.
    static int liveImages()
    {
        // The probe's handle is the upper end of the search: every handle below it that answers a
        // type query counts, and the probe itself does not.
        const CORIMG probe = CorImgCreate(1, 1, IMC_GRAY, 0);
        int n = 0;
        for (CORIMG h = 0; h < probe; ++h) {
            LONG type = 0;
            if (CorImgControl(h, COR_CTL_TYPE, 0, 0, &type) == 0)
                ++n;
        }
        CorImgFree(probe);
        return n;
    }

    // Draws the same rule into every frame and returns the view, or null when no image could be
    // made. EXPECT is used because a fatal assertion cannot stand in a function that returns a
    // value.
    HWND openImage(int width, int height, int type, const Rule& rule, int frames = 1)
    {
        const CORIMG image = CorImgCreateEx(width, height, frames, type, 0);
        EXPECT_GE(image, 0);
        if (image < 0)
            return nullptr;
        for (int f = 0; f < frames; ++f)
            draw(image, f, rule);
        const HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        return view;
    }

    // A macro command as the macro client's stub sends it to the tool: each
    // 16-bit argument sign-extended, a text with its flags.
    LRESULT command(UINT number, std::initializer_list<LONG_PTR> values, const char* text = nullptr)
    {
        return stubCommand(number, values, text);
    }

    LRESULT request(UINT code, LPARAM argument) { return SendMessage(frame, MSG_APP_REQUEST, code, argument); }
    HWND activeWindow() { return reinterpret_cast<HWND>(request(REQ_ACTIVE_WINDOW, 0)); }
    CORIMG imageOf(HWND window) { return static_cast<CORIMG>(request(REQ_WINDOW_IMAGE, LPARAM(window))); }
    HWND windowOfDoc(LRESULT doc) { return reinterpret_cast<HWND>(request(REQ_WINDOW_BY_DOC_ID, doc)); }
    int docOf(HWND window) { return static_cast<int>(request(REQ_WINDOW_DOC_ID, LPARAM(window))); }
    // Makes the image window active as a click on its frame does.
    void activate(HWND view)
    {
        // The view sits in an MDI child, whose parent is the MDI client that takes the activation
        // message.
        const HWND child = GetParent(view);
        SendMessage(GetParent(child), WM_MDIACTIVATE, WPARAM(child), 0);
        EXPECT_EQ(activeWindow(), view);
    }
    std::string titleOf(HWND window)
    {
        // Zeroed, so a request that writes nothing gives an empty title.
        char name[REQ_TEXT_BUFFER_SIZE] = {};
        WindowTextRequest text {window, name, static_cast<int32_t>(sizeof name), 0};
        request(REQ_WINDOW_TEXT, LPARAM(&text));
        return name;
    }
    // Without a list to fill, the answer is just the count.
    int windowCount() { return static_cast<int>(request(REQ_LIST_IMAGES, 0)); }

    // Pass no record to ask only whether the image is a spectrum.
    bool spectrum(CORIMG image, fft::SpectrumRecord* out = nullptr) { return spectrumOf(image, out) == 1; }

    int client(HWND window, UINT event, WPARAM wParam, LPARAM lParam)
    {
        using Proc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);
        auto proc = tool<Proc>("fftClientProc");
        // The value -99 marks an entry point that was not found.
        return proc ? proc(window, 0, 1, event, wParam, lParam) : -99;
    }

    // Null until SetUp finds the exports; TearDown tests recordCount for that reason.
    int (*recordCount)() = nullptr;
    int (*spectrumOf)(CORIMG, fft::SpectrumRecord*) = nullptr;
    int baseline = 0;
};

} // namespace ffttest
