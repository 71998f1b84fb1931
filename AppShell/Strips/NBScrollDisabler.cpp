/*
 * Finds a scroll view to switch off by walking up from the nested one, and remembers it weakly so
 * that reset, also run by the destructor, can switch it on again. Neither scroll view is kept
 * alive by this object.
 */
#include "AppShell/Strips/NBScrollDisabler.h"

#include "Platform/UI/ScrollView.h"
#include "UIToolkit/NBScrollViewAdditions.h"

std::shared_ptr<NBScrollDisabler> NBScrollDisabler::create(std::weak_ptr<plat::ScrollView> nestedScrollView)
{
    return std::make_shared<NBScrollDisabler>(std::move(nestedScrollView));
}

NBScrollDisabler::NBScrollDisabler(std::weak_ptr<plat::ScrollView> nestedScrollView)
    : m_nestedScrollView(std::move(nestedScrollView))
{
}

NBScrollDisabler::~NBScrollDisabler()
{
    reset();
}

void NBScrollDisabler::disableParentScrolling()
{
    auto nested = m_nestedScrollView.lock();
    if (!nested)
        return;
    int direction = nb_scrollDirection(*nested);
    bool anyDirection = direction == 0 || direction == 3;
    std::shared_ptr<plat::ScrollView> parent;
    for (auto view = nested->superview(); view; view = view->superview()) {
        auto scrollView = std::dynamic_pointer_cast<plat::ScrollView>(view);
        if (scrollView && (anyDirection || nb_scrollDirection(*scrollView) == direction)) {
            parent = scrollView;
            break;
        }
    }
    // The walk stops at the nearest match even when that one is already off, and nothing further
    // out is tried. Returning before the assignment keeps an earlier record, so a repeated call
    // does not lose the view to restore.
    if (!parent || !parent->isScrollEnabled())
        return;
    parent->setScrollEnabled(false);
    m_disabledScrollView = parent;
}

void NBScrollDisabler::reset()
{
    if (auto disabled = m_disabledScrollView.lock())
        disabled->setScrollEnabled(true);
    m_disabledScrollView.reset();
}
