/*
 * Turns a weather icon and a time of day into cloud banks and decoration nodes, driven by a
 * process-wide table. The table is read once, on the dispatch pool if startLoadingIconArray came
 * early enough, otherwise on the main thread when the first node is created.
 * createAnimationForCurrentConditions picks the icon's day or night row, updates the sun and moon
 * values, then hands each part of the row to the banks and the three decoration groups. The table
 * state belongs to the main thread; only the IconArrayReading object crosses threads, under its
 * own mutex.
 */
#include "Animations/NBCurrentConditionsNode.h"

#include "Animations/NBTimeOfDayData.h"
#include "Animations/Quorlith/NBCloudBank.h"
#include "Animations/Quorlith/NBMiscNode.h"
#include "Animations/Quorlith/NBMoonNode.h"
#include "Animations/Quorlith/NBPlaneNode.h"
#include "Animations/Quorlith/NBPrecipitationNode.h"
#include "Animations/Quorlith/NBSunMoonNode.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Scene/Scene.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

using Decoration = NBCurrentConditionsNode::Decoration;

// Indexed by the value of Decoration, so the order must match the enum: index 12 is "ice" and
// Decoration::Ice is 12. An entry out of place would switch the wrong decoration.
constexpr std::string_view conditionsNodeFlags[NBCurrentConditionsNode::DecorationCount] = {
    "sun", "glare", "moon", "fadedMoon", "stars", "shootingStar", "nebula", "overlay", "darkOverlay",
    "wind", "pinwheel", "plane",
    "ice", "sleet", "flurries", "lightSnow", "snow", "thunder", "rain", "showers", "nightSnow", "nightThunder", "nightRain", "nightShowers",
};

// A reading of the shipped table begun on the dispatch pool. Whichever thread starts it reads it:
// the main thread when the pool has not begun by the time the table is needed.
struct IconArrayReading {
    // Guards the other members, which the pool thread and the main thread both use.
    std::mutex mutex;
    std::condition_variable done;
    bool begun { false };
    // Set after a failed reading too, with the table left empty; otherwise loadIconArray would
    // wait without end.
    bool finished { false };
    std::optional<NBCurrentConditionsNode::IconTable> table;
};

struct ConditionsNodeTableState {
    NBCurrentConditionsNode::IconTable table;
    // Means that loading has been settled, not that it succeeded: a failed reading leaves this
    // true and the table empty.
    bool loaded { false };
    std::shared_ptr<IconArrayReading> reading;
};

std::optional<NBCurrentConditionsNode::IconTable> readShippedIconArray()
{
    auto path = plat::resources::pathForResource("iconArray", "plist");
    if (!path) {
        plat::log::error("no weather-icon table iconArray.plist: the scene shows no weather decorations");
        return std::nullopt;
    }
    return NBCurrentConditionsNode::readIconArray(*path);
}

ConditionsNodeTableState& conditionsNodeTable()
{
    static ConditionsNodeTableState state;
    return state;
}

// Accepts null and non-dictionaries, so lookups can be nested without checks: one missing level
// makes the whole chain null.
const plat::PropertyList* conditionsNodeChild(const plat::PropertyList* dictionary, const char* key)
{
    return dictionary && dictionary->isDictionary() ? dictionary->find(key) : nullptr;
}

bool conditionsNodeFlag(const plat::PropertyList* flags, std::string_view key)
{
    // The lookup takes a C string and a string_view promises no terminator, hence the std::string
    // copy.
    auto* value = conditionsNodeChild(flags, std::string(key).c_str());
    return value && value->boolValue();
}

// Gives nothing when the bank is absent, which the caller passes on to the cloud bank as null.
// Entries that are neither numbers nor booleans are skipped, and the rest go through integerValue,
// so the description holds whole numbers.
std::optional<NBCloudDictionary> conditionsNodeBank(const plat::PropertyList* set, const char* key)
{
    auto* bank = conditionsNodeChild(conditionsNodeChild(set, key), "mainBank");
    if (!bank || !bank->isDictionary())
        return std::nullopt;
    NBCloudDictionary description;
    for (auto& [name, value] : *bank->asDictionary())
        if (value.isNumber() || value.isBool())
            description[name] = double(value.integerValue());
    return description;
}

}

