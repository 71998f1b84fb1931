/*
 * Draws the minute ring and its marker with layers and turns touches into a selected minute. Setup
 * and reload requests are only flagged; the layout pass carries them out, setup first, so that the
 * ring has a layer before it gets its colours. The list of change indexes also tells whether there
 * are minutes, because an empty wheel still holds one colour. Drags, taps and selections from
 * outside pass through `setSelectedAngle`, which keeps the old angle and places the marker, while
 * a reload sets the angles itself. Either way the delegate hears of the index when the marker's
 * transaction completes.
 */
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioWheelView.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/ConicGradientLayer.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/Transaction.h"
#include "UIToolkit/NBColor.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioWheelGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;
const plat::Color EmptyColor = plat::Color::fromWhite(1, 0.25);
constexpr double ArrowWidth = 24;
constexpr double ArrowHeight = 32;
constexpr double RingSide = 12;

}

std::shared_ptr<NBPrecipioWheelView> NBPrecipioWheelView::create(const plat::Rect& frame)
{
    // The wheel must be owned by a `shared_ptr`: setup, drawing and placing the marker call
    // `shared_from_this`.
    return std::make_shared<NBPrecipioWheelView>(frame);
}

NBPrecipioWheelView::NBPrecipioWheelView(const plat::Rect& frame)
    : plat::View(frame)
{
}

NBPrecipioWheelView::~NBPrecipioWheelView() = default;

void NBPrecipioWheelView::setDataSource(std::weak_ptr<NBPrecipioWheelViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    reloadData();
}

void NBPrecipioWheelView::reloadData()
{
    // Several requests before the next layout pass end in one reading of the data source.
    m_needsReload = true;
    setNeedsLayout();
}

plat::BezierPath NBPrecipioWheelView::bezierPathForCenteredCircleWithRadius(double radius) const
{
    plat::Rect b = bounds();
    // The inset comes from the width and serves both directions, so the result is a circle only in
    // a square view. At width 200 a radius of 96 gives an inset of 4 and an oval 192 wide.
    double inset = b.size.width / 2 - radius;
    return plat::BezierPath::oval({ b.origin.x + inset, b.origin.y + inset, b.size.width - 2 * inset, b.size.height - 2 * inset });
}

int NBPrecipioWheelView::indexForAngle(double angle, int count)
{
    if (count <= 0)
        return 0;
    // A touch exactly at 12 o'clock from the left reads as a whole turn: that is the last minute.
    int index = static_cast<int>(std::floor(count * (angle / TwoPi)));
    // Of 120 minutes a quarter turn gives 30; a whole turn gives 120, which is held to 119.
    return std::clamp(index, 0, count - 1);
}

double NBPrecipioWheelView::angleForIndex(int index, int count)
{
    // `TwoPi * index` comes first and is a double, so the count does not divide as an integer:
    // minute 30 of 120 gives π/2.
    return count > 0 ? TwoPi * index / count : 0;
}

// A step from π/2 back to 0 runs clockwise over 3π/2, so its stop lies at 5π/4 and each part is
// 3π/4 long, under half a turn.
std::optional<double> NBPrecipioWheelView::middleAngle(double last, double selected)
{
    // Each stop of the marker's animation turns the short way, so a long way round needs a stop
    // half-way along it.
    if (last < Pi && selected < last)
        return last + (TwoPi - last + selected) / 2;
    // From 0 to 3π/2 the stop is 3π/4; without it the marker would turn back a quarter instead.
    if (selected - last > Pi)
        return last + (selected - last) / 2;
    return std::nullopt;
}

