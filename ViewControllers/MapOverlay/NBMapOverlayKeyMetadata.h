#pragma once

#include <string>
#include <vector>

namespace plat {
class PropertyList;
}

/// One colour scale of a legend: the image drawn and the title written over it.
struct NBMapOverlayKeyDescription {
    /// From an entry dictionary ("imageName", "title"); the title is localized (a missing text
    /// reads as its key). Values of the wrong kind read as empty.
    static NBMapOverlayKeyDescription fromDictionary(const plat::PropertyList& dictionary);

    std::string imageName;
    std::string title;
    bool operator==(const NBMapOverlayKeyDescription&) const = default;
};

/// The legend of one overlay product: three titles over its colour scales.
struct NBMapOverlayKeyMetadata {
    /// From a legend dictionary ("leftLabelTitle", "middleLabelTitle", "rightLabelTitle",
    /// "middleLabelOffset", "keyDescriptions"); titles are localized. Entries that are no
    /// dictionary are skipped; values of the wrong kind read as empty.
    static NBMapOverlayKeyMetadata fromDictionary(const plat::PropertyList& dictionary);

    std::string leftLabelTitle;
    std::string middleLabelTitle;
    std::string rightLabelTitle;
    float middleLabelOffset { 0 };
    std::vector<NBMapOverlayKeyDescription> keyDescriptions;
    bool operator==(const NBMapOverlayKeyMetadata&) const = default;
};