std::string_view NBCurrentConditionsNode::flagName(Decoration which)
{
    return conditionsNodeFlags[std::size_t(which)];
}

std::shared_ptr<NBCurrentConditionsNode> NBCurrentConditionsNode::create(std::optional<NBLocation> location)
{
    // Settles the table before any node exists, so iconArray can be used later without a check.
    // This may block while a pool reading finishes.
    loadIconArray();
    return std::shared_ptr<NBCurrentConditionsNode>(new NBCurrentConditionsNode(std::move(location)));
}

std::optional<NBCurrentConditionsNode::IconTable> NBCurrentConditionsNode::readIconArray(const std::filesystem::path& file)
{
    auto list = plat::PropertyList::readFile(file);
    if (!list || !list->isArray()) {
        plat::log::error("the weather-icon table " + file.string() + (list ? " is not an array" : " is missing or unreadable")
            + ": the scene shows no weather decorations");
        return std::nullopt;
    }
    return *list->asArray();
}

void NBCurrentConditionsNode::startLoadingIconArray()
{
    auto& state = conditionsNodeTable();
    if (state.loaded || state.reading)
        return;
    state.reading = std::make_shared<IconArrayReading>();
    // The block shares ownership of the reading and writes only to it, so the state can drop or
    // replace its pointer while the block is still running.
    plat::DispatchQueue::global()->async([reading = state.reading] {
        {
            std::lock_guard lock(reading->mutex);
            // loadIconArray has already claimed the reading, so the file is not read twice.
            if (reading->begun)
                return;
            reading->begun = true;
        }
        auto table = readShippedIconArray();
        // The result and the finished flag change under one lock, so a waiter that sees the flag
        // also sees the table.
        std::lock_guard lock(reading->mutex);
        reading->table = std::move(table);
        reading->finished = true;
        reading->done.notify_all();
    });
}

void NBCurrentConditionsNode::loadIconArray()
{
    auto& state = conditionsNodeTable();
    if (state.loaded)
        return;
    // Set before the outcome is known, so a missing or malformed file is not tried again until
    // unloadIconArray.
    state.loaded = true;
    std::optional<IconTable> table;
    if (auto reading = std::exchange(state.reading, nullptr)) {
        std::unique_lock lock(reading->mutex);
        if (reading->begun) {
            // The predicate covers a reading that finished before the wait began, as well as
            // spurious wake-ups.
            reading->done.wait(lock, [&] { return reading->finished; });
            table = std::move(reading->table);
        } else {
            // The pool has not come to it (or no longer runs blocks): read here.
            reading->begun = true;
            lock.unlock();
            table = readShippedIconArray();
        }
    } else {
        table = readShippedIconArray();
    }
    if (table)
        state.table = std::move(*table);
}

const NBCurrentConditionsNode::IconTable& NBCurrentConditionsNode::iconArray()
{
    return conditionsNodeTable().table;
}

void NBCurrentConditionsNode::setIconArray(IconTable table)
{
    auto& state = conditionsNodeTable();
    // A reading under way goes on alone and is dropped.
    state.reading = nullptr;
    state.table = std::move(table);
    // Makes loadIconArray return early, so the shipped table does not overwrite this one.
    state.loaded = true;
}

void NBCurrentConditionsNode::unloadIconArray()
{
    auto& state = conditionsNodeTable();
    state.reading = nullptr;
    state.table.clear();
    state.loaded = false;
}

