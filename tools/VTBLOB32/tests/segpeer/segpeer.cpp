// The segmentation tool's stand-in: one property and one mask per image,
// kept until SegPeerReset.  See segpeer.h.
#include "segpeer.h"

#include "blob.h"

#include <map>
#include <memory>

namespace {

// Keeps one property and one mask handle per image in two maps, which the exports share through
// peer(). CSegCreateProp fills the first map and CSegGetProp only looks in it; SegPeerSetMask
// fills the second for CSegGetActiveMask.
struct Peer {
    std::map<CORIMG, std::unique_ptr<blob::SegProperty>> properties;
    std::map<CORIMG, CORIMG> masks;
};

Peer& peer()
{
    static Peer p;
    return p;
}

} // namespace

extern "C" {

VT_EXPORT void* WINAPI CSegGetProp(CORIMG image)
{
    try {
        const auto it = peer().properties.find(image);
        return it == peer().properties.end() ? nullptr : it->second.get();
    } catch (...) {
        return nullptr;
    }
}

VT_EXPORT void* WINAPI CSegCreateProp(CORIMG image)
{
    try {
        auto& slot = peer().properties[image];
        // An existing property is returned as it stands, so values a test wrote survive a second
        // call.
        if (!slot) {
            slot = std::make_unique<blob::SegProperty>();
            int type = -1;
            // Stays -1 as the image type when CorImgControl fails.
            LONG t = -1;
            if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &t) == 0)
                type = static_cast<int>(t);
            slot->imageType = type;
        }
        return slot.get();
    } catch (...) {
        return nullptr;
    }
}

VT_EXPORT CORIMG WINAPI CSegGetActiveMask(CORIMG image)
{
    try {
        const auto it = peer().masks.find(image);
        return it == peer().masks.end() ? -1 : it->second;
    } catch (...) {
        return -1;
    }
}

VT_EXPORT void SegPeerSetMask(CORIMG image, CORIMG mask)
{
    try {
        // Any negative mask removes the entry: after -5, CSegGetActiveMask answers -1.
        if (mask < 0)
            peer().masks.erase(image);
        else
            peer().masks[image] = mask;
    } catch (...) {
    }
}

VT_EXPORT void SegPeerReset(void)
{
    // Destroys the properties, so pointers handed out earlier become invalid; mask images are not
    // freed.
    peer().properties.clear();
    peer().masks.clear();
}

} // extern "C"
