/*
 * Builds one container node per kind of precipitation, mostly by loading emitter files, fitting
 * them to the scene and adding them as children. The usual order is width, place and rate, then
 * particle lifetime, then the run ahead, because the particles made during that run take the
 * settings in force at the time. Lightning works differently: endless actions restart an emitter
 * or switch a white sprite on and off. An emitter that can't be loaded is left out, and the caller
 * still gets a node.
 */
#include "Animations/Quorlith/NBPrecipitationNode.h"

#include "Animations/Quorlith/NBEmitterNode.h"
#include "Platform/Scene/Action.h"
#include "Platform/Scene/SpriteNode.h"

using plat::Action;

NBPrecipitationNode::NBPrecipitationNode()
{
    setZPosition(NodeZPosition);
}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::make()
{
    return std::shared_ptr<NBPrecipitationNode>(new NBPrecipitationNode());
}

namespace {

// The steps most kinds share after loading: at the top centre, widened, living long enough to
// cross the scene, run ahead.
void precipitationSettle(NBEmitterNode& emitter, plat::Size size, bool widen, bool advance)
{
    if (widen)
        emitter.widenToWidth(size.width);
    emitter.setPosition({ size.width / 2, size.height });
    emitter.adjustDurationForHeight(size.height);
    // Comes last, so that the particles of the skipped seconds are already spread over the new
    // width and live long enough to reach the bottom.
    if (advance)
        emitter.advanceSimulationTime(NBPrecipitationNode::AdvanceSeconds);
}

// Takes the node ready-made because `make` is private to the class and this function is not a
// member.
std::shared_ptr<NBPrecipitationNode> precipitationSingle(std::shared_ptr<NBPrecipitationNode> node, const char* file, plat::Size size)
{
    if (auto emitter = NBEmitterNode::nb_emitterNodeNamed(file)) {
        precipitationSettle(*emitter, size, true, true);
        node->addChild(emitter);
    }
    return node;
}

}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::thunderstormWithSceneSize(plat::Size)
{
    auto node = make();
    auto emitter = NBEmitterNode::nb_emitterNodeNamed("Thunder");
    if (!emitter)
        return node;
    emitter->setZPosition(100);
    node->addChild(emitter);
    // Weak, so the endless action doesn't keep the emitter alive once it is removed from the node.
    std::weak_ptr<NBEmitterNode> weakEmitter = emitter;
    node->runAction(Action::repeatForever(Action::sequence({
        Action::waitForDuration(10, 3),
        Action::runBlock([weakEmitter] {
            if (auto emitter = weakEmitter.lock())
                emitter->resetSimulation();
        }),
    })));
    return node;
}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::sceneFlashWithSceneSize(plat::Size size)
{
    auto node = make();
    // The extra 200 points spill over evenly, as the sprite is centred: with H = 568 it reaches
    // from −100 to 668.
    auto flash = plat::SpriteNode::createWithColor(plat::Color::white(), { size.width, size.height + 200 });
    flash->setZPosition(100);
    flash->setAlpha(0);
    flash->setColorBlendFactor(1.0);
    // Adding white at full alpha turns everything beneath it white, while at alpha 0 it adds
    // nothing, so alpha alone switches the flash.
    flash->setBlendMode(plat::SpriteBlendMode::Add);
    flash->setPosition({ size.width / 2, size.height / 2 });
    // The fades last 0 s and so act as switches: on for 0.02 s, off for 0.05 s, on again for 0.01
    // s. The sequence must end dark, or the long wait would be spent in white.
    flash->runAction(Action::repeatForever(Action::sequence({
        Action::waitForDuration(2.0, 0.2),
        Action::fadeAlphaTo(1, 0),
        Action::waitForDuration(0.02),
        Action::fadeAlphaTo(0, 0),
        Action::waitForDuration(0.05),
        Action::fadeAlphaTo(1, 0),
        Action::waitForDuration(0.01),
        Action::fadeAlphaTo(0, 0),
        Action::waitForDuration(30, 5),
    })));
    node->addChild(flash);
    return node;
}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::windowNodeWithSceneSize(plat::Size size)
{
    auto node = make();
    if (auto emitter = NBEmitterNode::nb_emitterNodeNamed("windowRain")) {
        emitter->widenToWidth(size.width);
        // Centred, not at the top edge, and not run ahead, so the drops build up from nothing.
        emitter->setPosition({ size.width / 2, size.height / 2 });
        // Replaces the usual 60 and lifts the window's rain above the other kinds; a node left
        // empty keeps 60.
        node->setZPosition(200);
        emitter->adjustDurationForHeight(size.height);
        node->addChild(emitter);
    }
    return node;
}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::showersNodeWithSceneSize(plat::Size size, bool isDay)
{
    auto node = make();
    if (auto emitter = NBEmitterNode::nb_emitterNodeNamed("DayRain")) {
        emitter->widenToWidth(size.width);
        emitter->setPosition({ size.width / 2, size.height });
        // Night showers use the same file at half its alpha, so an emitter at 0.8 is shown at 0.4.
        if (!isDay)
            emitter->setAlpha(emitter->alpha() / 2);
        emitter->adjustDurationForHeight(size.height);
        emitter->advanceSimulationTime(AdvanceSeconds);
        node->addChild(emitter);
    }
    return node;
}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::rainNodeWithSceneSize(plat::Size size, bool isDay)
{
    auto node = make();
    if (auto emitter = NBEmitterNode::nb_emitterNodeNamed("DayRain")) {
        emitter->widenToWidth(size.width);
        emitter->setPosition({ size.width / 2, size.height });
        // Twice the rate is what sets rain apart from showers, along with the depth range below.
        // It has to be set before the run ahead, or the first 40 s would be thin.
        emitter->setParticleBirthRate(emitter->particleBirthRate() * 2);
        if (!isDay)
            emitter->setAlpha(emitter->alpha() / 2);
        // Spreads the drops over a range of depths instead of one layer.
        emitter->setParticleZPositionRange(10);
        emitter->adjustDurationForHeight(size.height);
        emitter->advanceSimulationTime(AdvanceSeconds);
        node->addChild(emitter);
    }
    return node;
}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::iceNodeWithSceneSize(plat::Size size)
{
    // Ice, sleet and light snow differ only in the file they load.
    return precipitationSingle(make(), "ICE", size);
}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::sleetNodeWithSceneSize(plat::Size size)
{
    return precipitationSingle(make(), "Sleet", size);
}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::lightSnowNodeWithSceneSize(plat::Size size)
{
    return precipitationSingle(make(), "Snow_mix", size);
}

