// The page a tool window of numbered pages shows: the page's own object
// when the tool made one, else a stand-in page made the first time the
// page is asked for and kept.  Header only.
//
//     Page* Window::page(int number)
//     {
//         return pfx::PageOrStandIn<Page, kPageCount>({first.get(), second.get()}, m_standIns, number,
//             [] { return std::unique_ptr<Page>(new (std::nothrow) EmptyPage); });
//     }
#ifndef KSPFX_STANDINPAGE_H
#define KSPFX_STANDINPAGE_H

#include <array>
#include <cstddef>
#include <memory>

namespace pfx {

// Page `number` of `own` (the pages in their numbers' order), or, where
// that is null, its stand-in in `standIns`, made by `make` when there is
// none yet; null for a number that is no page, and when the stand-in could
// not be made.
template<class Page, size_t N, class MakeStandIn>
Page* PageOrStandIn(
    const std::array<Page*, N>& own, std::array<std::unique_ptr<Page>, N>& standIns, int number, MakeStandIn make)
{
    if (number < 0 || static_cast<size_t>(number) >= N)
        return nullptr;
    const auto at = static_cast<size_t>(number);
    if (own[at])
        return own[at];
    if (!standIns[at])
        standIns[at] = make();
    return standIns[at].get();
}

} // namespace pfx

#endif // KSPFX_STANDINPAGE_H
