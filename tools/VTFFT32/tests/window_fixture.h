// The tool window in the program: the FFT tool loaded into the program's
// frame, its window's inner entries, and spectra made here from the
// Fourier library directly (forward transform, display image, a record of
// the tool attached to it), opened in image windows of the program.
#pragma once

#include "fft_fixture.h"
#include "windowtest.h"

#include "corimg.h"
#include "opxfft.h"
#include "vtutil/files.h"

#include <vtsys/winctrl.h>

#include <cmath>
#include <string>
#include <vector>

namespace ffttest {

class FftWindowInProgram : public FftToolInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("FFT"));
        const auto entriesOf = tool<FftWindowTestEntriesFn>("FftWindowTestEntries");
        ASSERT_NE(entriesOf, nullptr);
        e = entriesOf();
        e->resetTool();
        e->tool().app = frame;
        e->tool().options.mainWindow = frame;
    }

    void TearDown() override
    {
        if (e && e->tool().dialog)
            DestroyWindow(e->tool().dialog);
        CloseAllImages();
        for (CORIMG data : m_data)
            CorImgFree(data);
        if (e)
            e->resetTool();
        closeTool();
    }

    // A grey image of w x h x frames with a few stripes, not opened.
    static CORIMG greyImage(int width, int height, int frames = 1, int type = IMC_GRAY)
    {
        const CORIMG image = CorImgCreateEx(width, height, frames, type, 0);
        if (image < 0 || type != IMC_GRAY)
            return image;
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        std::vector<BYTE> row(static_cast<size_t>(width));
        for (int y = 0; area && y < height; ++y) {
            for (int x = 0; x < width; ++x)
                row[static_cast<size_t>(x)] = static_cast<BYTE>(128 + 100 * std::sin(x * 0.8 + y * 0.3));
            CorImgWriteRow(area, y, row.data(), 0);
        }
        if (area)
            CorImgCloseArea(area);
        return image;
    }

    // A magnitude spectrum of a w x h grey image, in integer mode (Fourier
    // data as partner), opened in a window that becomes the active one.
    HWND openSpectrum(int width, int height, fft::SpectrumRecord** out = nullptr, HWND source = nullptr)
    {
        const CORIMG grey = greyImage(width, height);
        CORAREA area = CorImgOpenArea(grey, COR_ACCESS_READ, nullptr);
        const CORIMG data = area ? OpxFftForward(area, 0, nullptr) : -1;
        if (area)
            CorImgCloseArea(area);
        CorImgFree(grey);
        if (data < 0)
            return nullptr;
        m_data.push_back(data);
        const CORIMG shown = OpxFftInverse(data, OPXFFT_DISPLAY, OPXFFT_MAGNITUDE | OPXFFT_LOG, 70.0, nullptr);
        if (shown < 0)
            return nullptr;
        fft::SpectrumRecord from = e->tool().options;
        from.kind = fft::kMagnitude;
        from.floatData = 0;
        from.partner = data;
        from.sourceWindow = from.outputWindow = source;
        from.area = RECT {0, 0, width - 1, height - 1};
        from.mainWindow = frame;
        fft::SpectrumRecord* record = e->newRecord(from);
        if (!record || !e->attachRecord(shown, record))
            return nullptr;
        if (out)
            *out = record;
        return OpenImageWindow(nullptr, shown, nullptr, 0);
    }

    HWND openToolWindow()
    {
        const HWND dialog = e->createToolWindow(frame);
        return dialog;
    }

    // Sends a control's notification as the control would.
    static void notify(HWND dialog, int id, int code)
    {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }

    static void click(HWND dialog, int id)
    {
        const HWND item = GetDlgItem(dialog, id);
        const LONG style = GetWindowLong(item, GWL_STYLE) & 0x0F;
        if (style == BS_AUTOCHECKBOX)
            CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        else if (style == BS_AUTORADIOBUTTON)
            CheckDlgButton(dialog, id, BST_CHECKED);
        notify(dialog, id, BN_CLICKED);
    }

    static std::string itemText(HWND dialog, int id)
    {
        char text[256] = {};
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }

    std::string text(UINT id) const
    {
        char buffer[256] = {};
        LoadString(reinterpret_cast<HINSTANCE>(module), id, buffer, sizeof buffer);
        return buffer;
    }

    // A number as the readout writes it.
    static std::string shown(double value)
    {
        char buffer[32] = {};
        ftoa(value, buffer, 6);
        return buffer;
    }

    const fft::WindowTestEntries* e = nullptr;

private:
    std::vector<CORIMG> m_data;
};

} // namespace ffttest
