#pragma once

#include <optional>
#include <string>

namespace plat {
struct Placemark;
}

/// The one-line street-level name under which a placemark is shown: its name, else the street
/// (after the house number when there is one), else the sub-locality, else the locality, else the
/// one-line address without the country. Empty texts count as absent; none when nothing is known.
std::optional<std::string> preferredName(const plat::Placemark& placemark);
