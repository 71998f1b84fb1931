/*
 * Masks a view with a vertical gradient so that its top and bottom edges fade. The setter stores
 * distances in points and requests layout; the layout pass turns them into fractions of the
 * current height, because gradient locations run from 0 to 1. Each pass also fits the mask to the
 * view and, during an animated resize, gives it a matching animation.
 */
#include "UIToolkit/NBGradientView.h"

#include "Platform/UI/Animation.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Transaction.h"

std::shared_ptr<NBGradientView> NBGradientView::create(const plat::Rect& frame)
{
    return std::make_shared<NBGradientView>(frame);
}

NBGradientView::NBGradientView(const plat::Rect& frame)
    : View(frame)
    , m_gradientLayer(plat::GradientLayer::create())
{
    // With the anchor in the corner, a change of bounds alone grows the mask from its top left. A
    // centred anchor would make the mask drift during the bounds animation added in
    // `layoutSubviews`.
    m_gradientLayer->setAnchorPoint({ 0, 0 });
    m_gradientLayer->setBounds({ { 0, 0 }, frame.size });
    // Only the alpha of a mask counts, so white is arbitrary. The four colours pair with four
    // locations, two from each stop list.
    m_gradientLayer->setColors({ plat::Color::fromWhite(1, 0), plat::Color::fromWhite(1, 1), plat::Color::fromWhite(1, 1),
        plat::Color::fromWhite(1, 0) });
    layer()->setMask(m_gradientLayer);
    setGradientStopsAtTop(std::vector<double> { 0, 5 }, std::vector<double> { 5, 0 });
}

void NBGradientView::setGradientStopsAtTop(Stops top, Stops bottom)
{
    m_topStops = std::move(top);
    m_bottomStops = std::move(bottom);
    setNeedsLayout();
}

void NBGradientView::layoutSubviews()
{
    // Read before `setFrame` below overwrites it, as the start value of the following animation.
    const plat::Rect oldBounds = m_gradientLayer->bounds();
    const plat::Rect bounds = this->bounds();
    plat::Transaction::begin();
    plat::Transaction::setDisableActions(true);
    m_gradientLayer->setFrame(bounds);
    // The height test prevents a division by zero; a view without height keeps its previous
    // locations until a later layout.
    if (m_topStops && m_bottomStops && bounds.size.height > 0) {
        const double h = bounds.size.height;
        std::vector<double> locations;
        for (double t : *m_topStops)
            locations.push_back(t / h);
        // Bottom stops are measured upwards, hence the subtraction. At a height of 100 the
        // defaults give 0 and 0.05 from the top pair, then 0.95 and 1 from the bottom pair.
        for (double b : *m_bottomStops)
            locations.push_back((h - b) / h);
        m_gradientLayer->setLocations(std::move(locations));
    }
    plat::Transaction::commit();

    // While the view itself is being resized by an animation, the mask (which has no superlayer,
    // so no implicit animation) follows it with the same timing; otherwise it jumps into place.
    const plat::Animation* resize = layer()->animation("bounds");
    if (!resize || oldBounds == m_gradientLayer->bounds())
        return;
    auto follow = plat::BasicAnimation::create("bounds");
    follow->fromValue = oldBounds;
    follow->toValue = m_gradientLayer->bounds();
    // Copying duration, begin time and curve keeps the mask in step with the view; with other
    // timing the faded edges would run ahead or lag behind.
    follow->duration = resize->duration;
    follow->beginTime = resize->beginTime;
    follow->timingFunction = resize->timingFunction;
    m_gradientLayer->addAnimation(*follow, "bounds");
}