void NBCurrentConditionsNode::createAnimationForCurrentConditions(const NBCurrentConditions* conditions, const NBTimeOfDayData* data)
{
    // Returns before m_weatherIcon and m_day change, so the same conditions are still built once
    // the node is in a scene.
    auto* inScene = scene();
    if (!inScene)
        return;
    // The caller's record is shared (result cache, cards): the clamp works on a copy of the icon.
    int icon = conditions ? conditions->weatherIcon() : 0;
    const bool day = data && data->isDay();
    if (icon == m_weatherIcon && day == m_day)
        return;
    const auto& table = iconArray();
    // An icon outside the table falls back to row 0: with 45 rows, 60 becomes 0. With an empty
    // table 0 is out of range as well, so no row is found below and the decorations are switched
    // off.
    if (icon < 0 || std::size_t(icon) >= table.size())
        icon = 0;
    m_weatherIcon = icon;

    if (!m_frontBank) {
        m_frontBank = NBCloudBank::cloudBankWithFrame(inScene->frame());
        addChild(m_frontBank);
        // Raised once, when the bank is made, so repeated builds do not push it further forward.
        m_frontBank->setZPosition(m_frontBank->zPosition() + 1);
    }
    if (!m_backBank) {
        m_backBank = NBCloudBank::cloudBankWithFrame(inScene->frame());
        addChild(m_backBank);
    }

    const plat::PropertyList* set = nullptr;
    if (std::size_t(icon) < table.size())
        set = conditionsNodeChild(conditionsNodeChild(&table[std::size_t(icon)], "iPhone"), day ? "day" : "night");
    // A null set is valid from here on: the loaders read its flags as off and both banks get null.
    if (set && !set->isDictionary())
        set = nullptr;

    m_day = day;
    // Percentage and phase come before the loaders, because makeDecoration uses the stored values
    // for new nodes. The setters bring nodes made earlier up to date.
    setPercentage(data ? data->percentThrough() : 0);
    setCurrentPhase(data ? data->moonPhase() : 0);

    loadSkyConditions(conditionsNodeChild(set, "skyConditions"));
    auto front = conditionsNodeBank(set, "frontCloudConditions");
    m_frontBank->updateWithDictionaryRepresentation(front ? &*front : nullptr);
    auto back = conditionsNodeBank(set, "backCloudConditions");
    m_backBank->updateWithDictionaryRepresentation(back ? &*back : nullptr);
    loadMiscConditions(conditionsNodeChild(set, "miscConditions"));
    loadPrecipConditions(conditionsNodeChild(set, "precipData"));
}

void NBCurrentConditionsNode::loadSkyConditions(const plat::PropertyList* flags)
{
    // Both ends are included, and the groups are unbroken runs of the enum: 0 to 8 here, 9 to 11
    // for misc and 12 to 23 for precipitation. A new enumerator must go inside its own group's
    // run.
    loadGroup(flags, Decoration::Sun, Decoration::DarkOverlay);
}

void NBCurrentConditionsNode::loadMiscConditions(const plat::PropertyList* flags)
{
    loadGroup(flags, Decoration::Wind, Decoration::Plane);
}

void NBCurrentConditionsNode::loadPrecipConditions(const plat::PropertyList* flags)
{
    loadGroup(flags, Decoration::Ice, Decoration::NightShowers);
}

void NBCurrentConditionsNode::loadGroup(const plat::PropertyList* flags, Decoration first, Decoration last)
{
    for (auto i = std::size_t(first); i <= std::size_t(last); ++i) {
        auto which = Decoration(i);
        if (conditionsNodeFlag(flags, flagName(which))) {
            auto node = decorationMakingIfNeeded(which);
            if (node && !node->parent())
                addChild(node);
        } else if (auto& made = m_decorations[i]) {
            // Only detached: m_decorations still owns the node, so a later row that sets the flag
            // adds the same one again.
            made->removeFromParent();
        }
    }
}

std::shared_ptr<plat::Node> NBCurrentConditionsNode::decorationMakingIfNeeded(Decoration which)
{
    auto& slot = m_decorations[std::size_t(which)];
    if (!slot) {
        auto* inScene = scene();
        if (!inScene)
            return nullptr;
        // The scene's size counts only at this first making; a stored node is returned as it is.
        // Outside a scene the slot stays empty, so a later call can still fill it.
        slot = makeDecoration(which, inScene->size());
    }
    return slot;
}

