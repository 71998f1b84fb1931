/*
 * Dims the card being moved while reorder mode is on and gives it back its earlier look
 * afterwards.
 */
#include "AppShell/Strips/NBReorderGestureRecognizer.h"

#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

std::shared_ptr<NBReorderGestureRecognizer> NBReorderGestureRecognizer::create()
{
    return std::shared_ptr<NBReorderGestureRecognizer>(new NBReorderGestureRecognizer);
}

NBReorderGestureRecognizer::NBReorderGestureRecognizer()
{
    setMinimumPressDuration(MinimumPressDuration);
}

void NBReorderGestureRecognizer::setViewControllerToMove(const std::shared_ptr<plat::ViewController>& card)
{
    m_viewControllerToMove = card;
    if (!card)
        return;
    auto view = card->view();
    // This is the look restored when reorder mode ends, so the card must be set before the mode is
    // enabled.
    m_originalAlpha = view->alpha();
    m_originalBackgroundColor = view->backgroundColor();
}

void NBReorderGestureRecognizer::enableReorderMode(bool enable, bool expand)
{
    (void)expand;
    // Recorded even when there is no card to animate.
    m_reorderModeEnabled = enable;
    auto card = viewControllerToMove();
    if (!card)
        return;
    auto view = card->view();
    // The block captures locals by reference, so it has to run before this method returns.
    plat::View::animate(ReorderModeAnimationDuration, [&] {
        if (enable) {
            view->setBackgroundColor(plat::Color::black());
            view->setAlpha(ReorderModeAlpha);
        } else {
            view->setBackgroundColor(m_originalBackgroundColor);
            view->setAlpha(m_originalAlpha);
        }
    });
}
