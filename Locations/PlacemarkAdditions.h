#pragma once

#include "Platform/Location/Forward.h"

#include <optional>
#include <string>

/// The one-line street-level name under which a placemark is shown: its name, else the street
/// (after the house number when there is one), else the sub-locality, else the locality, else the
/// one-line address without the country. Empty texts count as absent; none when nothing is known.
std::optional<std::string> nb_preferredName(const plat::Placemark& placemark);
