/*
 * Simulates and draws particles, and builds emitters from JSON files checked against one table of
 * fields. Frames (advanceContent) and jumps ahead (advanceSimulationTime) both go through step,
 * which ages and moves the living, frees the places of the dead, then turns the birth rate into
 * whole births handed to bear. Particles sit in m_particles, and m_emptyPlaces lists the indexes
 * of its empty slots; the two must change together, because particleCount is the difference of
 * their sizes. Drawing and contentSignature only read this state.
 */
#include "Platform/Scene/EmitterNode.h"

#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Scene/SceneRenderer.h"
#include "Platform/Scene/Texture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

namespace plat {

namespace {

// Long jumps ahead are taken in steps of this length: particles move exactly whatever the step,
// and births are spread evenly within each step.
constexpr TimeInterval EmitterAdvanceStep = 0.25;
// Places left empty by particles that died are given back once there are more than this many,
// and more than particles alive.
constexpr std::size_t EmitterEmptyPlacesKept = 64;
// Longest particle life a file may ask for.
constexpr double EmitterMaxFileLifetime = 600;

// Affine map of one node's coordinates into another's, from three points (both in one tree).
AffineTransform emitterTransformBetween(const Node& from, const Node& into)
{
    // The mapped origin gives the translation, and the mapped unit points minus that origin give
    // the axes. With a scale of 2 and a shift of (10, 5), the points map to (10, 5), (12, 5) and
    // (10, 7), so the result is { 2, 0, 0, 2, 10, 5 }.
    Point o = into.convertPointFromNode({ 0, 0 }, from);
    Point x = into.convertPointFromNode({ 1, 0 }, from);
    Point y = into.convertPointFromNode({ 0, 1 }, from);
    return { x.x - o.x, x.y - o.y, y.x - o.x, y.y - o.y, o.x, o.y };
}

// Two nodes share a tree when climbing the parents of both ends at the same node. Both step and
// drawContent ask this before they convert to a target node's coordinates, and use the emitter's
// own when it fails.
bool emitterInSameTree(const Node& a, const Node& b)
{
    auto rootOf = [](const Node& node) {
        const Node* root = &node;
        while (auto parent = root->parent())
            root = parent.get();
        return root;
    };
    return rootOf(a) == rootOf(b);
}

// One field of an emitter file: how to check it and where it goes.
struct EmitterField {
    enum class Type { Number, Count, Pair, Color, Texture, BlendMode };
    const char* name;
    Type type;
    // Both bounds are inclusive and hold for each item of a Pair or Color. Count checks only the
    // maximum; Texture and BlendMode read neither.
    double minimum;
    double maximum;
    // Runs only on a value that emitterFieldProblem accepted, so it reads types and list items
    // without checking them again.
    std::function<void(EmitterNode&, const nlohmann::json&)> apply;
};

using EmitterSetter = void (EmitterNode::*)(double);

EmitterField emitterNumber(const char* name, double minimum, double maximum, EmitterSetter setter)
{
    return { name, EmitterField::Type::Number, minimum, maximum,
        [setter](EmitterNode& e, const nlohmann::json& v) { (e.*setter)(v.get<double>()); } };
}

// The table is built on the first call and kept. Its names are the exact keys a file may use, and
// loadFile applies values in this order, not in the file's order.
const std::vector<EmitterField>& emitterFields()
{
    constexpr double Huge = 1e6;
    constexpr double Turn = 2 * M_PI;
    static const std::vector<EmitterField> fields = {
        { "particleTexture", EmitterField::Type::Texture, 0, 0,
            [](EmitterNode& e, const nlohmann::json& v) { e.setParticleTexture(Texture::named(v.get<std::string>())); } },
        emitterNumber("particleBirthRate", 0, 100000, &EmitterNode::setParticleBirthRate),
        { "numParticlesToEmit", EmitterField::Type::Count, 0, 1000000,
            [](EmitterNode& e, const nlohmann::json& v) { e.setNumParticlesToEmit(v.get<unsigned>()); } },
        emitterNumber("particleLifetime", 0, EmitterMaxFileLifetime, &EmitterNode::setParticleLifetime),
        emitterNumber("particleLifetimeRange", 0, EmitterMaxFileLifetime, &EmitterNode::setParticleLifetimeRange),
        { "particlePositionRange", EmitterField::Type::Pair, 0, Huge,
            [](EmitterNode& e, const nlohmann::json& v) { e.setParticlePositionRange({ v[0].get<double>(), v[1].get<double>() }); } },
        emitterNumber("particleZPositionRange", 0, Huge, &EmitterNode::setParticleZPositionRange),
        emitterNumber("particleSpeed", -Huge, Huge, &EmitterNode::setParticleSpeed),
        emitterNumber("particleSpeedRange", 0, Huge, &EmitterNode::setParticleSpeedRange),
        emitterNumber("emissionAngle", -Turn, Turn, &EmitterNode::setEmissionAngle),
        emitterNumber("emissionAngleRange", 0, Turn, &EmitterNode::setEmissionAngleRange),
        emitterNumber("xAcceleration", -Huge, Huge, &EmitterNode::setXAcceleration),
        emitterNumber("yAcceleration", -Huge, Huge, &EmitterNode::setYAcceleration),
        { "particleSize", EmitterField::Type::Pair, 0, Huge,
            [](EmitterNode& e, const nlohmann::json& v) { e.setParticleSize(Size { v[0].get<double>(), v[1].get<double>() }); } },
        emitterNumber("particleAlpha", 0, 1, &EmitterNode::setParticleAlpha),
        emitterNumber("particleAlphaRange", 0, 2, &EmitterNode::setParticleAlphaRange),
        emitterNumber("particleAlphaSpeed", -Huge, Huge, &EmitterNode::setParticleAlphaSpeed),
        emitterNumber("particleScale", 0, Huge, &EmitterNode::setParticleScale),
        emitterNumber("particleScaleRange", 0, Huge, &EmitterNode::setParticleScaleRange),
        emitterNumber("particleScaleSpeed", -Huge, Huge, &EmitterNode::setParticleScaleSpeed),
        emitterNumber("particleRotation", -Turn, Turn, &EmitterNode::setParticleRotation),
        emitterNumber("particleRotationRange", 0, Turn, &EmitterNode::setParticleRotationRange),
        emitterNumber("particleRotationSpeed", -Huge, Huge, &EmitterNode::setParticleRotationSpeed),
        { "particleColor", EmitterField::Type::Color, 0, 1,
            [](EmitterNode& e, const nlohmann::json& v) {
                e.setParticleColor({ v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>() });
            } },
        emitterNumber("particleColorBlendFactor", 0, 1, &EmitterNode::setParticleColorBlendFactor),
        { "particleBlendMode", EmitterField::Type::BlendMode, 0, 0,
            [](EmitterNode& e, const nlohmann::json& v) {
                // The name was checked against the four allowed ones before this runs, so the last
                // branch stands for "alpha".
                auto mode = v.get<std::string>();
                e.setParticleBlendMode(mode == "add" ? SpriteBlendMode::Add
                        : mode == "screen"           ? SpriteBlendMode::Screen
                        : mode == "subtract"         ? SpriteBlendMode::Subtract
                                                     : SpriteBlendMode::Alpha);
            } },
    };
    return fields;
}

// Why `value` doesn't fit `field`; empty when it does.
std::string emitterFieldProblem(const EmitterField& field, const nlohmann::json& value)
{
    // The type test must come first, since reading a double from a JSON value that isn't a number
    // throws.
    auto inRange = [&](const nlohmann::json& v) {
        return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= field.minimum && v.get<double>() <= field.maximum;
    };
    auto range = [&] {
        char text[64];
        // %g shortens large bounds: 0 and 1000000 give " from 0 to 1e+06".
        std::snprintf(text, sizeof text, " from %g to %g", field.minimum, field.maximum);
        return std::string(text);
    };
    switch (field.type) {
    case EmitterField::Type::Number:
        if (!value.is_number())
            return "is not a number";
        return inRange(value) ? "" : "is not a number" + range();
    case EmitterField::Type::Count:
        // The parser keeps whole numbers without a sign as unsigned, so -1 and 5.0 are both
        // refused. The maximum is checked before apply narrows the value to unsigned.
        if (!value.is_number_unsigned() || value.get<double>() > field.maximum)
            return "is not a whole number" + range();
        return "";
    case EmitterField::Type::Pair:
    case EmitterField::Type::Color: {
        std::size_t count = field.type == EmitterField::Type::Pair ? 2 : 4;
        if (!value.is_array() || value.size() != count)
            return "is not a list of " + std::to_string(count) + " numbers";
        for (auto& item : value)
            if (!inRange(item))
                return "holds a value that is not a number" + range();
        return "";
    }
    case EmitterField::Type::Texture:
        // Only asks for a name that isn't empty; whether an image of that name exists is not
        // tested here.
        return value.is_string() && !value.get<std::string>().empty() ? "" : "is not an image name";
    case EmitterField::Type::BlendMode: {
        static const std::set<std::string> modes { "alpha", "add", "screen", "subtract" };
        return value.is_string() && modes.contains(value.get<std::string>()) ? "" : "is not one of alpha, add, screen, subtract";
    }
    }
    return "";
}

// Gives only the file's last path part, not its folder. All refusals share code 1, so callers tell
// them apart by the message.
Error emitterFileError(const std::filesystem::path& file, const std::string& message)
{
    return Error::make(EmitterNode::ErrorDomain, 1, "emitter file \"" + file.filename().string() + "\": " + message);
}

}

std::shared_ptr<EmitterNode> EmitterNode::create()
{
    return std::shared_ptr<EmitterNode>(new EmitterNode());
}

// Works in two passes: every key in the file is checked before an emitter is made, so a refused
// file never leaves one half set. The first problem found is the one reported. Fields the file
// leaves out keep the defaults of the class.
std::variant<std::shared_ptr<EmitterNode>, Error> EmitterNode::loadFile(const std::filesystem::path& file)
{
    auto json = json::parseFile(file);
    if (!json)
        return emitterFileError(file, "missing, unreadable or not JSON");
    if (!json->is_object())
        return emitterFileError(file, "is not a JSON object");
    auto& fields = emitterFields();
    for (auto& [key, value] : json->items()) {
        auto field = std::ranges::find_if(fields, [&](const EmitterField& f) { return key == f.name; });
        if (field == fields.end())
            return emitterFileError(file, "unknown field \"" + key + "\"");
        if (auto problem = emitterFieldProblem(*field, value); !problem.empty())
            return emitterFileError(file, "field \"" + key + "\" " + problem);
    }
    auto emitter = create();
    for (auto& field : fields)
        if (auto it = json->find(field.name); it != json->end())
            field.apply(*emitter, *it);
    return emitter;
}

std::shared_ptr<EmitterNode> EmitterNode::named(std::string_view name)
{
    // The name becomes part of a path, so a slash or ".." could lead out of the Emitters folders.
    // A name such as "a..b" is refused too.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos)
        return nullptr;
    std::string fileName = std::string(name) + ".json";
    // The first folder holding the file decides. If that file is refused the search ends, and
    // later folders are not tried.
    for (auto& folder : resources::searchFolders()) {
        auto file = folder / "Emitters" / fileName;
        // With an error code the check doesn't throw on file system errors; a path that can't be
        // examined counts as no file here.
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(file, ignored))
            continue;
        auto loaded = loadFile(file);
        if (auto* error = std::get_if<Error>(&loaded)) {
            // Keyed by full path and kept for the whole run, so files of the same name in
            // different folders are each reported.
            static std::set<std::string> reported;
            if (reported.insert(file.string()).second)
                log::warning("Skipping " + error->localizedDescription());
            return nullptr;
        }
        auto emitter = std::get<std::shared_ptr<EmitterNode>>(std::move(loaded));
        emitter->setName(std::string(name));
        return emitter;
    }
    return nullptr;
}

