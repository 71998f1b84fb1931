#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "Platform/Graphics/Color.h"

/// Reads a colour object of the minute forecast: "Hex" ("#FF8000", "0x0f0", "f80"), else the
/// "Red", "Green" and "Blue" numbers (0 to 255). Unlike the record parsers it returns none when no
/// colour can be read.
class NBColorParser : public NBJsonParser<plat::Color> {
public:
    std::optional<plat::Color> parseFromDictionary(const nlohmann::json* dictionary) override;

    /// The colour of a hexadecimal text, or none.
    static std::optional<plat::Color> colorFromHex(std::string_view hex);
};
