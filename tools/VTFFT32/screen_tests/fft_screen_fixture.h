// What the FFT tool's screen tests share: the program's frame on the test's
// X server with a striped source image, the FFT tool loaded over it with
// its window's inner entries, a magnitude spectrum of the source made with
// the Fourier library (loaded as the program loads it) and opened in a
// window of its own, and the pictures kept in fft-screens/ of the build's
// bin folder (or VT_SCREENSHOT_DIR).
//
//     fftscreen::ToolScreen run(display);
//     if (const int code = run.open()) return code;
//     const HWND window = run.openToolWindow();
//     const HWND spectrum = run.openSpectrum();
//     return run.result();
#pragma once

#include "tool_screen.h"
#include "windowtest.h"

#include <cmath>
#include <string>

namespace fftscreen {

using namespace toolscreen;

// Vertical stripes 8 pixels apart over a gentle ramp.
inline CORIMG stripes()
{
    return greyImage(128, 128, [](int x, int y) { return 128 + 90 * std::sin(x * 0.785398) + (y - 64) / 4; });
}

class ToolScreen : public ToolScreenBase {
public:
    explicit ToolScreen(std::string display)
        : ToolScreenBase(std::move(display), std::string(VTFFT32_BIN_DIR) + "/fft-screens")
    {
    }

    ~ToolScreen()
    {
        if (e && e->tool().dialog)
            DestroyWindow(e->tool().dialog);
        if (m_data >= 0)
            CorImgFree(m_data);
    }

    // 0, or what the child ends with: 2 the display could not be used, 3 no
    // frame, 4 no image window, 5 the tool or its entries missing, 6 the
    // Fourier library missing.
    int open()
    {
        if (const int code = openWith(&stripes, "VTFFT32"))
            return code;
        const auto entries = lookUp<FftWindowTestEntriesFn>("FftWindowTestEntries");
        if (!entries)
            return 5;
        e = entries();
        e->resetTool();
        e->tool().app = frame;
        e->tool().options.mainWindow = frame;
        m_library = LoadLibrary("OPXFFT32");
        if (!m_library)
            return 6;
        m_forward = reinterpret_cast<Forward>(GetProcAddress(m_library, "OpxFftForward"));
        m_inverse = reinterpret_cast<Inverse>(GetProcAddress(m_library, "OpxFftInverse"));
        return m_forward && m_inverse ? 0 : 6;
    }

    HWND openToolWindow()
    {
        const HWND window = e->createToolWindow(frame);
        if (window)
            moveTo(window, 430, 10);
        return window;
    }

    // The magnitude spectrum of the source image in a window of its own,
    // which becomes the active one; null when it cannot be made.
    HWND openSpectrum()
    {
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        m_data = area ? m_forward(area, 0, nullptr) : -1;
        if (area)
            CorImgCloseArea(area);
        if (m_data < 0)
            return nullptr;
        const CORIMG shown = m_inverse(m_data, kDisplay, kLogMagnitude, 70.0, nullptr);
        if (shown < 0)
            return nullptr;
        fft::SpectrumRecord from = e->tool().options;
        from.kind = fft::kMagnitude;
        from.partner = m_data;
        from.sourceWindow = from.outputWindow = view;
        from.area = RECT {0, 0, 127, 127};
        from.mainWindow = frame;
        record = e->newRecord(from);
        if (!record || !e->attachRecord(shown, record))
            return nullptr;
        return OpenImageWindow(nullptr, shown, nullptr, 0);
    }

    const fft::WindowTestEntries* e = nullptr;
    fft::SpectrumRecord* record = nullptr;

private:
    // The library's display mode and kinds (opxfft.h; this target is not
    // built against it, it loads the library as the program does).
    static constexpr int kDisplay = 1;
    static constexpr int kLogMagnitude = 2 | 0x8000;
    using Forward = CORIMG (*)(CORAREA, int, void*);
    using Inverse = CORIMG (*)(CORIMG, int, int, double, void*);
    HMODULE m_library = nullptr;
    Forward m_forward = nullptr;
    Inverse m_inverse = nullptr;
    CORIMG m_data = -1;
};

} // namespace fftscreen
