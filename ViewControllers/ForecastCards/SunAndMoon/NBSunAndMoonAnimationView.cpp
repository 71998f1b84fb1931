/*
 * Builds a small sky scene from layers and plays it once along a single timeline: clouds slide in,
 * the sun rises, a fading copy of it crosses the arc, the moon rises to meet that copy, and a
 * faint cloud drifts. setupSublayers has to run before startAnimation does anything, and
 * resetAnimation hides the scene again. The sun, its copy and the moon share one container whose
 * mask cuts out the corner clouds. Each start time is computed from the stage before it, so
 * changing one duration shifts the later stages.
 */
#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonAnimationView.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/Transaction.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double radiansPerDegree = 0.017453292519943295;
constexpr double sunDiameter = 40;
constexpr plat::Rect sunFrame { 63, 20, sunDiameter, sunDiameter };
constexpr plat::Point floatingCloudOrigin { 164, 16 };
constexpr double moonX = 215;
constexpr double cloudAlpha = 0.7;
constexpr double floatingCloudOpacity = 0.5;
constexpr double fadeInDuration = 0.3;
constexpr double cloudSlideDuration = 1.0;
constexpr double driftDelay = 0.5;
constexpr double driftFadeDuration = 1.0;
constexpr double driftDuration = 6.0;
constexpr double driftDistance = -52;

// The stops on the arc, in degrees: the sun rises from behind the left cloud to its resting place,
// the fading copy crosses the top to the moon's resting place, the moon rises from behind the
// right cloud to meet it.
constexpr double sunRiseStart = 223;
// With y growing downwards, 270 degrees is the top of the arc. The two resting places lie 33
// degrees either side of it and the two starting points 47 degrees, so sun and moon mirror each
// other.
constexpr double sunRest = 237;
constexpr double moonRest = 303;
constexpr double moonRiseStart = 317;

// Scene setup and reset change many layer properties at once; none of them should animate.
class ActionsDisabled {
public:
    ActionsDisabled()
    {
        plat::Transaction::begin();
        plat::Transaction::setDisableActions(true);
    }
    // Committing in the destructor pairs each begin with one commit however the scope is left.
    // Copying is forbidden because a copy would commit a second time.
    ~ActionsDisabled() { plat::Transaction::commit(); }
    ActionsDisabled(const ActionsDisabled&) = delete;
    ActionsDisabled& operator=(const ActionsDisabled&) = delete;
};

// The mask layer's drawing, asked of the scene while it lives.
class CelestialBodyMaskDrawing final : public plat::LayerDelegate {
public:
    // The scene owns this object through m_maskDrawing, so the reference back is weak to avoid an
    // ownership cycle.
    explicit CelestialBodyMaskDrawing(std::weak_ptr<const plat::View> scene)
        : m_scene(std::move(scene))
    {
    }
    void drawLayer(const plat::Layer&, plat::GraphicsContext& context) override
    {
        // The downcast holds because setupSublayers is the one place that creates this object, and
        // it passes its own view.
        if (auto scene = m_scene.lock())
            static_cast<const NBSunAndMoonAnimationView&>(*scene).drawCelestialBodyMask(context);
    }
    bool drawsLayerContent() const override { return true; }

private:
    std::weak_ptr<const plat::View> m_scene;
};

std::shared_ptr<const plat::Image> cloudImage()
{
    auto image = plat::Image::named(NBSunAndMoonAnimationView::CloudImageName);
    // Template rendering makes the image take its view's tint colour instead of its own colours.
    return image ? image->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate) : nullptr;
}

// A missing image counts as zero-sized, so the layout arithmetic still works without it.
plat::Size sizeOf(const std::shared_ptr<const plat::Image>& image)
{
    return image ? image->size() : plat::Size {};
}

std::shared_ptr<plat::BasicAnimation> fadeIn(plat::TimeInterval beginTime, plat::TimeInterval duration)
{
    auto fade = plat::BasicAnimation::create("opacity");
    fade->fromValue = 0.0;
    fade->fillMode = plat::FillMode::Backwards;
    fade->beginTime = beginTime;
    fade->duration = duration;
    return fade;
}

}

