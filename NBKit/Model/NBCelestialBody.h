#pragma once

#include "Platform/Foundation/Date.h"

#include <optional>

/// Rise and set of the sun or the moon, so the screens handle either body alike.
class NBCelestialBody {
public:
    virtual ~NBCelestialBody() = default;

    virtual const std::optional<plat::Date>& rise() const = 0;
    virtual void setRise(std::optional<plat::Date>) = 0;
    virtual const std::optional<double>& epochRise() const = 0;
    virtual void setEpochRise(std::optional<double>) = 0;
    virtual const std::optional<plat::Date>& set() const = 0;
    virtual void setSet(std::optional<plat::Date>) = 0;
    virtual const std::optional<double>& epochSet() const = 0;
    virtual void setEpochSet(std::optional<double>) = 0;

protected:
    NBCelestialBody() = default;
    NBCelestialBody(const NBCelestialBody&) = default;
    NBCelestialBody& operator=(const NBCelestialBody&) = default;
};