// The name is copied as well, which takeParametersFrom leaves alone. The copy's birth debt and
// count start at zero.
std::shared_ptr<EmitterNode> EmitterNode::copyParameters() const
{
    auto copy = create();
    copy->takeParametersFrom(*this);
    copy->setName(name());
    return copy;
}

// A new parameter must be added to this list by hand, or copies lose it. Living particles keep the
// speeds and lifetimes they drew at birth, but accelerations, texture, size, colour and blend mode
// are read from the emitter as they go, so those change for them at once.
void EmitterNode::takeParametersFrom(const EmitterNode& other)
{
    if (&other == this)
        return;
    m_texture = other.m_texture;
    m_birthRate = other.m_birthRate;
    m_numParticlesToEmit = other.m_numParticlesToEmit;
    m_lifetime = other.m_lifetime;
    m_lifetimeRange = other.m_lifetimeRange;
    m_positionRange = other.m_positionRange;
    m_zPositionRange = other.m_zPositionRange;
    m_speed = other.m_speed;
    m_speedRange = other.m_speedRange;
    m_emissionAngle = other.m_emissionAngle;
    m_emissionAngleRange = other.m_emissionAngleRange;
    m_xAcceleration = other.m_xAcceleration;
    m_yAcceleration = other.m_yAcceleration;
    m_particleSize = other.m_particleSize;
    m_alpha = other.m_alpha;
    m_alphaRange = other.m_alphaRange;
    m_alphaSpeed = other.m_alphaSpeed;
    m_scale = other.m_scale;
    m_scaleRange = other.m_scaleRange;
    m_scaleSpeed = other.m_scaleSpeed;
    m_rotation = other.m_rotation;
    m_rotationRange = other.m_rotationRange;
    m_rotationSpeed = other.m_rotationSpeed;
    m_color = other.m_color;
    m_colorBlendFactor = other.m_colorBlendFactor;
    m_blendMode = other.m_blendMode;
    m_targetNode = other.m_targetNode;
}