std::shared_ptr<NBSunAndMoonAnimationView> NBSunAndMoonAnimationView::create(const plat::Rect& frame)
{
    return std::make_shared<NBSunAndMoonAnimationView>(frame);
}

NBSunAndMoonAnimationView::NBSunAndMoonAnimationView(const plat::Rect& frame)
    : plat::View(frame)
{
}

void NBSunAndMoonAnimationView::awakeFromNib()
{
    setupSublayers();
    resetAnimation();
}

// Builds the layer tree once; a second call would otherwise add every layer again. Frames are
// computed here from the current bounds, so the view needs its final size first. The view must
// also already be held by a shared_ptr, because weak_from_this() is empty during construction and
// the mask would then draw nothing, hiding the sun and moon.
void NBSunAndMoonAnimationView::setupSublayers()
{
    if (m_isSetUp)
        return;
    m_isSetUp = true;
    ActionsDisabled transaction;
    const plat::Rect viewBounds = bounds();

    auto floatingCloud = plat::Image::named(FloatingCloudImageName);
    m_backgroundCloudLayer = plat::Layer::create();
    m_backgroundCloudLayer->setContents(floatingCloud);
    m_backgroundCloudLayer->setFrame({ floatingCloudOrigin, sizeOf(floatingCloud) });
    m_backgroundCloudLayer->setOpacity(floatingCloudOpacity);
    layer()->addSublayer(m_backgroundCloudLayer);

    // Sun, copy and moon go into one container so that a single mask can cover them all. It has
    // the size of the view, so the cloud frames can be used in the mask without conversion.
    m_celestialBodyContainerLayer = plat::Layer::create();
    m_celestialBodyContainerLayer->setFrame(viewBounds);
    layer()->addSublayer(m_celestialBodyContainerLayer);

    const auto disc = plat::BezierPath::oval({ 0, 0, sunDiameter, sunDiameter });
    m_sunLayer = plat::ShapeLayer::create();
    m_sunLayer->setFrame(sunFrame);
    m_sunLayer->setPath(disc);
    m_sunLayer->setFillColor(plat::Color::white());
    m_celestialBodyContainerLayer->addSublayer(m_sunLayer);

    m_fadingSunLayer = plat::ShapeLayer::create();
    m_fadingSunLayer->setFrame(m_sunLayer->frame());
    m_fadingSunLayer->setPath(disc);
    m_fadingSunLayer->setFillColor(plat::Color::white());
    // The copy's own opacity is 0 and its animations have no fill, so it shows only while its fade
    // runs.
    m_fadingSunLayer->setOpacity(0);
    m_celestialBodyContainerLayer->addSublayer(m_fadingSunLayer);

    // A phase outside 0 to 6 yields the uncut full moon image, which also gives the layer its
    // size.
    auto fullMoon = imageForMoonPhase(-1);
    m_moonLayer = plat::Layer::create();
    m_moonLayer->setContents(fullMoon);
    m_moonLayer->setFrame({ moonX, m_sunLayer->frame().y(), sizeOf(fullMoon).width, sizeOf(fullMoon).height });
    m_celestialBodyContainerLayer->addSublayer(m_moonLayer);

    auto cloud = cloudImage();
    const plat::Size cloudSize = sizeOf(cloud);
    m_leftCloudImageView = plat::ImageView::create(cloud);
    m_leftCloudImageView->setTintColor(plat::Color::fromWhite(1.0, 1.0));
    m_leftCloudImageView->setAlpha(cloudAlpha);
    m_leftCloudImageView->setFrame({ -9, viewBounds.height() - cloudSize.height - 4, cloudSize.width, cloudSize.height });
    // Mirrors the left cloud about its centre, so it covers the same frame as before.
    m_leftCloudImageView->setTransform(plat::AffineTransform::makeScale(-1, 1));
    // A raised z position keeps the corner clouds in front of the container and the faint cloud.
    m_leftCloudImageView->layer()->setZPosition(1);
    addSubview(m_leftCloudImageView);

    m_rightCloudImageView = plat::ImageView::create(cloud);
    m_rightCloudImageView->setTintColor(m_leftCloudImageView->tintColor());
    m_rightCloudImageView->setAlpha(m_leftCloudImageView->alpha());
    m_rightCloudImageView->setFrame({ viewBounds.width() - cloudSize.width + 8, m_leftCloudImageView->frame().y(), cloudSize.width, cloudSize.height });
    m_rightCloudImageView->layer()->setZPosition(m_leftCloudImageView->layer()->zPosition());
    addSubview(m_rightCloudImageView);

    // Drawn by the renderer while the scene shows, rather than kept as an image: the scene is built
    // hidden with its card, and a full-size mask is 1.9 MiB.
    m_maskDrawing = std::make_shared<CelestialBodyMaskDrawing>(weak_from_this());
    auto mask = plat::Layer::create();
    mask->setFrame(m_celestialBodyContainerLayer->bounds());
    mask->setDelegate(m_maskDrawing);
    m_celestialBodyContainerLayer->setMask(mask);
}

