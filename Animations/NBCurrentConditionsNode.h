#pragma once

#include "Animations/NBTimeOfDayNode.h"
#include "NBKit/Model/NBLocation.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Scene/Node.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

class NBCloudBank;
class NBCurrentConditions;
class NBTimeOfDayData;

/// The weather layer of one location: two cloud banks and the sky, wind, plane and precipitation
/// decorations the weather-icon table ("iconArray.plist") switches on for the present icon, by day
/// or by night. Decorations are made the first time a row asks for them and kept, so paging back
/// to a weather, or a day turning into night, reuses what was made. A build that changes neither
/// icon nor day flag does nothing, so the stored-then-fresh double delivery costs nothing.
///
/// Main thread only.
class NBCurrentConditionsNode : public plat::Node, public NBAnimationNode {
public:
    /// The decorations in the order their flags are applied; each is made by one factory.
    enum class Decoration {
        Sun, Glare, Moon, FadedMoon, Stars, ShootingStar, Nebula, Overlay, DarkOverlay,
        Wind, Pinwheel, Plane,
        Ice, Sleet, Flurries, LightSnow, Snow, Thunder, Rain, Showers, NightSnow, NightThunder, NightRain, NightShowers,
    };
    static constexpr std::size_t DecorationCount = 24;
    /// The flag that switches `decoration`, as the table spells it.
    static std::string_view flagName(Decoration);

    using IconTable = plat::PropertyList::Array;

    static std::shared_ptr<NBCurrentConditionsNode> create(std::optional<NBLocation> location);

    /// Begins reading the shipped table on the dispatch pool, unless it is read or being read: a
    /// scene needs it soon, and reading it is a few milliseconds of the launch.
    static void startLoadingIconArray();
    /// Reads the shipped table once per process (or takes the reading begun), waiting for it if
    /// need be; later calls do nothing. Main thread.
    static void loadIconArray();
    /// The process-wide table (empty when missing or malformed).
    static const IconTable& iconArray();
    /// Reads a table file: none, with one logged error, when it is missing or its root is not an
    /// array.
    static std::optional<IconTable> readIconArray(const std::filesystem::path& file);
    /// Replaces the process-wide table (tests, and the preview tool's fixed table).
    static void setIconArray(IconTable table);
    /// Forgets the process-wide table, so that the next use reads it again (tests).
    static void unloadIconArray();

    const char* kindName() const override { return "NBCurrentConditionsNode"; }

    /// Builds or updates the weather for the conditions and model (none: icon 0, night). Does
    /// nothing while the node is not in a scene. Never changes `conditions`.
    void createAnimationForCurrentConditions(const NBCurrentConditions* conditions, const NBTimeOfDayData* data);

    /// Switch the decorations of one group; an absent flag (or group) reads off.
    void loadSkyConditions(const plat::PropertyList* flags);
    void loadMiscConditions(const plat::PropertyList* flags);
    void loadPrecipConditions(const plat::PropertyList* flags);

    /// The decoration if it has been made.
    std::shared_ptr<plat::Node> decoration(Decoration which) const { return m_decorations[std::size_t(which)]; }
    /// The decoration, made at the scene's size on first use (none outside a scene).
    std::shared_ptr<plat::Node> decorationMakingIfNeeded(Decoration which);

    const std::optional<NBLocation>& location() const { return m_location; }
    int weatherIcon() const { return m_weatherIcon; }
    bool isDay() const { return m_day; }
    double percentage() const { return m_percentage; }
    void setPercentage(double percentage);
    int currentPhase() const { return m_currentPhase; }
    void setCurrentPhase(int phase);
    int blur() const override { return m_blur; }
    void setBlur(int blur) override;
    const std::shared_ptr<NBCloudBank>& frontBank() const { return m_frontBank; }
    const std::shared_ptr<NBCloudBank>& backBank() const { return m_backBank; }

private:
    explicit NBCurrentConditionsNode(std::optional<NBLocation> location) : m_location(std::move(location)) { }
    std::shared_ptr<plat::Node> makeDecoration(Decoration which, plat::Size size) const;
    void loadGroup(const plat::PropertyList* flags, Decoration first, Decoration last);

    std::optional<NBLocation> m_location;
    int m_weatherIcon { 0 };
    bool m_day { false };
    double m_percentage { 0 };
    int m_currentPhase { 0 };
    int m_blur { 0 };
    std::shared_ptr<NBCloudBank> m_frontBank;
    std::shared_ptr<NBCloudBank> m_backBank;
    std::array<std::shared_ptr<plat::Node>, DecorationCount> m_decorations;
};