int NBPrecipioWheelView::nextPrecipitationEvent(const std::optional<std::vector<int>>& changeIndexes, int selected, int count)
{
    // The list that `configureWheel` builds starts with 0, so a single entry means that the type
    // never changes. With 0, 25 and 60, a selection of 30 jumps to 60, and one of 60 wraps to the
    // front, 0.
    if (changeIndexes && changeIndexes->size() > 1) {
        for (int index : *changeIndexes) {
            if (index > selected)
                return index;
        }
        return changeIndexes->front();
    }
    // Of 120 minutes, 30 goes on to 45, while 110 would reach 125 and so returns to 0. A count of
    // 0 also gives 0.
    int next = selected + UnchangingStep;
    return next >= count ? 0 : next;
}

const std::shared_ptr<plat::ShapeLayer>& NBPrecipioWheelView::arrowLayer()
{
    if (!m_arrowLayer) {
        m_arrowLayer = plat::ShapeLayer::create();
        m_arrowLayer->setBounds({ 0, 0, ArrowWidth, ArrowHeight });
        plat::BezierPath chevron;
        // The chevron runs through (8, 8), (16, 16) and (8, 24), so it points right, which is
        // clockwise at the top of the wheel.
        chevron.moveTo({ 8, 8 });
        chevron.lineTo({ ArrowWidth - 8, ArrowHeight / 2 });
        chevron.lineTo({ 8, ArrowHeight - 8 });
        m_arrowLayer->setPath(chevron);
        m_arrowLayer->setStrokeColor(NBColor::appTintColor());
        m_arrowLayer->setFillColor(std::nullopt);
        m_arrowLayer->setLineWidth(2.5);
        m_arrowLayer->setLineJoin(plat::LineJoin::Miter);
        m_arrowLayer->setShadowColor(plat::Color::white());
        m_arrowLayer->setShadowOpacity(1);
        m_arrowLayer->setShadowOffset({ 0, 0 });
        m_arrowLayer->setShadowRadius(4);
        m_arrowLayer->setShadowPath(chevron);
        // Must come after `m_arrowLayer` is assigned and has its bounds, since the effect reads
        // both.
        applyArrowBlinkEffect();
    }
    return m_arrowLayer;
}

void NBPrecipioWheelView::applyArrowBlinkEffect()
{
    // A bright band sweeps across the arrow for as long as it shows.
    auto mask = plat::GradientLayer::create();
    plat::Rect b = m_arrowLayer->bounds();
    // The mask is three arrow widths wide, 72 points from -24 to 48. Sliding it 24 points either
    // way therefore still covers the arrow, and the bright middle travels from -12 to 36, starting
    // and ending outside the arrow's 0 to 24.
    mask->setFrame({ b.origin.x - ArrowWidth, b.origin.y, b.size.width + 2 * ArrowWidth, b.size.height });
    mask->setStartPoint({ 0, 0 });
    mask->setEndPoint({ 1, 0 });
    mask->setColors({ plat::Color::fromWhite(1, 0.6), plat::Color::fromWhite(1, 0.6), plat::Color::white(), plat::Color::fromWhite(1, 0.6),
        plat::Color::fromWhite(1, 0.6) });
    mask->setLocations({ 0, 0.4, 0.5, 0.6, 1 });
    auto slide = plat::BasicAnimation::create("transform.translation.x");
    slide->fromValue = -ArrowWidth;
    slide->toValue = ArrowWidth;
    slide->duration = 1.5;
    slide->repeatCount = plat::Animation::repeatForever();
    mask->addAnimation(*slide, "slide");
    m_arrowLayer->setMask(mask);
}

std::shared_ptr<plat::GradientLayer> NBPrecipioWheelView::createRadiusGradientLayer() const
{
    auto layer = plat::GradientLayer::create();
    layer->setStartPoint({ 0, 0 });
    layer->setEndPoint({ 0, 1 });
    layer->setLocations({ 0, 1 });
    layer->setColors({ plat::Color::fromWhite(1, 0.4), plat::Color::fromWhite(1, 0) });
    return layer;
}

