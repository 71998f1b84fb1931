#pragma once

#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// A wind direction.
class NBDirection {
public:
    static constexpr const char* ClassName = "NBDirection";

    int degrees() const { return m_degrees; }
    void setDegrees(int value) { m_degrees = value; }
    /// The service's localized compass text.
    const std::optional<std::string>& localizedText() const { return m_localizedText; }
    void setLocalizedText(std::optional<std::string> value) { m_localizedText = std::move(value); }
    const std::optional<std::string>& english() const { return m_english; }
    void setEnglish(std::optional<std::string> value) { m_english = std::move(value); }

    /// The compass text when the user shows directions as text (97), else the degrees and "°".
    std::optional<std::string> nb_localizedStringForCurrentUnitPreference() const;

    bool operator==(const NBDirection&) const = default;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBDirection decode(const plat::KeyedUnarchiver& unarchiver);

private:
    int m_degrees { 0 };
    std::optional<std::string> m_localizedText;
    std::optional<std::string> m_english;
};