// For value 10 and range 4, a random 0.25 gives 10 + 4 * (0.25 - 0.5) = 9. A range of zero or less
// takes no random number, so turning a range on or off shifts every later draw of a seeded run.
double EmitterNode::drawnRange(double value, double range) const
{
    return range > 0 ? value + range * (random::uniform() - 0.5) : value;
}

// A frame is one step however long it is; only advanceSimulationTime splits its time.
void EmitterNode::advanceContent(TimeInterval elapsed)
{
    if (elapsed > 0)
        step(elapsed);
}

void EmitterNode::advanceSimulationTime(TimeInterval seconds)
{
    // Written as a negation so that NaN returns here as well.
    if (!(seconds > 0))
        return;
    // With no end to the births, only the last stretch a particle can live through matters:
    // everything born before it has died by the end.
    double longest = m_lifetime + m_lifetimeRange / 2;
    // With lifetime 2 and range 1 the longest life is 2.5, so a jump of 100 seconds simulates only
    // the last 2.75. An emitter with a limit on births can't skip, because each birth must count
    // towards that limit.
    if (m_numParticlesToEmit == 0 && std::isfinite(longest) && seconds > longest + EmitterAdvanceStep) {
        forgetParticles();
        // step counts only when particles are alive or born, so clearing them is counted here.
        ++m_particleSteps;
        seconds = longest + EmitterAdvanceStep;
    }
    while (seconds > 0) {
        // A jump of 0.6 is taken as 0.25, 0.25 and about 0.1.
        double stepLength = std::min(seconds, EmitterAdvanceStep);
        step(stepLength);
        seconds -= stepLength;
    }
}