void NBSunAndMoonAnimationView::drawCelestialBodyMask(plat::GraphicsContext& context) const
{
    // An opaque mask shows everything; destination-out then erases the cloud shapes from it.
    // Without those holes the sun and moon would shine through the corner clouds, which are drawn
    // at 0.7 alpha. If the image is missing, the mask stays whole and nothing is hidden.
    context.fillAll(plat::Color::white());
    auto cloud = plat::Image::named(CloudImageName);
    if (cloud && m_leftCloudImageView && m_rightCloudImageView) {
        context.drawImage(*cloud, m_rightCloudImageView->frame().origin, 1, plat::BlendMode::DestinationOut);
        // The left cloud is shown mirrored, so its outline is cut out mirrored too.
        plat::GraphicsContext::StateSaver saver(context);
        context.scaleBy(-1, 1);
        const plat::Rect left = m_leftCloudImageView->frame();
        // Under the flipped axis the image has to start at minus the frame's right edge. For a
        // cloud 100 wide at x = -9, it is drawn from -91 to 9, which lands on -9 to 91.
        context.drawImage(*cloud, plat::Point { -left.maxX(), left.minY() }, 1, plat::BlendMode::DestinationOut);
    }
}

plat::BezierPath NBSunAndMoonAnimationView::arcPathFromStartAngle(double startAngle, double endAngle, double* duration) const
{
    const plat::Point center { bounds().midX(), ArcCenterY };
    if (duration)
        *duration = std::abs(startAngle - endAngle) * SecondsPerDegree;
    // The last argument picks the direction of travel, so the arc takes the short way: 223 to 237
    // runs with rising angles and 317 to 303 with falling ones, 14 degrees each. A fixed direction
    // would send one of them round the other 346.
    return plat::BezierPath::arc(center, ArcRadius, startAngle * radiansPerDegree, endAngle * radiansPerDegree, endAngle > startAngle);
}

// Returns the part of the disc to keep, in image coordinates. For a width of 40, phase 0 keeps an
// oval from -15 to 35, leaving a dark sliver at the right, and phase 6 mirrors it from 5 onwards.
// An empty path (phase 3) lights nothing, whereas no path at all means the image is used uncut.
std::optional<plat::BezierPath> NBSunAndMoonAnimationView::pathForMoonPhase(int phase, plat::Size size)
{
    const double w = size.width, h = size.height;
    // Under the even-odd rule the overlap of rectangle and oval drops out. With w = 40, phase 2
    // stays lit left of about 13.3 at mid-height and phase 4 right of about 26.7. The oval's part
    // outside the rectangle falls beyond the image.
    auto crescent = [&](double ovalX) {
        auto path = plat::BezierPath::rect({ 0, 0, w, h });
        path.append(plat::BezierPath::oval({ ovalX, 0, w, h }));
        return path;
    };
    switch (phase) {
    case 0:
        return plat::BezierPath::oval({ -0.375 * w, -0.125 * h, 1.25 * w, 1.25 * h });
    case 1:
        return plat::BezierPath::rect({ 0, 0, w / 2, h });
    case 2:
        return crescent(w / 3);
    case 3:
        return plat::BezierPath::rect({ 0, 0, 0, 0 });
    case 4:
        return crescent(-w / 3);
    case 5:
        return plat::BezierPath::rect({ w / 2, 0, w / 2, h });
    case 6:
        return plat::BezierPath::oval({ 0.125 * w, -0.125 * h, 1.25 * w, 1.25 * h });
    default:
        return std::nullopt;
    }
}

