// The FFT tool's transforms, filters, pairing and releasing in the program,
// through its macro commands: spectra, magnitudes and phases against numpy,
// the inverse back to the image, filters against numpy's masks of the same
// cut-off, what each command records, and that closing every window leaves
// no record and no image behind (the fixture's TearDown).
#include "transform_fixture.h"

#include "model/macroflags.h"

namespace ffttest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The commands for loading (9030), saving (9050) and boosting a spike (9070) are written as plain
// numbers in the tests below.
constexpr UINT kForward = 9000, kHiPass = 9010, kInverse = 9020, kLoPass = 9040, kSpikeCut = 9060, kShow = 9080,
               kTag = 9090;

// Only gives the tests their suite name; all behaviour comes from the fixture.
class Spectra : public SpectraInProgram { };

// Magnitudes within 1e-4 of the largest; phases (wrapped) within 5e-3 where
// the magnitude is above 1e-3 of the largest (single precision below).
void expectSpectrum(const Samples& magnitude, const Samples& phase, const std::vector<double>& numpy)
{
    // The answer is laid out as width, height, then width x height magnitudes, then as many
    // phases. For 64 x 64 that is 2 + 8192 numbers, with the phases starting at element 4098.
    ASSERT_GE(numpy.size(), 2u);
    const int w = int(numpy[0]), h = int(numpy[1]);
    ASSERT_EQ(magnitude.width, w);
    ASSERT_EQ(magnitude.height, h);
    ASSERT_EQ(phase.width, w);
    ASSERT_EQ(numpy.size(), 2 + 2 * size_t(w) * size_t(h));
    // Both tolerances are relative to the largest magnitude, so they suit pictures of any size and
    // contrast.
    double top = 0;
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
        top = std::max(top, numpy[2 + i]);
    // Stops after about five mismatches, since a wrong transform would otherwise report thousands
    // of pixels. One pixel can add two, a magnitude and a phase.
    int bad = 0;
    for (size_t i = 0; i < size_t(w) * size_t(h) && bad < 5; ++i) {
        const double m = numpy[2 + i], p = numpy[2 + size_t(w) * size_t(h) + i];
        if (std::fabs(magnitude.v[i] - m) > 1e-4 * top) {
            ADD_FAILURE() << "magnitude at " << i % size_t(w) << ", " << i / size_t(w) << ": " << magnitude.v[i]
                          << " numpy " << m;
            ++bad;
        }
        if (m > 1e-3 * top) {
            // The remainder brings the difference into -pi to pi, so angles on either side of the
            // wrap compare as neighbours: 3.14 against -3.14 differs by 6.28, which becomes about
            // -0.003 and passes.
            const double d = std::remainder(phase.v[i] - p, 2 * kPi);
            if (std::fabs(d) > 5e-3) {
                ADD_FAILURE() << "phase at " << i % size_t(w) << ", " << i / size_t(w) << ": " << phase.v[i]
                              << " numpy " << p;
                ++bad;
            }
        }
    }
}

// Two waves of whole cycles over 64 pixels, one of them slanted, so swapped axes would show. The
// sum lies between 28 and 228, and the floor makes the drawn bytes equal the samples numpy gets.
double cosines(int x, int y)
{
    return std::floor(
        128 + 60 * std::cos(2 * kPi * (5.0 * x / 64 + 3.0 * y / 64)) + 40 * std::cos(2 * kPi * 11.0 * x / 64));
}

// A bright block 12 wide and 8 high, away from the middle, so that the phases are not trivial.
double square(int x, int y)
{
    return x >= 8 && x < 20 && y >= 4 && y < 12 ? 200 : 30;
}

