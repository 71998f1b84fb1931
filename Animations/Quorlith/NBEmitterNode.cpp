#include "Animations/Quorlith/NBEmitterNode.h"

#include "Platform/Scene/Texture.h"

#include <cmath>
#include <limits>

std::shared_ptr<NBEmitterNode> NBEmitterNode::nb_emitterNodeNamed(std::string_view name)
{
    auto loaded = plat::EmitterNode::named(name);
    if (!loaded)
        return nullptr;
    auto emitter = std::shared_ptr<NBEmitterNode>(new NBEmitterNode());
    emitter->takeParametersFrom(*loaded);
    if (auto& texture = emitter->particleTexture())
        texture->preload([] { });
    emitter->setName(std::string(name));
    return emitter;
}

double NBEmitterNode::fallTime(double height, double speed, double emissionAngle, double yAcceleration)
{
    double a = yAcceleration / 2;
    double v = speed * std::sin(emissionAngle);
    if (a < 0)
        return (-v - std::sqrt(v * v - 4 * a * height)) / (2 * a);
    if (v == 0)
        return std::numeric_limits<double>::infinity();
    return -height / v;
}

void NBEmitterNode::adjustDurationForHeight(double height)
{
    double time = fallTime(height, particleSpeed(), emissionAngle(), yAcceleration());
    // No fall (v = 0) or a rise (v > 0 without downward pull) never crosses the height: such
    // particles live the longest allowed rather than forever or not at all.
    if (!(time > 0) || !std::isfinite(time))
        time = MaximumFallLifetime;
    setParticleLifetime(std::min(time, MaximumFallLifetime));
}

double NBEmitterNode::widenToWidth(double width)
{
    plat::Size range = particlePositionRange();
    // A file with no width to its birth rectangle has no density to keep.
    if (!(range.width > 0) || !(range.width < width))
        return 1;
    double factor = width / range.width;
    setParticlePositionRange({ width, range.height });
    setParticleBirthRate(particleBirthRate() * factor);
    return factor;
}
