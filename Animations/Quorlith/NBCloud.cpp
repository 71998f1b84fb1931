/*
 * Moves a cloud across its band by building one chain of scene actions from its integer codes.
 * `appear` sizes the cloud and calls `loadActions`, which joins a first leg from the present
 * position to an endlessly repeated pass; each pass begins with `reset` at the entry edge. The
 * tier must set the box, the codes and the position before `appear`, because distances and times
 * are worked out from them at that moment. A code changed later reaches the movement only when
 * `loadActions` runs again.
 */
#include "Animations/Quorlith/NBCloud.h"

#include "Animations/Quorlith/NBCloudBank.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/Texture.h"

#include <cmath>
#include <limits>

using plat::Action;

std::shared_ptr<NBCloud> NBCloud::create(std::shared_ptr<plat::Texture> texture)
{
    auto cloud = std::shared_ptr<NBCloud>(new NBCloud());
    cloud->setTexture(std::move(texture));
    return cloud;
}

std::shared_ptr<NBCloud> NBCloud::fromDictionaryRepresentation(const NBCloudDictionary& dictionary)
{
    auto cloud = create();
    cloud->updateWithDictionaryRepresentation(&dictionary);
    return cloud;
}

void NBCloud::updateWithDictionaryRepresentation(const NBCloudDictionary* dictionary)
{
    if (!dictionary)
        return;
    // Only stores the codes; a chain already running keeps the durations and targets it was built
    // with.
    m_cloudSpeed = nb_cloudCode(*dictionary, "cloudSpeed");
    m_cloudScale = nb_cloudCode(*dictionary, "cloudScale");
    m_cloudTransparency = nb_cloudCode(*dictionary, "cloudTransparency");
    m_cloudGrowth = nb_cloudCode(*dictionary, "cloudGrowth");
    m_cloudFade = nb_cloudCode(*dictionary, "cloudFade");
    m_cloudBlend = nb_cloudCode(*dictionary, "cloudBlend");
}

NBCloudDictionary NBCloud::dictionaryRepresentation() const
{
    // The same six keys that the update reads, so the codes survive a round trip; the box, texture
    // and position are not included.
    return {
        { "cloudSpeed", m_cloudSpeed },
        { "cloudScale", m_cloudScale },
        { "cloudTransparency", m_cloudTransparency },
        { "cloudGrowth", m_cloudGrowth },
        { "cloudFade", m_cloudFade },
        { "cloudBlend", m_cloudBlend },
    };
}

namespace {

double nbCloudRandomSize()
{
    // The upper end, 1.2, is the factor `travelWidth` reckons with; change both together.
    return 0.8 + 0.4 * plat::random::uniform();
}

// How much a pass's growth can enlarge a cloud (growth code 3 may pick the growing kinds).
double nbCloudGrowthReach(int growthCode)
{
    return growthCode == 1 || growthCode == 2 || growthCode == 3 ? 1.1 : 1.0;
}

}

void NBCloud::appear()
{
    // The scale comes before `loadActions`, whose exit point depends on the width through
    // `travelWidth`.
    setScale(NBCloudTypes::scaleAsFloat(m_cloudScale) * nbCloudRandomSize());
    setAlpha(0);
    loadActions();
}

double NBCloud::travelWidth() const
{
    // The widest the cloud gets in any pass: the largest random size of its scale code, grown,
    // and never less than it is now.
    double widest = size().width * NBCloudTypes::scaleAsFloat(m_cloudScale) * 1.2 * nbCloudGrowthReach(m_cloudGrowth);
    // For a sprite 400 wide, scale factor 1 and growth code 1, the first value is 400 * 1.2 * 1.1
    // = 528; the second wins only if the cloud is now scaled beyond that.
    return std::max(widest, size().width * std::abs(xScale()));
}

plat::Point NBCloud::entryPoint() const
{
    double w = travelWidth();
    // With that width of 528 and a band from 0 to 1000, a cloud from the right enters at 1264 and
    // leaves at -264.
    double x = entersFromRight() ? m_cloudBox.x() + m_cloudBox.width() + w / 2 : m_cloudBox.x() - w / 2;
    return { x, m_cloudBox.y() + m_cloudBox.height() * plat::random::uniform() };
}

plat::Point NBCloud::exitPoint() const
{
    double w = travelWidth();
    double x = entersFromRight() ? m_cloudBox.x() - w / 2 : m_cloudBox.x() + m_cloudBox.width() + w / 2;
    return { x, m_cloudBox.y() + m_cloudBox.height() * plat::random::uniform() };
}