std::shared_ptr<plat::ConicGradientLayer> NBPrecipioWheelView::createConicalGradientLayerWithFrame(const plat::Rect& frame) const
{
    auto layer = plat::ConicGradientLayer::create();
    layer->setFrame(frame);
    layer->setColors({ plat::Color::fromWhite(1, 0.4), plat::Color::fromWhite(1, 0) });
    // The glow fades out over the first 5% of the turn, 18 degrees. The wedge below is cut at π/8,
    // 22.5 degrees, so it does not cut into the fade.
    layer->setLocations({ 0, 0.05 });
    layer->setTransform(plat::AffineTransform::makeRotation(-Pi / 2));
    plat::Rect b = layer->bounds();
    plat::Point centre { b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2 };
    plat::BezierPath wedge;
    wedge.addArc(centre, b.size.height / 2, Pi / 8, 0, false);
    wedge.lineTo(centre);
    wedge.close();
    layer->setClipPath(wedge);
    return layer;
}

std::shared_ptr<plat::ShapeLayer> NBPrecipioWheelView::makeMarkerLayer(const std::shared_ptr<plat::Layer>& tip)
{
    // The marker turns about the wheel's centre: its bottom centre sits there, and in its own
    // coordinates the middle of its height lies on the view's top edge.
    auto marker = plat::ShapeLayer::create();
    plat::Rect b = bounds();
    marker->setBounds({ 0, 0, b.size.width, b.size.height });
    marker->setAnchorPoint({ 0.5, 1.0 });
    marker->setPosition({ b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2 });
    double midX = b.size.width / 2;
    double midY = b.size.height / 2;
    marker->addSublayer(createConicalGradientLayerWithFrame({ 0, midY + 2, b.size.width, b.size.height - 2 }));
    auto radius = createRadiusGradientLayer();
    // The line starts where the small ring ends: the ring's top is at `midY - 4` and it is 12
    // high, which gives `midY + 8`.
    radius->setFrame({ midX, midY + 8, 1, wheelRadius() });
    marker->addSublayer(radius);
    marker->addSublayer(tip);
    return marker;
}

const std::shared_ptr<plat::ShapeLayer>& NBPrecipioWheelView::handleAndRingLayer()
{
    // Built on first use from the bounds of that moment and then kept until `cleanUpView`. A
    // marker built before the final layout is thus replaced by `setup`.
    if (!m_handleAndRingLayer) {
        plat::Rect b = bounds();
        auto ring = plat::ShapeLayer::create();
        ring->setFrame({ b.size.width / 2 - RingSide / 2, b.size.height / 2 - 4, RingSide, RingSide });
        ring->setPath(plat::BezierPath::oval({ 0, 0, RingSide, RingSide }));
        ring->setStrokeColor(NBColor::appTintColor());
        ring->setLineWidth(2);
        ring->setFillColor(std::nullopt);
        m_handleAndRingLayer = makeMarkerLayer(ring);
    }
    return m_handleAndRingLayer;
}

const std::shared_ptr<plat::ShapeLayer>& NBPrecipioWheelView::handleAndArrowLayer()
{
    if (!m_handleAndArrowLayer) {
        plat::Rect b = bounds();
        auto arrow = arrowLayer();
        arrow->setFrame({ b.size.width / 2 - 14, b.size.height / 2 - 14, ArrowWidth, ArrowHeight });
        m_handleAndArrowLayer = makeMarkerLayer(arrow);
    }
    return m_handleAndArrowLayer;
}

void NBPrecipioWheelView::layoutSubviews()
{
    plat::View::layoutSubviews();
    if (m_setupAfterNextLayout) {
        // Each flag is cleared before its work, so a request made during that work stays for a
        // later pass.
        m_setupAfterNextLayout = false;
        setup();
    }
    if (m_needsReload) {
        m_needsReload = false;
        configureWheel();
    }
}

