/*
 * Splits the device's model string at its first comma into a family name and a generation number.
 * The generation is what lies between the family's end and the comma, so both rest on one scan.
 * Nothing is cached: each query asks the current device again.
 */
#include "UIToolkit/NBSystemUtilities.h"

#include "Platform/Foundation/TextUtilities.h"
#include "Platform/UI/Device.h"

#include <cctype>

std::string NBSystemUtilities::systemName()
{
    return plat::Device::current().model();
}

std::optional<std::string> NBSystemUtilities::prettySystemName()
{
    const std::string model = systemName();
    auto comma = model.find(',');
    if (comma == std::string::npos || comma == 0)
        return std::nullopt;
    // The family is everything before the generation's digits, however many there are.
    std::size_t end = comma;
    // For "iPhone10,3" the comma is at 8 and the walk back stops at 6, leaving "iPhone". The cast
    // matters because isdigit is undefined for negative char values.
    while (end > 0 && std::isdigit(static_cast<unsigned char>(model[end - 1])))
        --end;
    return model.substr(0, end);
}

bool NBSystemUtilities::iPhone() { return systemName().find("iPhone") != std::string::npos; }
bool NBSystemUtilities::iPad() { return systemName().find("iPad") != std::string::npos; }
bool NBSystemUtilities::iPod() { return systemName().find("iPod") != std::string::npos; }

std::optional<int> NBSystemUtilities::hardwareGeneration()
{
    auto family = prettySystemName();
    if (!family)
        return std::nullopt;
    const std::string model = systemName();
    std::string rest = model.substr(family->size());
    // "iPhone7,2" leaves "7,2" here, cut at the comma to "7".
    return static_cast<int>(plat::integerValueOfString(rest.substr(0, rest.find(','))));
}

bool NBSystemUtilities::isOlderThanVersion(int generation)
{
    auto current = hardwareGeneration();
    return current && *current < generation;
}
