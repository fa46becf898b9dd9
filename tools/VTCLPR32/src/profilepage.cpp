// The profile page: the intensity profile of the current sampler with its edges.
#include "window.h"

namespace clpr {

std::unique_ptr<ProfilePage> MakeProfilePage(CaliperTask&)
{
    return nullptr;
}

} // namespace clpr
