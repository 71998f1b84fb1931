#pragma once

#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// One data source of a location.
class NBSource {
public:
    static constexpr const char* ClassName = "NBSource";

    /// Kind of data the source supplies.
    const std::optional<std::string>& dataType() const { return m_dataType; }
    void setDataType(std::optional<std::string> value) { m_dataType = std::move(value); }
    /// Name of the provider.
    const std::optional<std::string>& sourceName() const { return m_sourceName; }
    void setSourceName(std::optional<std::string> value) { m_sourceName = std::move(value); }

    bool operator==(const NBSource&) const = default;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBSource decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<std::string> m_dataType;
    std::optional<std::string> m_sourceName;
};