void EmitterNode::resetSimulation()
{
    // The counter goes on rising instead of returning to zero, so a restarted emitter doesn't
    // repeat the signatures of its first run.
    ++m_particleSteps;
    forgetParticles();
    m_birthDebt = 0;
    m_emitted = 0;
}

// The living are moved before new ones are born. bear already moves a newborn through its own part
// of the step, so births placed before the loop would be moved twice.
void EmitterNode::step(TimeInterval dt)
{
    // Accelerations act along the axes of the space the positions are kept in: the target node's
    // when one is in use.
    double ax = m_xAcceleration, ay = m_yAcceleration;
    // Asked before the loop, so the step in which the last particle dies is counted too.
    if (hasContent())
        ++m_particleSteps;
    for (std::size_t place = 0; place < m_particles.size(); ++place) {
        auto& slot = m_particles[place];
        if (!slot)
            continue;
        Particle& p = *slot;
        p.age += dt;
        if (p.age >= p.lifetime) {
            slot.reset();
            m_emptyPlaces.push_back(place);
            continue;
        }
        // Position must move before velocity changes, as the formula needs the speed at the start
        // of the step. With speed 10 and acceleration -4, two steps of 0.5 give 4.5 + 3.5 = 8, the
        // same as one step of 1. bear repeats these formulas for newborns, so change both
        // together.
        p.position.x += p.velocity.x * dt + 0.5 * ax * dt * dt;
        p.position.y += p.velocity.y * dt + 0.5 * ay * dt * dt;
        p.velocity.x += ax * dt;
        p.velocity.y += ay * dt;
        p.alpha += p.alphaSpeed * dt;
        p.scale += p.scaleSpeed * dt;
        p.rotation += p.rotationSpeed * dt;
    }
    // Empty places cost a frame little, but an emitter that stopped or slowed would keep them.
    if (m_emptyPlaces.size() > std::max(particleCount(), EmitterEmptyPlacesKept)) {
        // Erasing keeps the survivors in order, so the drawing order stays. Their indexes shift,
        // which makes the list of empty places void. With 10 alive this happens above 64 empty
        // places, with 100 alive above 100.
        std::erase_if(m_particles, [](const std::optional<Particle>& slot) { return !slot; });
        m_emptyPlaces.clear();
    }

    // Returning here leaves the birth debt as it was, ready for when the rate is raised again.
    if (!(m_birthRate > 0))
        return;
    // The debt carries fractions of a birth between steps. At rate 10 and steps of 0.25, the first
    // step owes 2.5, bears 2 and keeps 0.5; the next owes 3 and bears 3.
    m_birthDebt += m_birthRate * dt;
    auto births = static_cast<std::uint64_t>(m_birthDebt);
    m_birthDebt -= static_cast<double>(births);
    // The limit is compared with the count before subtracting, since both are unsigned and a limit
    // lowered below the count would wrap round to a huge number.
    if (m_numParticlesToEmit > 0)
        births = std::min<std::uint64_t>(births, m_numParticlesToEmit > m_emitted ? m_numParticlesToEmit - m_emitted : 0);
    if (births == 0)
        return;
    // Counts births even when bear drops the particle for having too short a life, so these use up
    // the limit as well.
    m_emitted += births;
    ++m_particleSteps;
    AffineTransform toTarget;
    auto target = m_targetNode.lock();
    // The transform is worked out once per step, so all births of a step start from where the
    // emitter is now.
    if (target && target.get() != this && emitterInSameTree(*this, *target))
        toTarget = emitterTransformBetween(*this, *target);
    // Births spread evenly over the step; the oldest has lived almost the whole step.
    for (std::uint64_t i = 0; i < births; ++i)
        bear(dt * (static_cast<double>(births - i) - 0.5) / static_cast<double>(births), toTarget);
}

