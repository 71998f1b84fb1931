#pragma once

#include <string>

namespace plat {
class PropertyList;
}

/// A value read from the previous app generation's archives, as text for the log: arrays as
/// "(a, b)", dictionaries as "{key = value; }", strings quoted when they hold more than letters
/// and digits, nil (or a missing value, nullptr) as "(null)".
std::string nb_legacyDescription(const plat::PropertyList* value);