namespace {

float nbCloudTravelTime(plat::Point from, plat::Point to, int speedCode)
{
    double distance = std::hypot(to.x - from.x, to.y - from.y);
    double speed = NBCloudTypes::speedAsFloat(speedCode);
    // Avoids dividing by zero; the infinite time means the cloud stays where it is.
    if (speed == 0)
        return std::numeric_limits<float>::infinity();
    // A distance of 1528 at speed 20 takes 76.4 seconds, varied to between about 68.8 and 84.
    return static_cast<float>(std::abs(distance / speed) * (0.9 + 0.2 * plat::random::uniform()));
}

}

float NBCloud::exitTime()
{
    // The exit height drawn here is used only for the time; `passGroup` draws its own, so the real
    // path may differ slightly in length.
    return nbCloudTravelTime(position(), exitPoint(), m_cloudSpeed);
}

float NBCloud::transitTime()
{
    plat::Point entry = entryPoint();
    plat::Point exit = exitPoint();
    return nbCloudTravelTime(entry, exit, m_cloudSpeed);
}

std::shared_ptr<const Action> NBCloud::passGroup(float time)
{
    float targetAlpha = NBCloudTypes::transparencyAsFloat(m_cloudTransparency);
    // All four share one duration, so fading, growing and tinting keep step with the drift.
    return Action::group({
        Action::moveTo(exitPoint(), time),
        NBCloudTypes::fadeAction(m_cloudFade, time, targetAlpha),
        NBCloudTypes::growAction(m_cloudGrowth, time),
        NBCloudTypes::blendAction(m_cloudBlend, time),
    });
}

void NBCloud::loadActions()
{
    // Without this a second chain would run beside the old one and both would move the cloud.
    removeAllActions();
    setBlendMode(m_cloudBlend == 7 ? plat::SpriteBlendMode::Subtract
            : m_cloudBlend == 5    ? plat::SpriteBlendMode::Screen
                                   : plat::SpriteBlendMode::Alpha);

    float firstTime = exitTime();
    std::shared_ptr<const Action> firstLeg;
    // The fading-in kinds start from the alpha the cloud has, 0 after `appear`; the others are set
    // to their full alpha at once.
    if (isFadeInKind(m_cloudFade)) {
        auto startTint = NBCloudTypes::blendAction(m_cloudBlend, 0);
        firstLeg = Action::sequence({ startTint, passGroup(firstTime) });
    } else {
        auto startTint = NBCloudTypes::blendAction(m_cloudBlend, 0);
        auto startAlpha = Action::fadeAlphaTo(NBCloudTypes::transparencyAsFloat(m_cloudTransparency), 0);
        firstLeg = Action::sequence({ startTint, startAlpha, passGroup(firstTime) });
    }

    // The cloud owns its actions, so a strong pointer in the block would form a cycle and keep the
    // cloud alive for ever.
    std::weak_ptr<NBCloud> weak = std::static_pointer_cast<NBCloud>(shared_from_this());
    auto resetBlock = Action::runBlock([weak] {
        if (auto self = weak.lock())
            self->reset();
    });
    // Drawn once for all repeats: each pass lasts equally long, though `reset` varies the entry
    // height.
    float passTime = transitTime();
    auto pass = Action::sequence({ resetBlock, passGroup(passTime) });
    runAction(Action::sequence({ firstLeg, Action::repeatForever(pass) }));
}

void NBCloud::reset()
{
    setHidden(true);
    // Scale before position, as `entryPoint` takes the present scale into account.
    setScale(NBCloudTypes::scaleAsFloat(m_cloudScale) * nbCloudRandomSize());
    setPosition(entryPoint());
    if (isFadeInKind(m_cloudFade))
        setAlpha(0);
    setHidden(false);
}

void NBCloud::returnToBank(const std::shared_ptr<NBCloudBank>& bank)
{
    // The parent may hold the last reference; this one keeps the cloud alive until the bank has
    // been told.
    auto protector = shared_from_this();
    removeAllActions();
    // Gone at once rather than on the next frame: a re-laid-out tier never shows its old clouds,
    // even in a scene that is paused or not shown.
    setAlpha(0);
    removeFromParent();
    if (bank)
        bank->returnCloud(std::static_pointer_cast<NBCloud>(protector));
}