std::shared_ptr<const plat::Image> NBSunAndMoonAnimationView::imageForMoonPhase(int phase)
{
    auto fullMoon = plat::Image::named(FullMoonImageName);
    if (!fullMoon)
        return nullptr;
    auto lit = pathForMoonPhase(phase, fullMoon->size());
    if (!lit)
        return fullMoon;
    auto context = plat::GraphicsContext::create(fullMoon->size(), fullMoon->scale(), false);
    if (!context)
        return nullptr;
    // The crescents are a rectangle with an oval taken out of it: even-odd.
    context->clip(*lit, plat::FillRule::EvenOdd);
    context->setFillColor(plat::Color::white());
    // Cut phases are a plain white disc seen through the clip; the picture itself appears only for
    // the uncut full moon. The ellipse also trims the square corners the clip paths leave.
    context->fillEllipse({ {}, fullMoon->size() });
    return context->takeImage();
}

void NBSunAndMoonAnimationView::setMoonPhase(int phase)
{
    m_moonPhase = phase;
    if (m_moonLayer) {
        // Without this, replacing the contents would cross-fade between the two phases.
        ActionsDisabled transaction;
        m_moonLayer->setContents(imageForMoonPhase(phase));
    }
}

void NBSunAndMoonAnimationView::resetAnimation()
{
    ActionsDisabled transaction;
    // Only the view's direct sublayers are visited. Hiding the container hides the sun and moon
    // with it, while their own animations stay until startAnimation replaces them under the same
    // keys or removes them.
    for (const auto& sublayer : layer()->sublayers()) {
        sublayer->removeAllAnimations();
        sublayer->setHidden(true);
    }
}

