// The lens manager's rules that need no window: the immersion preset of a
// refractive index, the magnification in a lens name, and a lens stamped
// on frames of the active image.
#include "lens.h"

#include "corimg.h"
#include "kspfx/host.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"
#include "vtutil/dyes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace lens {

// Looks up immersion presets, reads a magnification out of a lens name, and writes a stored lens
// into frames of the active image. The first two work on their arguments alone and touch neither
// window nor image. ApplyLens settles the frame range and reads the lens before its first write,
// so a refusal up to that point changes nothing. It then writes frame by frame and, after the last
// one, announces each tag and marks the image modified.
int ImmersionOf(double index)
{
    // The bound leaves out the last preset, whose 0.0 is no real index. An index of 1.515 gives 3,
    // while 1.5151 matches nothing and gives 4.
    for (int i = 0; i < kUserImmersion; ++i)
        if (kImmersions[i].index == index)
            return i;
    return kUserImmersion;
}

bool MagnificationOfName(const std::string& name, double& magnification)
{
    // A name wholly in parentheses states nothing, even with a number inside: "(40x)" gives false.
    if (name.size() >= 2 && name.front() == '(' && name.back() == ')')
        return false;
    constexpr size_t kMaxDigits = 16;
    std::string number;
    bool collecting = false;
    int mode = 0; // 0 plain, 1 a decimal point was seen, 2 blocked
    bool blankAfterNumber = false;
    for (const char c : name) {
        if (c >= '0' && c <= '9') {
            if (collecting) {
                if (number.size() < kMaxDigits)
                    number += c;
                else
                    mode = 2;
            } else if (mode < 2 && (mode == 1 || c != '0')) {
                // A zero starts no number unless a point came before it: "0x" collects nothing,
                // while "0.5x" starts at the point and collects ".5".
                number.assign(1, c);
                collecting = true;
            }
        } else if (c == '.') {
            if (mode == 0) {
                mode = 1;
                if (!collecting) {
                    number.clear();
                    collecting = true;
                }
                number += c;
            } else {
                collecting = false;
            }
        } else if (c == '-') {
            mode = 2;
        } else {
            mode = 0;
            // A number counts only when the x follows it directly or after blanks. In "Plan
            // 40x/0.65" the x finds "40"; in "0.65/40x" the slash drops ".65" and the search goes
            // on to 40.
            if (collecting || blankAfterNumber) {
                collecting = false;
                if (c == 'x' || c == 'X') {
                    const double value = std::strtod(number.c_str(), nullptr);
                    if (value > 0) {
                        magnification = value;
                        return true;
                    }
                } else {
                    blankAfterNumber = c == ' ';
                }
            }
        }
    }
    return false;
}

const char* ModeName(int mode)
{
    switch (mode) {
    case 1:
        return "APPLYTO_FRAME";
    case 2:
        return "APPLYTO_IMAGE";
    case 3:
        return "APPLYTO_PORTION";
    default:
        return nullptr;
    }
}

int ApplyLens(HWND app, const char* name, int mode, std::string* why)
{
    auto say = [why](const std::string& text, int code) {
        if (why)
            *why = text;
        return code;
    };
    const auto image = pfx::ActiveImage(app);
    if (image < 0)
        return say("there is no active image", -6);
    LONG first = 0, count = 0;
    if (mode == 1) {
        if (CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &first) != 0)
            first = 0;
        count = 1;
    } else if (mode == 2) {
        // A failed or empty count falls back to one frame, frame 0; the portion below has no such
        // fallback and is refused.
        if (CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &count) != 0 || count < 1)
            count = 1;
    } else if (mode == 3) {
        COR_FRAME_RANGE range {};
        if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) != 0 || range.count < 1)
            return say("the image has no frame range", -7);
        first = range.first;
        count = range.count;
    } else {
        return say("applyTo must be APPLYTO_FRAME, APPLYTO_IMAGE or APPLYTO_PORTION (1-3)", -7);
    }
    double values[3] = {};
    if (!ReadLens(app, name ? name : "", &values[0], &values[1], &values[2]))
        return say(std::string("the lens \"") + (name ? name : "") + "\" cannot be read", -7);
    constexpr LONG kTags[3] = {kTagMagnification, kTagAperture, kTagRefractiveIndex};
    // Frames count from 0 here and from 1 in the messages. With first 2 and count 3 the loop
    // visits 2, 3 and 4; a refusal at 4 says that frame 5 refused and frames 3 to 4 hold the data.
    for (LONG f = first; f < first + count; ++f)
        for (int i = 0; i < 3; ++i)
            if (CorImgSetFrameData(image, &values[i], sizeof(double), kTags[i], static_cast<int>(f)) != 0) {
                char text[160];
                if (f == first)
                    std::snprintf(text, sizeof text, "frame %ld refused the lens data; no frame was changed",
                        static_cast<long>(f + 1));
                else
                    std::snprintf(text, sizeof text, "frame %ld refused the lens data; frames %ld to %ld hold it",
                        static_cast<long>(f + 1), static_cast<long>(first + 1), static_cast<long>(f));
                return say(text, -8);
            }
    const auto window = pfx::ActiveWindow(app);
    // Reached only when the whole range took all three values: a refusal above returns with
    // neither the broadcast nor the modified mark.
    for (const LONG tag : kTags) {
        BroadcastRequest event {TE_DOC_INFO_CHANGED, static_cast<WPARAM>(tag), reinterpret_cast<LPARAM>(window)};
        pfx::Request(app, REQ_BROADCAST, &event);
    }
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return 0;
}

int Message(HWND owner, const std::string& text, UINT flags)
{
    return pfx::Message(PfxMainWindow(), owner, "Lens Manager", text, flags);
}

} // namespace lens
