// grid_save_bench: a grid of 100,000 rows x 20 columns of measurement-like
// values saved as padded tab-separated text with GridSave, beside two
// floors run in the same rounds: the same bytes written with fwrite (the
// file work alone), and the same text built with the same ftoa and padding
// and then written with fwrite (the number formatting GridSave cannot do
// without), each on one thread, as GridSave is.  The file goes to a fresh
// folder under /tmp.
//
//   grid_save_bench [rounds]     median, min and max of `rounds` (default 7)
#include "ksgrid32.h"
#include "vtutil/files.h"

#include "bench_stats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 20;
constexpr int kCellWidth = 10;
constexpr int kRowTitleWidth = 8;

std::vector<float> measurements()
{
    std::vector<float> v(size_t(kRows) * kColumns);
    uint32_t seed = 7;
    for (size_t i = 0; i < v.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int column = int(i % kColumns);
        // Areas, lengths, ratios, counts: a mix of magnitudes and fractions.
        const float unit = (seed >> 8) / float(1 << 24);
        v[i] = column % 4 == 0 ? float(int(unit * 5000)) : unit * float(1 << (column % 11)) * (column % 3 ? 1 : -1);
    }
    return v;
}

void pad(std::string& out, const char* text, int width)
{
    const int n = int(std::strlen(text));
    if (n >= width) {
        out.append(text, size_t(width));
        return;
    }
    out.append(size_t(width - n), ' ');
    out.append(text, size_t(n));
}

// The text as the grid writes it, built here with the same ftoa and
// padding: the formatting floor.
std::string formatted(const std::vector<float>& values)
{
    std::string out;
    out.reserve(size_t(kRows + 1) * (kRowTitleWidth + 1 + kColumns * (kCellWidth + 1) + 1));
    char buf[40];
    pad(out, "", kRowTitleWidth);
    for (int c = 0; c < kColumns; ++c) {
        out += '\t';
        std::snprintf(buf, sizeof buf, "%d", c);
        pad(out, buf, kCellWidth);
    }
    out += "\r\n";
    const WORD format = FTOA_FORMAT(std::min(10, kCellWidth - 1), 0);
    for (int r = 0; r < kRows; ++r) {
        std::snprintf(buf, sizeof buf, "%d", r);
        pad(out, buf, kRowTitleWidth);
        for (int c = 0; c < kColumns; ++c) {
            out += '\t';
            ftoa(values[size_t(r) * kColumns + c], buf, format);
            pad(out, buf, kCellWidth);
        }
        out += "\r\n";
    }
    return out;
}

bool writeWithFwrite(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string readAll(const std::string& path)
{
    std::string s;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

INT_PTR CALLBACK silentOwner(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("VISTREL_BACKEND", "headless", 0);

    char dirTemplate[] = "/tmp/grid_save_bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::fprintf(stderr, "grid_save_bench: cannot make a folder under /tmp\n");
        return 1;
    }
    const std::string dir = dirTemplate;
    const std::string gridPath = dir + "/grid.txt", plainPath = dir + "/plain.txt", formatPath = dir + "/format.txt";

    const std::vector<float> values = measurements();
    static const VtDlgItem items[] = {{100, "STATIC", "", WS_VISIBLE, 0, 0, 0, 300, 200}};
    static const VtDlgTemplate dialogTemplate
        = {nullptr, 1990, "Bench", WS_POPUP, 0, 0, 320, 220, items, 1, "MS Sans Serif", 8};
    HWND dialog = CreateDialogIndirectParam(nullptr, &dialogTemplate, nullptr, silentOwner, 0);
    GridDesc desc {};
    desc.columns = kColumns;
    desc.rows = kRows;
    desc.cellWidth = kCellWidth;
    desc.rowTitleWidth = kRowTitleWidth;
    desc.values = values.data();
    desc.columnFlags = GRID_TITLE_INDEX;
    desc.rowFlags = GRID_TITLE_INDEX;
    HWND item = dialog ? GridCreate(dialog, 100, &desc) : nullptr;
    if (!item) {
        std::fprintf(stderr, "grid_save_bench: the grid cannot be created\n");
        return 1;
    }

    auto gridSave = [&] {
        const HFILE file = KsOpenFile(gridPath.c_str(), nullptr, OF_CREATE | OF_WRITE);
        if (file == HFILE_ERROR || GridSave(item, file, 0) != 1)
            std::fprintf(stderr, "grid_save_bench: GridSave failed\n");
        KsCloseFile(file);
    };
    gridSave();
    const std::string expected = formatted(values);
    const std::string saved = readAll(gridPath);
    if (saved != expected) {
        std::fprintf(stderr, "grid_save_bench: GridSave's text differs from the floor's (%zu and %zu bytes)\n",
            saved.size(), expected.size());
        return 1;
    }

    const std::vector<benchstats::Figure> f = benchstats::timeInTurn(rounds,
        {[&] { writeWithFwrite(plainPath, saved); }, [&] { writeWithFwrite(formatPath, formatted(values)); },
            gridSave});

    std::printf("grid %d rows x %d columns saved as padded text (%.1f MB), %d rounds: median (min-max) ms, first run "
                "(cold)\n",
        kRows, kColumns, saved.size() / 1e6, rounds);
    std::printf(
        "  %-44s %s  cold %.1f\n", "fwrite of the same bytes, 1 thread", benchstats::show(f[0]).c_str(), f[0].cold);
    std::printf("  %-44s %s  cold %.1f  %s of fwrite\n", "same ftoa and padding + fwrite, 1 thread",
        benchstats::show(f[1]).c_str(), f[1].cold, benchstats::ratio(f[1], f[0]).c_str());
    std::printf("  %-44s %s  cold %.1f  %s of fwrite, %s of ftoa + fwrite\n", "GridSave, 1 thread",
        benchstats::show(f[2]).c_str(), f[2].cold, benchstats::ratio(f[2], f[0]).c_str(),
        benchstats::ratio(f[2], f[1]).c_str());

    GridDestroy(item);
    DestroyWindow(dialog);
    std::filesystem::remove_all(dir);
    return 0;
}