void NBPrecipioWheelView::cleanUpView()
{
    if (m_wheelLayer)
        m_wheelLayer->removeFromSuperlayer();
    if (m_handleAndArrowLayer)
        m_handleAndArrowLayer->removeFromSuperlayer();
    if (m_handleAndRingLayer)
        m_handleAndRingLayer->removeFromSuperlayer();
    if (m_nowMarkerRadiusLayer)
        m_nowMarkerRadiusLayer->removeFromSuperlayer();
    m_wheelLayer.reset();
    m_handleAndArrowLayer.reset();
    // The arrow is a sublayer of the old arrow marker, so it goes with it and the next marker gets
    // a fresh one.
    m_arrowLayer.reset();
    m_handleAndRingLayer.reset();
    m_nowMarkerRadiusLayer.reset();
    // A copy, since the loop removes from the view's own list. Every recognizer on the view goes,
    // not just the wheel's.
    auto recognizers = gestureRecognizers();
    for (const auto& recognizer : recognizers)
        removeGestureRecognizer(*recognizer);
    m_recognizer.reset();
}

void NBPrecipioWheelView::setup()
{
    cleanUpView();
    plat::Rect b = bounds();

    // The gradient starts on +x; turned back a quarter it starts at 12 o'clock.
    m_wheelLayer = plat::ConicGradientLayer::create();
    m_wheelLayer->setFrame(b);
    m_wheelLayer->setTransform(plat::AffineTransform::makeRotation(-Pi / 2));
    layer()->addSublayer(m_wheelLayer);
    // Colours read before the ring had a layer were kept but not drawn; they are put on here.
    if (!m_forecastColors.empty())
        setWheelColors();

    m_nowMarkerRadiusLayer = createRadiusGradientLayer();
    m_nowMarkerRadiusLayer->setFrame({ b.size.width / 2, 5, 1, wheelRadius() - 5 });
    layer()->addSublayer(m_nowMarkerRadiusLayer);

    // The recognizer takes its own copy of the analytics pointer, so `setAnalytics` has to come
    // before this setup to reach it.
    m_recognizer = NBPrecipioWheelGestureRecognizer::create(m_analytics);
    m_recognizer->addTarget(std::static_pointer_cast<NBPrecipioWheelView>(shared_from_this()), &NBPrecipioWheelView::panned);
    addGestureRecognizer(m_recognizer);

    layer()->addSublayer(handleAndRingLayer());
    // A new marker starts unturned; this puts it back at the angle already selected.
    m_handleAndRingLayer->setTransform(plat::AffineTransform::makeRotation(m_selectedAngle));
    performLaunchAnimation();
}

void NBPrecipioWheelView::performLaunchAnimation()
{
    // Selections made during the swing still turn the hidden ring marker, so it appears in the
    // right place afterwards.
    handleAndRingLayer()->setHidden(true);
    auto arrowMarker = handleAndArrowLayer();
    layer()->addSublayer(arrowMarker);
    plat::Transaction::begin();
    // Implicit animations are off so that the arrow starts at -π/6, which is 11 o'clock, without
    // gliding there.
    plat::Transaction::setDisableActions(true);
    arrowMarker->setTransform(plat::AffineTransform::makeRotation(-Pi / 6));
    plat::Transaction::commit();

    auto swing = plat::BasicAnimation::create("transform");
    swing->fromValue = plat::AffineTransform::makeRotation(-Pi / 6);
    swing->toValue = plat::AffineTransform::identity();
    swing->duration = LaunchDuration;
    // The layer's own transform stays at 11 o'clock. Holding the animation's last value keeps the
    // arrow at 12 until `didStop` takes it away; otherwise it could flash back.
    swing->fillMode = plat::FillMode::Forwards;
    swing->removedOnCompletion = false;
    // The layer keeps the animation and the animation keeps the block, so a strong pointer here
    // would keep the wheel alive through its own layers.
    std::weak_ptr<NBPrecipioWheelView> weakSelf = std::static_pointer_cast<NBPrecipioWheelView>(shared_from_this());
    std::weak_ptr<plat::Layer> weakArrow = arrowMarker;
    swing->didStop = [weakSelf, weakArrow](bool) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto arrow = weakArrow.lock();
        // A second setup may have replaced the markers meanwhile; then that setup's swing shows
        // its own ring.
        if (!arrow || arrow != self->m_handleAndArrowLayer)
            return;
        arrow->removeFromSuperlayer();
        self->handleAndRingLayer()->setHidden(false);
    };
    arrowMarker->addAnimation(*swing, "launch");
}