TEST_F(Spectra, MagnitudeAndPhaseOfImagesOfEverySizeAreNumpysCentredSpectrum)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    // The padded size is the next power of two on each axis, and at least 2: 200 x 100 becomes 256
    // x 128, and a single column becomes 2 wide.
    struct Case {
        const char* name;
        int width, height;
        double (*rule)(int, int);
        int full;
        int paddedWidth, paddedHeight;
    } cases[] = {
        {"cosines 64 x 64, full plane", 64, 64, cosines, 1, 64, 64},
        {"cosines 64 x 64, half plane", 64, 64, cosines, 0, 64, 64},
        {"square 32 x 16", 32, 16, square, 0, 32, 16},
        {"noise 200 x 100 padded to 256 x 128", 200, 100, noise, 1, 256, 128},
        {"a column 1 pixel wide padded to 2 x 8", 1, 8, noise, 0, 2, 8},
    };
    // All questions go to Python in one run, and answer i belongs to case i.
    std::vector<std::pair<std::string, Samples>> questions;
    for (const Case& c : cases)
        questions.emplace_back("\"op\":\"spectrum\"", sampled(c.width, c.height, c.rule));
    const auto numpy = askNumpy(questions);
    ASSERT_EQ(numpy.size(), questions.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const HWND source = openImage(c.width, c.height, IMC_GRAY, c.rule);
        // Emptied after the source is opened, so the text compared at the end of the case holds
        // the transform's statement alone.
        ResetStatementBuffer();
        const int windows = windowCount();
        // Mode 5 shows magnitude and phase as floating-point images in two windows. The second
        // argument is 1 for the full plane and 0 for half of it.
        const LRESULT doc = command(kForward, {5, c.full});
        ASSERT_GE(doc, 0);
        // Two windows, the phase window first; the magnitude window is the
        // one answered, and each image names the other as partner.
        EXPECT_EQ(windowCount(), windows + 2);
        const HWND magnitudeWindow = windowOfDoc(doc);
        EXPECT_EQ(activeWindow(), magnitudeWindow);
        const CORIMG magnitude = imageOf(magnitudeWindow);
        fft::SpectrumRecord m, p;
        // The phase image is reached through the magnitude's partner handle, so a broken link
        // already fails here.
        ASSERT_TRUE(spectrum(magnitude, &m));
        ASSERT_TRUE(spectrum(m.partner, &p));
        EXPECT_EQ(m.kind, fft::kMagnitude);
        EXPECT_EQ(p.kind, fft::kPhase);
        EXPECT_EQ(p.partner, magnitude);
        EXPECT_EQ(m.floatData, 1);
        // The area's edges are inclusive and describe the source, not the padded plane: a width of
        // 200 gives 199 although the spectrum is 256 wide.
        EXPECT_EQ(m.area.right, c.width - 1);
        EXPECT_EQ(m.area.bottom, c.height - 1);
        EXPECT_EQ(m.sourceWindow, source);
        EXPECT_EQ(m.outputWindow, source);
        EXPECT_EQ(m.sourceType, IMC_GRAY);
        EXPECT_EQ(typeOf(magnitude), IMC_FLOAT);
        const std::string sourceTitle = titleOf(source);
        // The number in the title is one above the document id, so document 1 is titled FFT2.
        EXPECT_EQ(titleOf(magnitudeWindow), "FFT" + std::to_string(doc + 1) + "振幅-" + sourceTitle);
        const Samples mag = read(magnitude), phase = read(m.partner);
        EXPECT_EQ(mag.width, c.paddedWidth);
        EXPECT_EQ(mag.height, c.paddedHeight);
        // Its fatal assertions return only from the helper, so the remaining checks and the
        // closing below still run.
        expectSpectrum(mag, phase, numpy[i]);
        EXPECT_EQ(RecordedText(), "\tret = VtFftForward(5, " + std::to_string(c.full) + ")\n");
        // Each case starts without windows, so the active image is the source it has just opened.
        closeAll();
    }
}

TEST_F(Spectra, TheMagnitudePeakOfACosineIsWherePositionToFrequencySays)
{
    // 7 cycles across 64 pixels and 3 down 32: the peaks at +-(7/64, 3/32).
    openImage(
        64, 32, IMC_GRAY, [](int x, int y) { return 128 + 100 * std::cos(2 * kPi * (7.0 * x / 64 + 3.0 * y / 32)); });
    // Mode 4 shows only the magnitude, in floating point, so pixel values can be compared with the
    // theory directly; the phase has no window.
    const LRESULT doc = command(kForward, {4, 1});
    ASSERT_GE(doc, 0);
    const CORIMG image = imageOf(windowOfDoc(doc));
    const Samples mag = read(image);
    ASSERT_EQ(mag.width, 64);
    ASSERT_EQ(mag.height, 32);
    // The centre pixel (32, 16) is the zero frequency and is left out of the search. The mean of
    // 128 puts 128 x 2048 = 262144 there, more than the 102400 of the cosine's own peaks.
    int bestX = -1, bestY = -1;
    double best = -1;
    for (int y = 0; y < mag.height; ++y)
        for (int x = 0; x < mag.width; ++x)
            if ((x != 32 || y != 16) && mag.at(x, y) > best) {
                best = mag.at(x, y);
                bestX = x;
                bestY = y;
            }
    // The peaks lie at (39, 19) and (25, 13), that is the centre plus or minus (7, 3). Rounding
    // decides which one the search returns, so the signs are dropped, and only their product is
    // checked: it is positive for both.
    double fx = 0, fy = 0;
    ASSERT_EQ(OpxFftPosToFreq(64, 32, bestX, bestY, &fx, &fy), 0);
    EXPECT_DOUBLE_EQ(std::fabs(fx), 7.0 / 64);
    EXPECT_DOUBLE_EQ(std::fabs(fy), 3.0 / 32);
    EXPECT_GT(fx * fy, 0.0) << "the peak lies on the cosine's own diagonal";
    // The magnitude of a cosine of amplitude 100 over 64 x 32 pixels is
    // 100 x 2048 / 2 at each of its two peaks (8-bit rounding aside).
    EXPECT_NEAR(best, 100.0 * 2048 / 2, 0.005 * 100.0 * 2048 / 2);
    // The record still names the phase image as partner, but only images shown in a window count
    // as spectra themselves.
    fft::SpectrumRecord r;
    ASSERT_TRUE(spectrum(image, &r));
    EXPECT_EQ(r.kind, fft::kMagnitude);
    EXPECT_FALSE(spectrum(r.partner)) << "with one window shown the partner is no spectrum of its own";
}

