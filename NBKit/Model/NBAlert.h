/*
 * Gathers one alert's identity, descriptions, links and priority together with the list of areas
 * it affects. The alert owns its areas by value, so copying an alert copies them as well. The
 * parser fills it through the setters, and decode restores it from an archive by writing the
 * members directly. Getters for texts and areas return references into the alert, which must
 * outlive them.
 */
#pragma once

#include "NBKit/Model/NBAffectedArea.h"
#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// One severe-weather alert at a location.
class NBAlert {
public:
    static constexpr const char* ClassName = "NBAlert";

    const std::optional<std::string>& countryCode() const { return m_countryCode; }
    void setCountryCode(std::optional<std::string> value) { m_countryCode = std::move(value); }
    const std::optional<double>& alertId() const { return m_alertId; }
    // A double represents whole numbers exactly only up to 2^53, so larger identifiers would be
    // rounded.
    void setAlertId(std::optional<double> value) { m_alertId = std::move(value); }
    const std::optional<std::string>& localizedDescription() const { return m_localizedDescription; }
    void setLocalizedDescription(std::optional<std::string> value) { m_localizedDescription = std::move(value); }
    const std::optional<std::string>& englishDescription() const { return m_englishDescription; }
    void setEnglishDescription(std::optional<std::string> value) { m_englishDescription = std::move(value); }
    int priority() const { return m_priority; }
    void setPriority(int value) { m_priority = value; }
    const std::optional<std::string>& type() const { return m_type; }
    void setType(std::optional<std::string> value) { m_type = std::move(value); }
    const std::optional<std::string>& source() const { return m_source; }
    void setSource(std::optional<std::string> value) { m_source = std::move(value); }
    const std::optional<std::string>& mobileLink() const { return m_mobileLink; }
    void setMobileLink(std::optional<std::string> value) { m_mobileLink = std::move(value); }
    const std::optional<std::string>& link() const { return m_link; }
    void setLink(std::optional<std::string> value) { m_link = std::move(value); }
    const std::vector<NBAffectedArea>& affectedAreas() const { return m_affectedAreas; }
    // Replaces the whole list; a caller that no longer needs its vector can move it in and avoid
    // copying the areas.
    void setAffectedAreas(std::vector<NBAffectedArea> value) { m_affectedAreas = std::move(value); }

    /// `localizedDescription` when present and not empty, else `englishDescription`.
    const std::optional<std::string>& preferredDescription() const;

    // The areas are compared element by element, so the same areas in another order make the
    // alerts unequal.
    bool operator==(const NBAlert&) const = default;
    std::size_t hash() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBAlert decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<std::string> m_countryCode;
    std::optional<double> m_alertId;
    std::optional<std::string> m_localizedDescription;
    std::optional<std::string> m_englishDescription;
    // Unlike the optional fields this has no absent state: 0 also stands for a priority that was
    // never set.
    int m_priority { 0 };
    std::optional<std::string> m_type;
    std::optional<std::string> m_source;
    std::optional<std::string> m_mobileLink;
    std::optional<std::string> m_link;
    // An empty list is the only way to express "no areas"; it does not tell a missing list from an
    // empty one.
    std::vector<NBAffectedArea> m_affectedAreas;
};