void NBPrecipioWheelView::configureWheel()
{
    auto source = dataSource();
    // A missing data source and a negative count are both treated as no minutes.
    int count = source ? std::max(0, source->numberOfForecastsForPrecipioWheel(*this)) : 0;
    if (count == 0) {
        // The selection stays: there is nothing to select from.
        m_precipitationChangeIndexes.reset();
        // One colour makes `forecastCount()` 1 although there are no minutes; callers look at the
        // change list first.
        m_forecastColors = { EmptyColor };
        drawWheel(false);
        return;
    }
    std::vector<int> changes;
    std::vector<plat::Color> colors;
    colors.reserve(static_cast<std::size_t>(count));
    int previousType = 0;
    for (int i = 0; i < count; ++i) {
        int type = source->precipitationTypeForForecastAtIndex(*this, i);
        // Minute 0 always counts as a change, so the starting value of `previousType` is not
        // compared. Types 0, 0, 1, 1, 0 give 0, 2 and 4.
        if (i == 0 || type != previousType)
            changes.push_back(i);
        previousType = type;
        colors.push_back(source->precipitationColorForForecastAtIndex(*this, i).value_or(EmptyColor));
    }
    // Taken before the flag is set, so the first reading with minutes appears without dimming,
    // also when an empty one came before it.
    bool animated = m_hasDrawnColors;
    m_precipitationChangeIndexes = std::move(changes);
    m_forecastColors = std::move(colors);
    m_hasDrawnColors = true;
    drawWheel(animated);
    // Set directly so that the last angle becomes 0 as well. Placing the marker then tells the
    // delegate of minute 0, even if that was already selected.
    m_selectedForecastIndex = 0;
    m_lastSelectedAngle = 0;
    m_selectedAngle = 0;
    positionMarkerAnimated(false);
}

void NBPrecipioWheelView::setWheelColors()
{
    if (!m_wheelLayer)
        return;
    m_wheelLayer->setColors(m_forecastColors);
    // Two circles under the even-odd rule leave only the band between them. At width 200 the radii
    // are 98.5 and 93.5, a ring 5 points thick.
    plat::BezierPath ring = bezierPathForCenteredCircleWithRadius(wheelRadius() + WheelThickness / 2);
    ring.append(bezierPathForCenteredCircleWithRadius(std::max(0.0, wheelRadius() - WheelThickness / 2)));
    m_wheelLayer->setClipPath(ring);
    m_wheelLayer->setClipFillRule(plat::FillRule::EvenOdd);
}

void NBPrecipioWheelView::drawWheel(bool animated)
{
    std::weak_ptr<NBPrecipioWheelView> weakSelf = std::static_pointer_cast<NBPrecipioWheelView>(shared_from_this());
    // The colours are read when this runs, not when it is made, so after a dim the newest reading
    // is drawn. It also brings the alpha back to 1 in both cases.
    auto apply = [weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->setWheelColors();
        plat::View::animate(0.5, 0, plat::AnimationOptions { .curve = plat::AnimationCurve::EaseOut }, [self] { self->setAlpha(1); });
    };
    if (!animated) {
        apply();
        return;
    }
    // The colours are swapped at the dimmest point, and the swap runs whether or not the dimming
    // finished.
    plat::View::animate(0.5, [this] { setAlpha(0.3); }, [apply](bool) { apply(); });
}

void NBPrecipioWheelView::setSelectedForecastIndex(int index, bool animated)
{
    int count = forecastCount();
    // The inner `max` keeps the upper bound from falling below 0, which `clamp` does not allow.
    int held = std::clamp(index, 0, std::max(0, count - 1));
    if (!m_precipitationChangeIndexes)
        held = 0;
    m_selectedForecastIndex = held;
    setSelectedAngle(m_precipitationChangeIndexes ? angleForIndex(held, count) : 0, animated);
}

