#pragma once

#include "Platform/Scene/SpriteNode.h"

#include <cstdint>
#include <memory>

/// A sun to catch or a lightning to dodge in the shooter game: a small sprite with a round body
/// that reports meeting a ship. Main thread only.
class NBFallingObject final : public plat::SpriteNode {
public:
    static constexpr std::uint32_t SunCategory = 16;
    static constexpr std::uint32_t LightningCategory = 8;
    static constexpr std::uint32_t ShipCategory = 4;
    static constexpr const char* SunImageName = "Sunshine";
    static constexpr const char* LightningImageName = "Lightning";
    static constexpr double ZPosition = 200000;
    static constexpr double BodyRadius = 8;

    /// 16 makes a sun ("Sunshine"), any other category a lightning ("Lightning"); the body's
    /// category and collision mask are `category`, and it reports ships.
    static std::shared_ptr<NBFallingObject> create(std::uint32_t category);
    static std::shared_ptr<NBFallingObject> sunshine() { return create(SunCategory); }
    /// A lightning when a random 32-bit number is divisible by 5 (about one in five), else a sun.
    static std::shared_ptr<NBFallingObject> randomFallingObject();
    const char* kindName() const override { return "NBFallingObject"; }

    bool isSun() const;

private:
    NBFallingObject() = default;
};