TEST_F(Spectra, TheInverseGivesTheImageBackAtTheSizeOfTheArea)
{
    // Destination -2 asks for a new image of the source's type and -3 for a new floating-point
    // one. The modes cover each way the forward transform can keep its data, since the inverse has
    // to read them all.
    struct Case {
        const char* name;
        int type;
        int mode, full, destination;
        int resultType;
        const char* statement;
        double top;
    } cases[] = {
        {"8-bit, display image, half plane", IMC_GRAY, 2, 0, -2, IMC_GRAY, "VtFftInverse(FFT_NEWIMAGE, 1)", 255},
        {"8-bit, phase display image, full plane", IMC_GRAY, 1, 1, -2, IMC_GRAY, "VtFftInverse(FFT_NEWIMAGE, 1)", 255},
        {"8-bit, floating-point magnitude", IMC_GRAY, 4, 1, -2, IMC_GRAY, "VtFftInverse(FFT_NEWIMAGE, 1)", 255},
        {"8-bit, both in floating point", IMC_GRAY, 5, 1, -2, IMC_GRAY, "VtFftInverse(FFT_NEWIMAGE, 1)", 255},
        {"8-bit into a floating-point image", IMC_GRAY, 2, 0, -3, IMC_FLOAT, "VtFftInverse(FFT_NEWFLOAT, 1)", 255},
        {"16-bit", IMC_GRAY16, 2, 0, -2, IMC_GRAY16, "VtFftInverse(FFT_NEWIMAGE, 1)", 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scales the noise to the type's range and floors it, so the picture holds whole numbers.
        // It refers to the case, so it must not outlive this round of the loop.
        const Rule rule = [&](int x, int y) { return std::floor(noise(x, y) / 255.0 * c.top); };
        openImage(200, 100, c.type, rule);
        const LRESULT doc = command(kForward, {c.mode, c.full});
        ASSERT_GE(doc, 0);
        ResetStatementBuffer();
        // The inverse works on the active window, which is the spectrum the forward transform has
        // just opened.
        const LRESULT result = command(kInverse, {c.destination, 1});
        ASSERT_GE(result, 0);
        const CORIMG made = imageOf(windowOfDoc(result));
        EXPECT_EQ(typeOf(made), c.resultType);
        // The transform ran on 256 x 128 padded pixels; the result must be cut back to the 200 x
        // 100 of the recorded area.
        const Samples back = read(made), want = sampled(200, 100, rule);
        ASSERT_EQ(back.width, 200);
        ASSERT_EQ(back.height, 100);
        double worst = 0;
        for (size_t i = 0; i < want.v.size(); ++i)
            worst = std::max(worst, std::fabs(back.v[i] - want.v[i]));
        // An integer result may be one grey level off through rounding. A floating-point result is
        // not rounded to whole numbers, so only single-precision error is allowed for.
        EXPECT_LE(worst, c.resultType == IMC_FLOAT ? 0.05 : 1.0);
        EXPECT_EQ(RecordedText(), "\tret = " + std::string(c.statement) + "\n");
        // With the data kept the spectrum stays one.
        EXPECT_TRUE(spectrum(imageOf(windowOfDoc(doc))));
        // Also closes the spectrum that was kept, so the next case has a single source again.
        closeAll();
    }
}

TEST_F(Spectra, AnInverseThatDoesNotKeepTheDataConsumesTheSpectrum)
{
    // The second argument of the inverse is the subject here: 0 gives the data up, 1 keeps it.
    openImage(64, 64, IMC_GRAY, noise);
    const LRESULT doc = command(kForward, {2, 0});
    ASSERT_GE(doc, 0);
    const HWND spectrumWindow = windowOfDoc(doc);
    EXPECT_EQ(recordCount(), 1);
    // Counted with the source, the display image and its Fourier data all alive.
    const int images = liveImages();
    const LRESULT result = command(kInverse, {-2, 0});
    ASSERT_GE(result, 0);
    // The data went into the new image: one image more, less the data.
    EXPECT_EQ(liveImages(), images);
    // The window stays open and shows its picture, but its record is gone.
    EXPECT_FALSE(spectrum(imageOf(spectrumWindow)));
    EXPECT_EQ(recordCount(), 0);
    // Without this, the refusals below could come from the inverse's new image, which never was a
    // spectrum.
    activate(spectrumWindow);
    ResetStatementBuffer();
    // No longer a spectrum: refused as one.
    EXPECT_EQ(command(kInverse, {-2, 0}), -7);
    EXPECT_EQ(command(kLoPass, {0, 0}), -7);
    EXPECT_EQ(RecordedText(), "");
}

TEST_F(Spectra, AnInverseIntoTheSourceWindowCanBeUndone)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    // The window is kept because the result goes back into it rather than into a new one.
    const HWND source = openImage(64, 64, IMC_GRAY, noise);
    const LRESULT doc = command(kForward, {2, 0});
    ASSERT_GE(doc, 0);
    // A low pass keeping |k| <= 8 on both axes, so that the source changes.
    ApplyRectAoi(windowOfDoc(doc), RECT {24, 24, 40, 40});
    // The filter takes its cut-off from the area of interest, so that must be set beforehand. On a
    // 64 x 64 plane centred at 32, edges of 24 and 40 mean a distance of 8.
    ASSERT_EQ(command(kLoPass, {0, 0}), 0);
    ResetStatementBuffer();
    // Destination -1 is the source window, so the answer is that window's own document id.
    const LRESULT result = command(kInverse, {-1, 1});
    EXPECT_EQ(result, docOf(source));
    EXPECT_EQ(RecordedText(), "\tret = VtFftInverse(FFT_SOURCE, 1)\n");
    const auto numpy = askNumpy({{"\"op\":\"filter\",\"pass\":\"lo\",\"rx\":8,\"ry\":8", sampled(64, 64, noise)}});
    ASSERT_EQ(numpy.size(), 1u);
    const Samples now = read(imageOf(source));
    // Numpy's answer starts with width and height, hence the 2 here and in the index below.
    ASSERT_EQ(now.v.size() + 2, numpy[0].size());
    for (size_t i = 0; i < now.v.size(); ++i)
        ASSERT_NEAR(now.v[i], numpy[0][2 + i], 1.0) << "at " << i;
    // The main program kept the pixels before the change.
    ImageWindowRecord* record = GetImageWindowRecord(source);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(UndoCommand(UNDO_COMMAND_FIRST, record), 0);
    const Samples undone = read(imageOf(source)), before = sampled(64, 64, noise);
    // Compared exactly, unlike the results of a transform: undo has to put back the stored pixels,
    // not calculate them again.
    EXPECT_EQ(undone.v, before.v);
}