void NBPrecipioWheelView::setSelectedAngle(double angle, bool animated)
{
    // The old angle has to be saved before it is overwritten; `middleAngle` needs both to choose
    // the direction.
    m_lastSelectedAngle = m_selectedAngle;
    m_selectedAngle = angle;
    positionMarkerAnimated(animated);
}

void NBPrecipioWheelView::positionMarkerAnimated(bool animated)
{
    std::weak_ptr<NBPrecipioWheelView> weakSelf = std::static_pointer_cast<NBPrecipioWheelView>(shared_from_this());
    plat::Transaction::begin();
    plat::Transaction::setDisableActions(true);
    // Set before the animation is added, so that it waits for it. The index is read when the block
    // runs, so the delegate gets the selection of that moment.
    plat::Transaction::setCompletionBlock([weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (auto delegate = self->delegate())
            delegate->didSelectForecastAtIndex(*self, self->m_selectedForecastIndex);
    });
    auto& marker = handleAndRingLayer();
    plat::AffineTransform target = plat::AffineTransform::makeRotation(m_selectedAngle);
    if (animated) {
        auto turn = plat::KeyframeAnimation::create("transform");
        turn->duration = MarkerDuration;
        // The turn starts from the marker's current transform, which must be read before the
        // target is set below.
        turn->values.push_back(marker->transform());
        if (auto middle = middleAngle(m_lastSelectedAngle, m_selectedAngle))
            turn->values.push_back(plat::AffineTransform::makeRotation(*middle));
        turn->values.push_back(target);
        marker->addAnimation(*turn, "transform");
    }
    marker->setTransform(target);
    plat::Transaction::commit();
}

void NBPrecipioWheelView::panned(plat::GestureRecognizer& recognizer)
{
    using State = plat::GestureRecognizer::State;
    // A touch that has only begun may still become a tap or a drag, so nothing is selected yet.
    if (recognizer.state() != State::Changed && recognizer.state() != State::Ended)
        return;
    auto* wheelRecognizer = dynamic_cast<NBPrecipioWheelGestureRecognizer*>(&recognizer);
    if (!wheelRecognizer)
        return;
    // The recognizer measures from 3 o'clock and the wheel from 12, a quarter turn apart. A touch
    // at 6 o'clock reads π/2 and becomes π; one at 10 o'clock reads 7π/6 and becomes 5π/3.
    double a = wheelRecognizer->angle() + Pi / 2;
    if (a > TwoPi)
        a -= TwoPi;
    int count = m_precipitationChangeIndexes ? forecastCount() : 0;
    // The recognizer keeps this flag until its next touch begins, so the end of a drag comes
    // through here too and is not taken for a tap.
    if (wheelRecognizer->panGestureRecognized()) {
        // The marker follows the finger smoothly while the minute steps.
        m_selectedForecastIndex = indexForAngle(a, count);
        setSelectedAngle(a, false);
        return;
    }
    plat::Point p = recognizer.locationInView(this);
    plat::Rect b = bounds();
    // At width 200 the ring's centre line has radius 96, so a tap from 86 to 106 points from the
    // centre picks a minute.
    double d = std::hypot(p.x - (b.origin.x + b.size.width / 2), p.y - (b.origin.y + b.size.height / 2));
    if (std::fabs(d - wheelRadius()) <= TapTolerance)
        setSelectedForecastIndex(indexForAngle(a, count), true);
    else
        moveToNextPrecipitationEvent();
}

void NBPrecipioWheelView::moveToNextPrecipitationEvent()
{
    int count = m_precipitationChangeIndexes ? forecastCount() : 0;
    setSelectedForecastIndex(nextPrecipitationEvent(m_precipitationChangeIndexes, m_selectedForecastIndex, count), true);
}