// Makes one particle that is already `age` seconds old when the step ends. Four births in a step
// of 0.2 get ages 0.175, 0.125, 0.075 and 0.025.
void EmitterNode::bear(double age, const AffineTransform& toTarget)
{
    Particle p;
    p.lifetime = drawnRange(m_lifetime, m_lifetimeRange);
    // A particle whose life would end within this step is not stored, and takes no more random
    // numbers.
    if (!(p.lifetime > age))
        return;
    Point local { drawnRange(0, m_positionRange.width), drawnRange(0, m_positionRange.height) };
    double angle = drawnRange(m_emissionAngle, m_emissionAngleRange);
    double speed = drawnRange(m_speed, m_speedRange);
    // Mapped as a Size, not a Point: a velocity has a direction and length but no place to shift.
    Size velocity = toTarget.apply(Size { speed * std::cos(angle), speed * std::sin(angle) });
    p.position = toTarget.apply(local);
    p.velocity = { velocity.width, velocity.height };
    p.alpha = drawnRange(m_alpha, m_alphaRange);
    p.alphaSpeed = m_alphaSpeed;
    p.scale = drawnRange(m_scale, m_scaleRange);
    p.scaleSpeed = m_scaleSpeed;
    p.rotation = drawnRange(m_rotation, m_rotationRange);
    p.rotationSpeed = m_rotationSpeed;
    // Live the part of the step since birth.
    p.position.x += p.velocity.x * age + 0.5 * m_xAcceleration * age * age;
    p.position.y += p.velocity.y * age + 0.5 * m_yAcceleration * age * age;
    p.velocity.x += m_xAcceleration * age;
    p.velocity.y += m_yAcceleration * age;
    p.alpha += p.alphaSpeed * age;
    p.scale += p.scaleSpeed * age;
    p.rotation += p.rotationSpeed * age;
    // Starts from the time already lived, so the check in step measures the lifetime from birth
    // and not from the end of this step.
    p.age = age;
    if (m_emptyPlaces.empty()) {
        m_particles.push_back(p);
        return;
    }
    // Takes the place freed last. Writing the slot and removing its index belong together, or a
    // later birth would overwrite a living particle.
    m_particles[m_emptyPlaces.back()] = p;
    m_emptyPlaces.pop_back();
}