TEST_F(Spectra, LowAndHighPassFilterAsNumpysMaskOfTheSameCutOff)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    // The fields rx and ry are the distances from the zero frequency to the edge of the cut-off on
    // each axis. The same numbers appear in the question, so the two must be changed together.
    struct Case {
        const char* name;
        int width, height, mode, full;
        UINT command;
        int keepZero;
        bool ellipse;
        int rx, ry;
        const char* statement;
        const char* question;
    } cases[] = {
        {"low pass box, half plane", 64, 64, 2, 0, kLoPass, 0, false, 6, 10, "VtFftLoPass(FFT_NOTCH, 0)",
            "\"pass\":\"lo\",\"rx\":6,\"ry\":10"},
        {"low pass box, full plane", 64, 64, 2, 1, kLoPass, 0, false, 6, 10, "VtFftLoPass(FFT_NOTCH, 0)",
            "\"pass\":\"lo\",\"rx\":6,\"ry\":10"},
        {"high pass box", 64, 64, 2, 0, kHiPass, 0, false, 4, 4, "VtFftHiPass(FFT_NOTCH, 0, 0)",
            "\"pass\":\"hi\",\"rx\":4,\"ry\":4"},
        {"high pass keeping the zero frequency", 64, 64, 2, 0, kHiPass, 1, false, 4, 4, "VtFftHiPass(FFT_NOTCH, 0, 1)",
            "\"pass\":\"hi\",\"rx\":4,\"ry\":4,\"keepzero\":1"},
        {"low pass ellipse", 64, 64, 2, 0, kLoPass, 0, true, 6, 10, "VtFftLoPass(FFT_NOTCH, 0)",
            "\"pass\":\"lo\",\"rx\":6,\"ry\":10,\"ellipse\":1"},
        {"low pass of a floating-point magnitude", 64, 64, 4, 1, kLoPass, 0, false, 6, 10, "VtFftLoPass(FFT_NOTCH, 0)",
            "\"pass\":\"lo\",\"rx\":6,\"ry\":10"},
        {"low pass of a 200 x 100 area padded", 200, 100, 2, 0, kLoPass, 0, false, 20, 9, "VtFftLoPass(FFT_NOTCH, 0)",
            "\"pass\":\"lo\",\"rx\":20,\"ry\":9"},
    };
    std::vector<std::pair<std::string, Samples>> questions;
    // All cases use the same noise picture, because it has content at every frequency and a
    // misplaced mask edge shows in the result.
    for (const Case& c : cases)
        questions.emplace_back("\"op\":\"filter\"," + std::string(c.question), sampled(c.width, c.height, noise));
    const auto numpy = askNumpy(questions);
    ASSERT_EQ(numpy.size(), questions.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        openImage(c.width, c.height, IMC_GRAY, noise);
        const LRESULT doc = command(kForward, {c.mode, c.full});
        ASSERT_GE(doc, 0);
        const HWND view = windowOfDoc(doc);
        // Repeats the padding rule of the transform, because the area of interest is set in pixels
        // of the padded plane: 200 x 100 gives 256 x 128 and a centre of (128, 64).
        int pw = 2, ph = 2;
        while (pw < c.width)
            pw *= 2;
        while (ph < c.height)
            ph *= 2;
        // The cut-off rectangle centred on the zero frequency.
        const RECT cut {pw / 2 - c.rx, ph / 2 - c.ry, pw / 2 + c.rx, ph / 2 + c.ry};
        if (c.ellipse)
            ApplyEllipseAoi(view, cut);
        else
            ApplyRectAoi(view, cut);
        ResetStatementBuffer();
        // The high pass has a third argument, whether the zero frequency survives; with it the
        // picture keeps its mean brightness.
        const LRESULT rc = c.command == kHiPass ? command(kHiPass, {0, 0, c.keepZero}) : command(kLoPass, {0, 0});
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(RecordedText(), "\tret = " + std::string(c.statement) + "\n");
        // The filter changes the spectrum in place, so its effect on the pixels is only seen after
        // transforming back.
        const LRESULT result = command(kInverse, {-2, 1});
        ASSERT_GE(result, 0);
        const Samples got = read(imageOf(windowOfDoc(result)));
        ASSERT_EQ(got.v.size() + 2, numpy[i].size());
        // Reports a handful of pixels and then stops, which is enough to see where the mask
        // differs.
        int bad = 0;
        for (size_t k = 0; k < got.v.size() && bad < 5; ++k)
            if (std::fabs(got.v[k] - numpy[i][2 + k]) > 1.0) {
                ADD_FAILURE() << "at " << k % size_t(c.width) << ", " << k / size_t(c.width) << ": " << got.v[k]
                              << " numpy " << numpy[i][2 + k];
                ++bad;
            }
        closeAll();
    }
}

