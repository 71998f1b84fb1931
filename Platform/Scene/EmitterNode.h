#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Scene/Node.h"
#include "Platform/Scene/SpriteNode.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace plat {

class Texture;

/// A node that emits particles: small copies of one texture born at a rate around the node's
/// position, each moving, fading, growing and turning by its own draws until its lifetime ends.
///
/// Ranges are full widths: a value v with range r is drawn evenly from v − r/2 to v + r/2. Angles
/// are radians, anticlockwise from +x, y up; speeds in points per second; accelerations in points
/// per second². The emitter's own alpha and scale (the node's) apply to every particle it shows.
///
/// Time: particles advance with the scene's frames (the run-loop clock), draws come from the
/// scene's random source, so a seeded run on the manual clock repeats exactly. Motion, fading,
/// growth and turning are exact for any step length, so `advanceSimulationTime` takes long steps
/// and only simulates the last stretch whose particles can still be alive.
///
/// Particles are drawn as sprites are: the texture's decoded bitmap, by transform, never
/// rasterised again, one after another by their places: a particle born takes the place of one
/// that died, if any. They draw at the emitter's z position; `particleZPositionRange` is kept for
/// callers that read it. With a `targetNode`, particles are born into that node's coordinates and
/// stay where they were born while the emitter moves on.
///
/// Main thread only.
class EmitterNode : public Node {
public:
    static std::shared_ptr<EmitterNode> create();
    /// Reads one of our emitter files (JSON; see `Resources/Emitters/`): the emitter, or an error
    /// whose description names the file and the field. Unknown fields, wrong types and values out
    /// of range are refused.
    static std::variant<std::shared_ptr<EmitterNode>, Error> loadFile(const std::filesystem::path&);
    /// "Emitters/<name>.json" of the resource folders, named `name`: none when there is no such
    /// file; a refused file is logged once and answers none.
    static std::shared_ptr<EmitterNode> named(std::string_view name);
    /// Error domain of refused files.
    static constexpr const char* ErrorDomain = "EmitterFile";

    const char* kindName() const override { return "EmitterNode"; }

    /// A new emitter with the same parameters and no particles.
    std::shared_ptr<EmitterNode> copyParameters() const;
    /// Takes every parameter of `other` (not its particles, name or node properties).
    void takeParametersFrom(const EmitterNode& other);

    // Birth.
    const std::shared_ptr<Texture>& particleTexture() const { return m_texture; }
    void setParticleTexture(std::shared_ptr<Texture> texture) { m_texture = std::move(texture); }
    /// Particles born per second.
    double particleBirthRate() const { return m_birthRate; }
    void setParticleBirthRate(double rate) { m_birthRate = rate; }
    /// How many particles the emitter makes in all before it stops; 0 for no end.
    unsigned numParticlesToEmit() const { return m_numParticlesToEmit; }
    void setNumParticlesToEmit(unsigned count) { m_numParticlesToEmit = count; }
    double particleLifetime() const { return m_lifetime; }
    void setParticleLifetime(double seconds) { m_lifetime = seconds; }
    double particleLifetimeRange() const { return m_lifetimeRange; }
    void setParticleLifetimeRange(double seconds) { m_lifetimeRange = seconds; }
    /// Width and height of the rectangle, centred on the emitter, in which particles are born.
    Size particlePositionRange() const { return m_positionRange; }
    void setParticlePositionRange(Size range) { m_positionRange = range; }
    double particleZPositionRange() const { return m_zPositionRange; }
    void setParticleZPositionRange(double range) { m_zPositionRange = range; }

    // Motion.
    double particleSpeed() const { return m_speed; }
    void setParticleSpeed(double speed) { m_speed = speed; }
    double particleSpeedRange() const { return m_speedRange; }
    void setParticleSpeedRange(double range) { m_speedRange = range; }
    double emissionAngle() const { return m_emissionAngle; }
    void setEmissionAngle(double radians) { m_emissionAngle = radians; }
    double emissionAngleRange() const { return m_emissionAngleRange; }
    void setEmissionAngleRange(double radians) { m_emissionAngleRange = radians; }
    double xAcceleration() const { return m_xAcceleration; }
    void setXAcceleration(double a) { m_xAcceleration = a; }
    double yAcceleration() const { return m_yAcceleration; }
    void setYAcceleration(double a) { m_yAcceleration = a; }