// Leaves the birth debt and the count made alone, as a jump ahead needs; resetSimulation clears
// those itself.
void EmitterNode::forgetParticles()
{
    m_particles.clear();
    m_emptyPlaces.clear();
}

std::vector<EmitterNode::Particle> EmitterNode::particles() const
{
    std::vector<Particle> living;
    living.reserve(particleCount());
    for (const auto& slot : m_particles)
        if (slot)
            living.push_back(*slot);
    return living;
}

// The step counter stands for all motion, so no particle has to be hashed. What is mixed in
// besides are the settings drawContent reads directly, which can change the picture without a
// step.
std::uint64_t EmitterNode::contentSignature() const
{
    std::uint64_t hash = sceneSignatureMix(m_particleSteps, std::uint64_t(particleCount()));
    hash = sceneSignatureMix(hash, std::uint64_t(reinterpret_cast<std::uintptr_t>(m_texture ? m_texture->image().get() : nullptr)));
    // Stands for no size set; a file can't give negative sizes.
    Size size = m_particleSize.value_or(Size { -1, -1 });
    for (double v : { size.width, size.height, m_color.red, m_color.green, m_color.blue, m_color.alpha, m_colorBlendFactor })
        hash = sceneSignatureMix(hash, v);
    return sceneSignatureMix(hash, std::uint64_t(m_blendMode));
}

void EmitterNode::drawContent(SceneRenderer& renderer, const AffineTransform& toFrame, double alpha) const
{
    if (!m_texture || !m_texture->image())
        return;
    const Image& image = *m_texture->image();
    AffineTransform spaceToFrame = toFrame;
    auto target = m_targetNode.lock();
    // Must be the same test as in step, so that positions are read in the space they were stored
    // in. They then go from the target to the emitter and on to the frame.
    if (target && target.get() != this && emitterInSameTree(*this, *target))
        spaceToFrame = emitterTransformBetween(*target, *this).concat(toFrame);
    Size size = m_particleSize.value_or(m_texture->size());
    std::optional<Color> tint;
    if (m_colorBlendFactor > 0)
        tint = m_color;
    for (const auto& slot : m_particles) {
        // An alpha can leave 0 to 1 through its range or its speed, so it is clamped before the
        // node's alpha is applied.
        const double a = slot ? std::clamp(slot->alpha, 0.0, 1.0) * alpha : 0;
        if (a <= 0 || slot->scale <= 0) {
            // Each slot makes exactly one call to the renderer, even when empty or invisible, so
            // the particles after it keep their positions in the sequence.
            renderer.drawNothing();
            continue;
        }
        const Particle& p = *slot;
        double w = size.width * p.scale, h = size.height * p.scale;
        AffineTransform place = p.rotation != 0 ? AffineTransform::makeRotation(p.rotation) : AffineTransform {};
        // Set after the rotation, so the particle turns about its own centre and is then moved. A
        // size of 20 by 10 at scale 1.5 draws the rect (-15, -7.5, 30, 15).
        place.tx = p.position.x;
        place.ty = p.position.y;
        renderer.drawImage(image, Rect(-w / 2, -h / 2, w, h), place.concat(spaceToFrame), a, m_blendMode, tint, m_colorBlendFactor);
    }
}

}