TEST_F(Spectra, SpikeFiltersCutOrBoostTheBoxAndItsMirrorAsNumpysMask)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    // A cosine of 5 cycles across: its peaks at kx = +-5, ky = 0, centred at
    // (37, 32) and (27, 32); the box 35..39 x 30..34 holds the right one.
    const Rule rule = [](int x, int) { return std::floor(128 + 60 * std::cos(2 * kPi * 5.0 * x / 64)); };
    // The half-plane case passes 0 but is compared with numpy's symmetric mask: a half plane
    // stores one of each mirrored pair, so a change there reaches both.
    struct Case {
        const char* name;
        int full;
        UINT number;
        int symmetric;
        const char* question;
    } cases[] = {
        {"cut, symmetric, full plane", 1, kSpikeCut, 1, "\"symmetric\":1"},
        {"cut of one side, full plane", 1, kSpikeCut, 0, "\"symmetric\":0"},
        {"cut of one side, half plane (always both)", 0, kSpikeCut, 0, "\"symmetric\":1"},
        {"boost, symmetric", 1, 9070, 1, "\"symmetric\":1,\"boost\":1"},
    };
    // The question gives the box relative to the zero frequency at (32, 32): 35 and 39 become 3
    // and 7, while 30 and 34 become -2 and 2.
    std::vector<std::pair<std::string, Samples>> questions;
    for (const Case& c : cases)
        questions.emplace_back(
            "\"op\":\"spike\",\"x1\":3,\"y1\":-2,\"x2\":7,\"y2\":2," + std::string(c.question), sampled(64, 64, rule));
    const auto numpy = askNumpy(questions);
    ASSERT_EQ(numpy.size(), questions.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        openImage(64, 64, IMC_GRAY, rule);
        const LRESULT doc = command(kForward, {2, c.full});
        ASSERT_GE(doc, 0);
        ApplyRectAoi(windowOfDoc(doc), RECT {35, 30, 39, 34});
        // With the symmetric argument set, the mirror box 25..29 x 30..34 changes too, and it
        // holds the other peak at (27, 32). The first two arguments ask for a hard edge without a
        // transition.
        ASSERT_EQ(command(c.number, {0, 0, c.symmetric}), 0);
        const LRESULT result = command(kInverse, {-2, 1});
        ASSERT_GE(result, 0);
        const Samples got = read(imageOf(windowOfDoc(result)));
        ASSERT_EQ(got.v.size() + 2, numpy[i].size());
        for (size_t k = 0; k < got.v.size(); ++k)
            ASSERT_NEAR(got.v[k], numpy[i][2 + k], 1.0) << "at " << k % 64 << ", " << k / 64;
        closeAll();
    }
}

TEST_F(Spectra, FiltersOfImagesThatAreNoSpectraAnswerMinus7AndRecordNothing)
{
    // An ordinary image is open and active, so the refusals come from its not being a spectrum
    // rather than from a missing window.
    openImage(64, 64, IMC_GRAY, noise);
    ResetStatementBuffer();
    EXPECT_EQ(command(kLoPass, {4096, 30}), -7);
    EXPECT_EQ(command(kHiPass, {0, 10, 1}), -7);
    EXPECT_EQ(command(kSpikeCut, {0, 10, 1}), -7);
    EXPECT_EQ(command(kInverse, {-2, 1}), -7);
    EXPECT_EQ(RecordedText(), "");
    closeAll();
    // With no window left, the forward transform has its own answer, -6, while a filter still says
    // -7.
    EXPECT_EQ(command(kForward, {2, 0}), -6);
    EXPECT_EQ(command(kLoPass, {0, 0}), -7);
}

TEST_F(Spectra, FilterStatementsCarryTheCrossSectionAndATransitionOfTheDialogsRange)
{
    openImage(64, 64, IMC_GRAY, noise);
    ASSERT_GE(command(kForward, {2, 0}), 0);
    // The recorded text shows the values after they are brought into range: a transition of 300
    // becomes 50 and -5 becomes 0, a flag of 3 becomes 1, and the unknown cross-section 7 becomes
    // FFT_NOTCH.
    struct Case {
        UINT number;
        std::initializer_list<LONG_PTR> args;
        const char* statement;
    } cases[] = {
        {kLoPass, {4096, 30}, "VtFftLoPass(FFT_HANNING, 30)"},
        {kLoPass, {7, 300}, "VtFftLoPass(FFT_NOTCH, 50)"},
        {kHiPass, {4096, -5, 3}, "VtFftHiPass(FFT_HANNING, 0, 1)"},
        {kSpikeCut, {0, 20, 0}, "VtFftSpikeCut(FFT_NOTCH, 20, 0)"},
        {9070, {4096, 10, 1}, "VtFftSpikeBoost(FFT_HANNING, 10, 1)"},
    };
    // The filters run one after another on the same spectrum. That does no harm, as only the
    // answers and statements are compared and not the data.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ResetStatementBuffer();
        EXPECT_EQ(command(c.number, c.args), 0);
        EXPECT_EQ(RecordedText(), "\tret = " + std::string(c.statement) + "\n");
    }
}

