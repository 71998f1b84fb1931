/*
 * Maps nib names to builder functions in one process-wide table and runs the builder anew for each
 * load. A load hands the builder a fresh Nib to fill, then wakes the listed objects and returns
 * the Nib by value.
 */
#include "Platform/UI/NibRegistry.h"

#include <algorithm>
#include <map>

namespace plat {

namespace {

std::map<std::string, NibRegistry::Builder, std::less<>>& nibBuilders()
{
    // Built on first use, so registration during static initialisation finds it ready.
    static std::map<std::string, NibRegistry::Builder, std::less<>> nibs;
    return nibs;
}

}

void NibRegistry::registerNib(std::string name, Builder builder) { nibBuilders()[std::move(name)] = std::move(builder); }

bool NibRegistry::hasNib(std::string_view name) { return nibBuilders().find(name) != nibBuilders().end(); }

std::optional<Nib> NibRegistry::load(std::string_view name, InterfaceObject owner, Error* error)
{
    auto found = nibBuilders().find(name);
    // A name registered with an empty function fails like an unknown one, since calling it would
    // throw.
    if (found == nibBuilders().end() || !found->second) {
        if (error)
            *error = Error::make(ErrorDomain, UnknownNib, "There is no nib named \"" + std::string(name) + "\"");
        return std::nullopt;
    }
    // A copy: a builder may load other nibs, or register one.
    auto builder = found->second;
    Nib nib;
    nib.m_owner = std::move(owner);
    builder(nib);

    // Starting with the owner's identity keeps the owner asleep even if the builder listed it.
    std::vector<const void*> awoken { nib.m_owner.identity() };
    auto wake = [&](const InterfaceObject& object) {
        if (!object.awakable() || std::find(awoken.begin(), awoken.end(), object.identity()) != awoken.end())
            return;
        awoken.push_back(object.identity());
        object.awakable()->awakeFromNib();
    };
    for (auto& object : std::vector(nib.m_topLevelObjects))
        wake(object);
    for (auto& object : std::vector(nib.m_innerObjects))
        wake(object);
    return nib;
}

}