void NBSunAndMoonAnimationView::startAnimation()
{
    if (!m_isSetUp)
        return;
    // One reading of the clock anchors the whole sequence. With s seconds per degree, the sun
    // starts at t0 + 1, its copy 14s later, the moon 66s after the sun, and both arcs end at t0 +
    // 1 + 80s; the faint cloud follows half a second after that.
    const plat::TimeInterval t0 = plat::Layer::currentMediaTime();
    {
        ActionsDisabled transaction;
        for (const auto& sublayer : layer()->sublayers())
            sublayer->setHidden(false);
    }

    // The corner clouds slide in from their own sides.
    const double cloudWidth = sizeOf(m_leftCloudImageView->image()).width;
    auto slide = plat::BasicAnimation::create("transform.translation.x");
    slide->duration = cloudSlideDuration;
    slide->timingFunction = plat::TimingFunction::easeOut();
    slide->fillMode = plat::FillMode::Backwards;
    slide->beginTime = t0;
    // There is no end value, so each cloud slides to its normal place; the sign of the start
    // decides the side it comes from.
    slide->fromValue = -cloudWidth;
    m_leftCloudImageView->layer()->addAnimation(*slide, "transform.translation.x");
    slide->fromValue = sizeOf(m_rightCloudImageView->image()).width;
    m_rightCloudImageView->layer()->addAnimation(*slide, "transform.translation.x");

    // The sun rises a little and stays. At midnight sun it is up already: it fades in at its
    // resting place. In polar night it never comes up, nor does its copy below; the moon keeps
    // its times all the same.
    const bool sunShows = m_sunCourse != NBSunCourse::NeverRises;
    {
        ActionsDisabled transaction;
        m_sunLayer->setHidden(!sunShows);
        if (!sunShows) {
            m_sunLayer->removeAllAnimations();
            m_fadingSunLayer->removeAllAnimations();
        }
    }
    double sunDuration = 0;
    auto sunPath = plat::KeyframeAnimation::create("position");
    sunPath->path = arcPathFromStartAngle(sunRiseStart, sunRest, &sunDuration);
    if (m_sunCourse == NBSunCourse::NeverSets) {
        // Held where the rise would have ended.
        const auto rest = sunPath->path->currentPoint().value_or(plat::Point {});
        // The path is dropped once its end point has been read, because a keyframe path takes
        // precedence over values. Two equal values hold the sun still for the same duration, so
        // the later stages keep their times.
        sunPath->path.reset();
        sunPath->values = { rest, rest };
    }
    sunPath->duration = sunDuration;
    sunPath->timingFunction = plat::TimingFunction::linear();
    // The layer's own position stays at sunFrame. Without the forward fill and the kept animation,
    // the sun would jump back there when the rise ends.
    sunPath->fillMode = plat::FillMode::Forwards;
    sunPath->removedOnCompletion = false;
    sunPath->beginTime = t0 + cloudSlideDuration;
    if (sunShows) {
        m_sunLayer->addAnimation(*sunPath, "position");
        m_sunLayer->addAnimation(*fadeIn(sunPath->beginTime, fadeInDuration), "opacity");
    }

    // Its fading copy travels on over the top of the arc.
    double fadingDuration = 0;
    auto fadingPath = plat::KeyframeAnimation::create("position");
    fadingPath->path = arcPathFromStartAngle(sunRest, moonRest, &fadingDuration);
    fadingPath->duration = fadingDuration;
    fadingPath->timingFunction = plat::TimingFunction::linear();
    fadingPath->beginTime = sunPath->beginTime + sunPath->duration;
    auto fadeOut = plat::BasicAnimation::create("opacity");
    fadeOut->fromValue = 0.75;
    fadeOut->toValue = 0.0;
    fadeOut->timingFunction = plat::TimingFunction::easeIn();
    fadeOut->beginTime = fadingPath->beginTime;
    fadeOut->duration = fadingPath->duration;
    if (sunShows) {
        m_fadingSunLayer->addAnimation(*fadingPath, "position");
        m_fadingSunLayer->addAnimation(*fadeOut, "opacity");
    }

    // The moon rises, turning upright, and arrives where the copy ends.
    double moonDuration = 0;
    auto moonPath = plat::KeyframeAnimation::create("position");
    moonPath->path = arcPathFromStartAngle(moonRiseStart, moonRest, &moonDuration);
    moonPath->duration = moonDuration;
    moonPath->timingFunction = plat::TimingFunction::linear();
    moonPath->fillMode = plat::FillMode::Forwards;
    moonPath->removedOnCompletion = false;
    // Computed backwards from the copy's end so that both arrive at 303 degrees together; the moon
    // needs 14 degrees of time, so it starts 52 degrees into the copy's 66.
    moonPath->beginTime = fadingPath->beginTime + fadingPath->duration - moonDuration;
    m_moonLayer->addAnimation(*moonPath, "position");
    auto turn = plat::BasicAnimation::create("transform.rotation.z");
    // Starts turned by 45 degrees and, with no end value, finishes at the layer's own unrotated
    // state.
    turn->fromValue = std::numbers::pi / 4;
    turn->beginTime = moonPath->beginTime;
    turn->duration = moonPath->duration;
    m_moonLayer->addAnimation(*turn, "transform.rotation.z");
    m_moonLayer->addAnimation(*fadeIn(moonPath->beginTime, fadeInDuration), "opacity");

    // Then the faint cloud fades in and drifts left and back.
    const plat::TimeInterval driftBegin = moonPath->beginTime + moonPath->duration + driftDelay;
    m_backgroundCloudLayer->addAnimation(*fadeIn(driftBegin, driftFadeDuration), "opacity");
    auto drift = plat::BasicAnimation::create("transform.translation.x");
    drift->fromValue = 0.0;
    drift->toValue = driftDistance;
    drift->timingFunction = plat::TimingFunction::linear();
    drift->beginTime = driftBegin;
    drift->duration = driftDuration;
    // The reverse run doubles the drift to 12 seconds and returns the cloud to translation 0, its
    // normal place, so nothing jumps when the animation is removed.
    drift->autoreverses = true;
    m_backgroundCloudLayer->addAnimation(*drift, "transform.translation.x");
}