TEST_F(Spectra, PairingFloatingPointImagesChecksTypeSizeAndSpectra)
{
    // Plain floating-point images, not made by a transform, so no record exists until the pairing
    // command makes one.
    const HWND magnitude = openImage(64, 32, IMC_FLOAT, [](int x, int y) { return x + y; });
    const HWND phase = openImage(64, 32, IMC_FLOAT, [](int, int) { return 0.0; });
    const HWND oddSize = openImage(256, 200, IMC_FLOAT, [](int, int) { return 1.0; });
    const HWND grey = openImage(64, 32, IMC_GRAY, noise);
    // The order matters. The refused pairings must leave no trace, or the seventh case would not
    // get 0, and the last case gets its -9 only because the seventh has made the pair.
    struct Case {
        const char* name;
        HWND active;
        int partnerDoc, kind;
        int result;
    } cases[] = {
        {"256 x 200 floating point", oddSize, docOf(magnitude), 2, -7},
        {"8-bit active image", grey, docOf(magnitude), 2, -7},
        {"8-bit partner", magnitude, docOf(grey), 2, -7},
        {"partner of another size", magnitude, docOf(oddSize), 2, -7},
        {"no window of that id", magnitude, 999, 2, -2},
        {"kind 3", magnitude, docOf(phase), 3, -7},
        {"a pair", magnitude, docOf(phase), 2, 0},
        {"the active image already is a spectrum", magnitude, docOf(phase), 2, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The command pairs the active image with the one named by document id. Kind 2 makes the
        // active image the magnitude and the other the phase.
        activate(c.active);
        EXPECT_EQ(command(kTag, {c.partnerDoc, c.kind, IMC_GRAY}), c.result);
    }
    fft::SpectrumRecord m, p;
    // Both directions are checked, since each image has a record of its own that names the other.
    ASSERT_TRUE(spectrum(imageOf(magnitude), &m));
    ASSERT_TRUE(spectrum(imageOf(phase), &p));
    EXPECT_EQ(m.kind, fft::kMagnitude);
    EXPECT_EQ(p.kind, fft::kPhase);
    EXPECT_EQ(m.partner, imageOf(phase));
    EXPECT_EQ(p.partner, imageOf(magnitude));
    EXPECT_EQ(m.floatData, 1);
    // There is no source to take an area from, so the whole image is used: 64 x 32 gives the
    // inclusive edges 63 and 31.
    EXPECT_EQ(m.area.right, 63);
    EXPECT_EQ(m.area.bottom, 31);
    EXPECT_EQ(m.gain, 1.0);
    // No source window either, so the pair has none to send an inverse back to.
    EXPECT_EQ(m.outputWindow, nullptr);
    // A spectrum partner of a float image: -9.
    const HWND other = openImage(64, 32, IMC_FLOAT, [](int, int) { return 2.0; });
    activate(other);
    EXPECT_EQ(command(kTag, {docOf(phase), 1, IMC_GRAY}), -9);
    // The pair transforms back: magnitude x + y at phase 0 (a centred
    // spectrum) is a real image of the sizes the records give.
    activate(magnitude);
    const LRESULT back = command(kInverse, {-3, 1});
    ASSERT_GE(back, 0);
    EXPECT_EQ(typeOf(imageOf(windowOfDoc(back))), IMC_FLOAT);
    // Closing one window of the pair hands the other a copy: it stays a
    // spectrum whose inverse still works.
    SendMessage(GetParent(phase), WM_CLOSE, 0, 0);
    // The record is read again because the partner may now be a different image from the one the
    // phase window showed.
    ASSERT_TRUE(spectrum(imageOf(magnitude), &m));
    EXPECT_GE(m.partner, 0);
    // The earlier inverse opened a window of its own, so the magnitude has to be made active
    // again.
    activate(magnitude);
    EXPECT_GE(command(kInverse, {-3, 1}), 0);
}

TEST_F(Spectra, AFrameRangeNotStartingAtZeroOpensTheWindowsOnceWithEveryFrame)
{
    struct Case {
        const char* name;
        int mode;
        int windows;
    } cases[] = {
        {"display image and Fourier data", 2, 1},
        {"floating-point magnitude and its phase", 4, 1},
        {"both shown in floating point", 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = CorImgCreateEx(32, 32, 4, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        // Each frame is the noise shifted by 40 grey levels and wrapped at 256 (250 in frame 0 is
        // 34 in frame 1), so a result taken from the wrong frame cannot pass.
        for (int f = 0; f < 4; ++f)
            draw(image, f, [f](int x, int y) { return std::fmod(noise(x, y) + 40.0 * f, 256.0); });
        const HWND source = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(source, nullptr);
        // Starts at frame 1 and covers two of the four frames.
        COR_FRAME_RANGE range {1, 2, 1};
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
        // The number of windows must grow by the case's count, not by that count for each frame
        // transformed.
        const int windows = windowCount();
        const LRESULT doc = command(kForward, {c.mode, 0});
        ASSERT_GE(doc, 0);
        EXPECT_EQ(windowCount(), windows + c.windows);
        const CORIMG shown = imageOf(windowOfDoc(doc));
        LONG frames = 0;
        CorImgControl(shown, COR_CTL_FRAME_COUNT, 0, 0, &frames);
        // The spectrum holds only the frames of the range, so it has two and not the source's
        // four; its partner must match.
        EXPECT_EQ(frames, 2);
        fft::SpectrumRecord r;
        ASSERT_TRUE(spectrum(shown, &r));
        CorImgControl(r.partner, COR_CTL_FRAME_COUNT, 0, 0, &frames);
        EXPECT_EQ(frames, 2);
        // Back into a new image of two frames: frames 1 and 2 of the source.
        COR_FRAME_RANGE all {0, 2, 1};
        // The inverse goes by the frame range of the image shown, so both frames are selected on
        // the spectrum first.
        ASSERT_EQ(CorImgControl(shown, COR_CTL_SET_FRAME_RANGE, 0, 0, &all), 0);
        const LRESULT result = command(kInverse, {-2, 1});
        ASSERT_GE(result, 0);
        const CORIMG made = imageOf(windowOfDoc(result));
        for (int f = 0; f < 2; ++f) {
            SCOPED_TRACE(f);
            // Frame 0 of the result came from frame 1 of the source, hence the offset.
            const Samples got = read(made, f), want = read(image, f + 1);
            ASSERT_EQ(got.v.size(), want.v.size());
            for (size_t i = 0; i < got.v.size(); ++i)
                ASSERT_NEAR(got.v[i], want.v[i], 1.0) << "at " << i;
        }
        closeAll();
    }
}

TEST_F(Spectra, ClosingOneWindowOfAShownPairLeavesTheOtherItsData)
{
    const Rule rule = [](int x, int y) { return noise(x, y); };
    // The picture already has power-of-two sides, so padding plays no part in this test.
    openImage(64, 32, IMC_GRAY, rule);
    const LRESULT doc = command(kForward, {5, 0});
    ASSERT_GE(doc, 0);
    const HWND magnitude = windowOfDoc(doc);
    fft::SpectrumRecord m;
    ASSERT_TRUE(spectrum(imageOf(magnitude), &m));
    // The phase window's image is the magnitude's partner: its window goes.
    ImageListRequest list {};
    request(REQ_LIST_IMAGES, LPARAM(&list));
    HWND phase = nullptr;
    for (int i = 0; i < list.count; ++i)
        if (list.image[i] == m.partner)
            phase = list.window[i];
    ASSERT_NE(phase, nullptr);
    SendMessage(GetParent(phase), WM_CLOSE, 0, 0);
    // Two windows had two records; the closed one's record is gone and the magnitude's remains.
    EXPECT_EQ(recordCount(), 1);
    ASSERT_TRUE(spectrum(imageOf(magnitude), &m));
    // The partner handle must still name an image although the window that showed the phase is
    // closed.
    ASSERT_GE(m.partner, 0);
    activate(magnitude);
    const LRESULT back = command(kInverse, {-2, 1});
    ASSERT_GE(back, 0);
    // Handles and records alone would not prove that the phase survived; getting the picture back
    // does.
    const Samples got = read(imageOf(windowOfDoc(back))), want = sampled(64, 32, rule);
    ASSERT_EQ(got.v.size(), want.v.size());
    for (size_t i = 0; i < got.v.size(); ++i)
        ASSERT_NEAR(got.v[i], want.v[i], 1.0) << "at " << i;
}

TEST_F(Spectra, ASavedSpectrumLoadsBackIntoWindowsWhoseInverseIsTheImage)
{
    struct Case {
        const char* name;
        int mode;
        int windows;
    } cases[] = {
        {"Fourier data", 2, 1},
        {"floating-point magnitude and phase", 4, 1},
        {"both shown in floating point", 5, 2},
    };
    // Every case saves to the same path, so each save after the first replaces an existing file.
    const std::string path = "/tmp/fft_core_" + std::to_string(getpid()) + ".fft";
    const Rule rule = [](int x, int y) { return noise(x, y); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openImage(40, 24, IMC_GRAY, rule);
        ASSERT_GE(command(kForward, {c.mode, 0}), 0);
        // The spectrum just made is active, and that is the one saved.
        EXPECT_EQ(command(9050, {}, path.c_str()), 0);
        ResetStatementBuffer();
        // The original windows are still open, so the difference shows what the load alone has
        // added.
        const int windows = windowCount();
        const LRESULT doc = command(9030, {}, path.c_str());
        ASSERT_GE(doc, 0);
        EXPECT_EQ(windowCount(), windows + c.windows);
        EXPECT_EQ(RecordedText(), "\tret = VtFftLoad(\"" + path + "\")\n");
        fft::SpectrumRecord r;
        ASSERT_TRUE(spectrum(imageOf(windowOfDoc(doc)), &r));
        // The 40 x 24 area must travel with the file: the padded plane is 64 x 32, and the inverse
        // could not know where to cut.
        EXPECT_EQ(r.area.right, 39);
        EXPECT_EQ(r.area.bottom, 23);
        // The window the spectrum came from is no part of the file, even though it is still open
        // here.
        EXPECT_EQ(r.sourceWindow, nullptr);
        // The loaded spectrum is now the active one, so this reads the file's data and not the
        // original's.
        const LRESULT back = command(kInverse, {-2, 1});
        ASSERT_GE(back, 0);
        const Samples got = read(imageOf(windowOfDoc(back))), want = sampled(40, 24, rule);
        ASSERT_EQ(got.v.size(), want.v.size());
        for (size_t i = 0; i < got.v.size(); ++i)
            ASSERT_NEAR(got.v[i], want.v[i], 1.0) << "at " << i;
        closeAll();
    }
    std::remove(path.c_str());
    // A file that is not there: nothing shown, the statement recorded all the same.
    ResetStatementBuffer();
    const int windows = windowCount();
    // The answer for a file that cannot be read is -1, which a macro can tell from a document id
    // of 0 or more.
    EXPECT_EQ(command(9030, {}, "/no/such/folder/data.fft"), -1);
    EXPECT_EQ(windowCount(), windows);
    EXPECT_EQ(RecordedText(), "\tret = VtFftLoad(\"/no/such/folder/data.fft\")\n");
}

TEST_F(Spectra, InTemplateModeSaveAndLoadAskForTheFileAndACancelDoesNothing)
{
    openImage(32, 32, IMC_GRAY, noise);
    const LRESULT doc = command(kForward, {2, 0});
    ASSERT_GE(doc, 0);
    const std::string path = "/tmp/fft_core_template_" + std::to_string(getpid()) + ".fft";
    // Removes any leftover, so a successful load proves that the save below wrote to the chosen
    // path.
    std::remove(path.c_str());
    // The former flag is kept and put back at the end, since the mode is shared by the whole
    // program.
    const int wasRunning = SetMacroRunningFlag(1);
    SetTemplateMode(1);
    // The responder refers to this variable, so changing it later changes the next dialog's
    // answer. An empty string stands for a cancel.
    std::string answer = path;
    vtsys::harness::clearShownFileDialogs();
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        return answer.empty() ? std::vector<std::string> {} : std::vector<std::string> {answer};
    });
    // The command's own path gives way to the one chosen.
    EXPECT_EQ(command(9050, {}, "/no/such/folder/ignored.fft"), 0);
    // Counted after the save, which opens no window of interest here; the load then has to add
    // exactly one.
    const int windows = windowCount();
    ResetStatementBuffer();
    const LRESULT loaded = command(9030, {}, "/no/such/folder/ignored.fft");
    EXPECT_GE(loaded, 0);
    EXPECT_EQ(windowCount(), windows + 1);
    EXPECT_EQ(RecordedText(), "\tret = VtFftLoad(\"" + path + "\")\n");
    // A cancel loads and records nothing.
    answer.clear();
    ResetStatementBuffer();
    // A cancel answers 0, unlike the -1 for a file that cannot be read, although the path passed
    // does exist.
    EXPECT_EQ(command(9030, {}, path.c_str()), 0);
    EXPECT_EQ(windowCount(), windows + 1);
    EXPECT_EQ(RecordedText(), "");
    const auto& shown = vtsys::harness::shownFileDialogs();
    // One dialog for the save, one for the load and one for the cancelled load, in that order.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[0].save);
    EXPECT_FALSE(shown[1].save);
    for (const auto& d : shown) {
        // A description and its pattern follow each other in the filter, so the first pair takes
        // elements 0 and 1.
        ASSERT_GE(d.filter.size(), 2u);
        EXPECT_EQ(d.filter[0], "(*.FFT)");
        EXPECT_EQ(d.filter[1], "*.fft");
    }
    // The responder refers to a local of this test, so it is removed before that goes out of
    // scope.
    vtsys::harness::setFileDialogResponder(nullptr);
    SetTemplateMode(0);
    SetMacroRunningFlag(wasRunning);
    std::remove(path.c_str());
}

TEST_F(Spectra, ClosingSpectrumWindowsFreesTheirRecordsAndData)
{
    openImage(64, 64, IMC_GRAY, noise);
    // Counted with the source open, so the difference is what one transform adds.
    const int images = liveImages();
    ASSERT_GE(command(kForward, {2, 0}), 0);
    // The display image and its Fourier data.
    EXPECT_EQ(liveImages(), images + 2);
    ASSERT_GE(command(kForward, {1, 0}), 0);
    ASSERT_GE(command(kForward, {5, 0}), 0);
    // Modes 2 and 1 show one window each and mode 5 shows two, and each window shown has one
    // record: 1 + 1 + 2.
    EXPECT_EQ(recordCount(), 4);
    // The rest is the fixture's: closing everything leaves nothing.
}

TEST_F(Spectra, ShowingTheClosedToolWindowAgainAndClosingItRecordNothing)
{
    // Showing or hiding the tool's window answers 0 but leaves no statement behind.
    ResetStatementBuffer();
    EXPECT_EQ(command(kShow, {0}), 0);
    EXPECT_EQ(RecordedText(), "");
    // An unknown command number inside the range.
    MacroRequest r {};
    // The request carries its own size, which is filled in before the call.
    r.size = MACRO_REQUEST_SIZE;
    auto exec = tool<MacroExecFunctionProc>("MacroExecFunction");
    ASSERT_NE(exec, nullptr);
    // The number lies between the forward transform's 9000 and the high pass's 9010 but belongs to
    // no command; 9100 lies beyond the last one, 9090.
    EXPECT_EQ(exec(frame, 9005, &r, nullptr), -5);
    EXPECT_EQ(exec(frame, 9100, &r, nullptr), -5);
}

TEST_F(Spectra, TheHelpContextIs90AndTheSettingsAreWrittenAtExit)
{
    int help = 0;
    // The answer comes back through the pointer in the last argument, not as a return value.
    client(frame, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(help, 90);
    openImage(32, 32, IMC_GRAY, noise);
    // Mode 4 on the full plane is what the settings below reflect: Display 2, RealData 1 and Half
    // 0.
    ASSERT_GE(command(kForward, {4, 1}), 0);
    closeAll();
    // The settings are written on this event. TearDown sends it again, so handling it twice must
    // do no harm.
    client(frame, TE_APP_EXIT, 0, 0);
    // The default of -1 is none of the expected values, so a key that was not written fails the
    // check.
    EXPECT_EQ(GetPrivateProfileInt("FFTLIB", "Display", -1, ini.c_str()), 2);
    EXPECT_EQ(GetPrivateProfileInt("FFTLIB", "RealData", -1, ini.c_str()), 1);
    EXPECT_EQ(GetPrivateProfileInt("FFTLIB", "Half", -1, ini.c_str()), 0);
    // Gain and LogScale are no arguments of the transform, so these are the values the tool holds
    // on its own.
    EXPECT_EQ(GetPrivateProfileInt("FFTLIB", "Gain", -1, ini.c_str()), 700);
    EXPECT_EQ(GetPrivateProfileInt("FFTLIB", "LogScale", -1, ini.c_str()), 1);
}

} // namespace
} // namespace ffttest
