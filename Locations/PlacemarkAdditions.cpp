/*
 * Returns the first non-empty text of a placemark, from the most specific to the least, and builds
 * the address line only when the separate fields give nothing.
 */
#include "Locations/PlacemarkAdditions.h"

#include "Platform/Location/Placemark.h"

namespace {

bool counts(const std::optional<std::string>& text) { return text && !text->empty(); }

}

std::optional<std::string> nb_preferredName(const plat::Placemark& placemark)
{
    if (counts(placemark.name))
        return placemark.name;
    if (counts(placemark.thoroughfare)) {
        // "12" with "Main Street" gives "12 Main Street"; a number without a street is passed over
        // here.
        if (counts(placemark.subThoroughfare))
            return *placemark.subThoroughfare + " " + *placemark.thoroughfare;
        return placemark.thoroughfare;
    }
    if (counts(placemark.subLocality))
        return placemark.subLocality;
    if (counts(placemark.locality))
        return placemark.locality;
    auto line = plat::formattedAddressLine(placemark.addressDictionary());
    if (line.empty())
        return std::nullopt;
    return line;
}
