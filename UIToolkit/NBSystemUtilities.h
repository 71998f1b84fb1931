#pragma once

#include <optional>
#include <string>

/// What the device model ("iPhone7,2", "iPad4,1", "iPod5,1") says about the hardware. The
/// composition root picks lighter screens for older devices by it.
class NBSystemUtilities {
public:
    /// The model identifier.
    static std::string systemName();
    /// The family name, the identifier's letters before its generation number ("iPhone" for
    /// iPhone7,2 and for iPhone10,3); none without a comma or with the comma first.
    static std::optional<std::string> prettySystemName();
    static bool iPhone();
    static bool iPad();
    static bool iPod();
    /// True when the hardware generation, the whole number between the family name and the comma,
    /// is below `generation`. A model without a comma has no generation to compare: false.
    static bool isOlderThanVersion(int generation);
    /// The generation of the model (10 for iPhone10,3); none when there is no comma.
    static std::optional<int> hardwareGeneration();
};