    // Look.
    /// Drawn size of a particle at scale 1; none: the texture's size.
    std::optional<Size> particleSize() const { return m_particleSize; }
    void setParticleSize(std::optional<Size> size) { m_particleSize = size; }
    double particleAlpha() const { return m_alpha; }
    void setParticleAlpha(double alpha) { m_alpha = alpha; }
    double particleAlphaRange() const { return m_alphaRange; }
    void setParticleAlphaRange(double range) { m_alphaRange = range; }
    double particleAlphaSpeed() const { return m_alphaSpeed; }
    void setParticleAlphaSpeed(double speed) { m_alphaSpeed = speed; }
    double particleScale() const { return m_scale; }
    void setParticleScale(double scale) { m_scale = scale; }
    double particleScaleRange() const { return m_scaleRange; }
    void setParticleScaleRange(double range) { m_scaleRange = range; }
    double particleScaleSpeed() const { return m_scaleSpeed; }
    void setParticleScaleSpeed(double speed) { m_scaleSpeed = speed; }
    double particleRotation() const { return m_rotation; }
    void setParticleRotation(double radians) { m_rotation = radians; }
    double particleRotationRange() const { return m_rotationRange; }
    void setParticleRotationRange(double radians) { m_rotationRange = radians; }
    double particleRotationSpeed() const { return m_rotationSpeed; }
    void setParticleRotationSpeed(double radiansPerSecond) { m_rotationSpeed = radiansPerSecond; }
    const Color& particleColor() const { return m_color; }
    void setParticleColor(Color color) { m_color = color; }
    double particleColorBlendFactor() const { return m_colorBlendFactor; }
    void setParticleColorBlendFactor(double factor) { m_colorBlendFactor = factor; }
    SpriteBlendMode particleBlendMode() const { return m_blendMode; }
    void setParticleBlendMode(SpriteBlendMode mode) { m_blendMode = mode; }

    /// The node whose coordinates new particles are born into; none (or gone): the emitter's own.
    std::shared_ptr<Node> targetNode() const { return m_targetNode.lock(); }
    void setTargetNode(const std::shared_ptr<Node>& node) { m_targetNode = node; }

    // Simulation.
    /// Runs the emitter ahead by `seconds` without drawing.
    void advanceSimulationTime(TimeInterval seconds);
    /// Forgets every particle and the count made, so the emitter starts over.
    void resetSimulation();
    /// The particles alive.
    std::size_t particleCount() const { return m_particles.size() - m_emptyPlaces.size(); }
    /// A particle's place (in the emitter's coordinates, or the target node's) and look, for tests.
    struct Particle {
        Point position;
        Point velocity;
        double age { 0 };
        double lifetime { 0 };
        double alpha { 1 };
        double alphaSpeed { 0 };
        double scale { 1 };
        double scaleSpeed { 0 };
        double rotation { 0 };
        double rotationSpeed { 0 };
    };
    /// The particles alive, in the order they are drawn, for tests.
    std::vector<Particle> particles() const;

    void drawContent(SceneRenderer&, const AffineTransform& toFrame, double alpha) const override;
    bool hasContent() const override { return particleCount() > 0; }
    std::uint64_t contentSignature() const override;
    void advanceContent(TimeInterval elapsed) override;

protected:
    EmitterNode() = default;

private:
    void step(TimeInterval elapsed);
    void bear(double ageAtStepEnd, const AffineTransform& toTarget);
    void forgetParticles();
    double drawnRange(double value, double range) const;

    std::shared_ptr<Texture> m_texture;
    double m_birthRate { 0 };
    unsigned m_numParticlesToEmit { 0 };
    double m_lifetime { 1 };
    double m_lifetimeRange { 0 };
    Size m_positionRange;
    double m_zPositionRange { 0 };
    double m_speed { 0 };
    double m_speedRange { 0 };
    double m_emissionAngle { 0 };
    double m_emissionAngleRange { 0 };
    double m_xAcceleration { 0 };
    double m_yAcceleration { 0 };
    std::optional<Size> m_particleSize;
    double m_alpha { 1 };
    double m_alphaRange { 0 };
    double m_alphaSpeed { 0 };
    double m_scale { 1 };
    double m_scaleRange { 0 };
    double m_scaleSpeed { 0 };
    double m_rotation { 0 };
    double m_rotationRange { 0 };
    double m_rotationSpeed { 0 };
    Color m_color { 1, 1, 1, 1 };
    double m_colorBlendFactor { 0 };
    SpriteBlendMode m_blendMode { SpriteBlendMode::Alpha };
    std::weak_ptr<Node> m_targetNode;

    // A particle keeps its place among the others while it lives, and one born takes a place left
    // by one that died. A frame then lists every other particle's drawing where it was in the
    // frame before, so a death or a birth draws again around that particle alone: a field of stars
    // dying and born all the time, shifted along at every death, was drawn again whole. Places left
    // empty are given back once they outnumber the particles.
    std::vector<std::optional<Particle>> m_particles;
    std::vector<std::size_t> m_emptyPlaces;
    double m_birthDebt { 0 };
    std::uint64_t m_emitted { 0 };
    // Counts the steps that moved, made or ended particles.
    std::uint64_t m_particleSteps { 0 };
};

}