// Stacks three snow emitters in one node. Each is loaded on its own, so a missing layer thins the
// snow but doesn't stop the others.
std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::snowLayers(plat::Size size, double rateFactor, bool isDay)
{
    auto node = make();
    for (const char* file : { "Snow1", "Snow2", "Snow3" }) {
        auto emitter = NBEmitterNode::nb_emitterNodeNamed(file);
        if (!emitter)
            continue;
        emitter->setPosition({ size.width / 2, size.height });
        // A layer with a rate of 30 gives 150 for snow (factor 5) and stays at 30 for flurries
        // (factor 1). Set before settling, so the run ahead already uses it.
        emitter->setParticleBirthRate(emitter->particleBirthRate() * rateFactor);
        precipitationSettle(*emitter, size, true, true);
        // With a blend factor of 0 the flakes of this layer show their picture's own colours,
        // untinted, at night.
        if (!isDay && std::string_view(file) == "Snow3")
            emitter->setParticleColorBlendFactor(0);
        node->addChild(emitter);
    }
    return node;
}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::snowNodeWithSceneSize(plat::Size size, bool isDay)
{
    return snowLayers(size, 5, isDay);
}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::flurriesNodeWithSceneSize(plat::Size size)
{
    // Flurries have no night look, so the day one is asked for.
    return snowLayers(size, 1, true);
}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::enlargedRain(plat::Size size, double scaleFactor)
{
    auto node = make();
    auto emitter = NBEmitterNode::nb_emitterNodeNamed("DayRain");
    if (!emitter)
        return node;
    plat::Size range = emitter->particlePositionRange();
    // The scale factor counts only inside this branch: an emitter already as wide as the scene
    // keeps both its range and its drop size.
    if (range.width < size.width) {
        // Bigger drops over the whole width; the rate is left as the file has it.
        emitter->setParticlePositionRange({ size.width, range.height });
        emitter->setXScale(emitter->xScale() * scaleFactor);
        emitter->setYScale(emitter->yScale() * scaleFactor);
    }
    emitter->setPosition({ size.width / 2, size.height });
    emitter->setParticleBirthRate(emitter->particleBirthRate() * 2);
    emitter->setParticleZPositionRange(10);
    emitter->adjustDurationForHeight(size.height);
    emitter->advanceSimulationTime(AdvanceSeconds);
    node->addChild(emitter);
    return node;
}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::largeRainNodeWithSceneSize(plat::Size size)
{
    return enlargedRain(size, 3);
}

std::shared_ptr<NBPrecipitationNode> NBPrecipitationNode::scaledRainNodeWithSceneSize(plat::Size size)
{
    // The factor is the scene's area over that of a 568 × 320 scene: 1 at that size, but 4 at 1136
    // × 640, since doubling both sides multiplies the area by four.
    return enlargedRain(size, size.width * size.height / (568.0 * 320.0));
}