std::shared_ptr<plat::Node> NBCurrentConditionsNode::makeDecoration(Decoration which, plat::Size size) const
{
    const double percent = m_percentage;
    // There is no default case, so compilers that check enum switches can report an enumerator
    // without a factory.
    switch (which) {
    case Decoration::Sun: return NBSunMoonNode::sunNodeWithSceneSize(size, percent);
    case Decoration::Glare: return NBSunMoonNode::glareNodeWithSceneSize(size, percent);
    case Decoration::Moon: return NBMoonNode::moonNodeWithSceneSize(size, m_currentPhase, percent);
    case Decoration::FadedMoon: return NBMoonNode::fadedMoonNodeWithSceneSize(size, m_currentPhase, percent);
    case Decoration::Stars: return NBSunMoonNode::starFieldNodeWithSceneSize(size, percent);
    case Decoration::ShootingStar: return NBSunMoonNode::shootingNodeWithSceneSize(size, percent);
    case Decoration::Nebula: return NBSunMoonNode::magicNodeWithSceneSize(size, percent);
    case Decoration::Overlay: return NBSunMoonNode::overlayWithSceneSize(size, percent);
    case Decoration::DarkOverlay: return NBSunMoonNode::darkOverlayWithSceneSize(size, percent);
    case Decoration::Wind: return NBMiscNode::windNodeWithSceneSize(size);
    case Decoration::Pinwheel: return NBMiscNode::pinwheelNodeWithSceneSize(size);
    case Decoration::Plane: {
        auto plane = NBPlaneNode::planeNodeWithSceneSize(size);
        plane->setMessage(plat::resources::localizedStringIfPresent("ConnectionError").value_or(""));
        return plane;
    }
    case Decoration::Ice: return NBPrecipitationNode::iceNodeWithSceneSize(size);
    case Decoration::Sleet: return NBPrecipitationNode::sleetNodeWithSceneSize(size);
    case Decoration::Flurries: return NBPrecipitationNode::flurriesNodeWithSceneSize(size);
    case Decoration::LightSnow: return NBPrecipitationNode::lightSnowNodeWithSceneSize(size);
    case Decoration::Snow: return NBPrecipitationNode::snowNodeWithSceneSize(size, true);
    // Snow, rain and showers use one factory with a day or night argument, but Thunder and
    // NightThunder use two different ones.
    case Decoration::Thunder: return NBPrecipitationNode::sceneFlashWithSceneSize(size);
    case Decoration::Rain: return NBPrecipitationNode::rainNodeWithSceneSize(size, true);
    case Decoration::Showers: return NBPrecipitationNode::showersNodeWithSceneSize(size, true);
    case Decoration::NightSnow: return NBPrecipitationNode::snowNodeWithSceneSize(size, false);
    case Decoration::NightThunder: return NBPrecipitationNode::thunderstormWithSceneSize(size);
    case Decoration::NightRain: return NBPrecipitationNode::rainNodeWithSceneSize(size, false);
    case Decoration::NightShowers: return NBPrecipitationNode::showersNodeWithSceneSize(size, false);
    }
    return nullptr;
}

void NBCurrentConditionsNode::setPercentage(double percentage)
{
    if (percentage == m_percentage)
        return;
    m_percentage = percentage;
    // Goes through the stored decorations rather than the children, so detached ones are current
    // when they return. Those not yet made cast to null and are skipped; makeDecoration gives them
    // m_percentage later.
    for (auto which : { Decoration::Sun, Decoration::Glare, Decoration::Nebula, Decoration::Stars, Decoration::ShootingStar,
             Decoration::Overlay, Decoration::DarkOverlay, Decoration::FadedMoon, Decoration::Moon })
        if (auto node = std::dynamic_pointer_cast<NBSunMoonNode>(decoration(which)))
            node->setPercentage(percentage);
}

void NBCurrentConditionsNode::setCurrentPhase(int phase)
{
    if (phase == m_currentPhase)
        return;
    m_currentPhase = phase;
    for (auto which : { Decoration::FadedMoon, Decoration::Moon })
        if (auto moon = std::dynamic_pointer_cast<NBMoonNode>(decoration(which)))
            moon->setAge(phase);
}

void NBCurrentConditionsNode::setBlur(int blur)
{
    if (blur == m_blur)
        return;
    m_blur = blur;
    // Works on the children, so attached cloud banks and decorations are both reached if they are
    // NBAnimationNode; other children are passed over.
    for (auto& child : children())
        if (auto* node = dynamic_cast<NBAnimationNode*>(child.get()))
            node->setBlur(blur);
}
