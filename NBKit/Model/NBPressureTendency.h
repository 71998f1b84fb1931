/*
 * Pairs the display text of a pressure tendency with its code as a small value that can be
 * compared, hashed, logged and archived. Both parts are optional and independent, so either may be
 * missing.
 */
#pragma once

#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// Whether the air pressure rises or falls.
class NBPressureTendency {
public:
    static constexpr const char* ClassName = "NBPressureTendency";

    const std::optional<std::string>& localizedText() const { return m_localizedText; }
    void setLocalizedText(std::optional<std::string> value) { m_localizedText = std::move(value); }
    /// The service's tendency code.
    const std::optional<std::string>& pressureTendencyCode() const { return m_pressureTendencyCode; }
    void setPressureTendencyCode(std::optional<std::string> value) { m_pressureTendencyCode = std::move(value); }

    // Both members must match, so the same code with a text in another language makes an unequal
    // record.
    bool operator==(const NBPressureTendency&) const = default;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBPressureTendency decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<std::string> m_localizedText;
    std::optional<std::string> m_pressureTendencyCode;
};
