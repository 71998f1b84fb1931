/*
 * Holds one day's weather alarms as a plain value that can be copied, compared, hashed and
 * archived. The date, its epoch number and the links are optional, while the alarms are a list
 * that is merely empty when there are none. Setters only store what they get and check nothing.
 */
#pragma once

#include "NBKit/Model/NBAlarm.h"
#include "NBKit/Model/NBRecordFields.h"
#include "Platform/Foundation/Date.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// The weather alarms of one day.
class NBDailyAlarm {
public:
    static constexpr const char* ClassName = "NBDailyAlarm";

    const std::optional<plat::Date>& date() const { return m_date; }
    void setDate(std::optional<plat::Date> value) { m_date = std::move(value); }
    const std::optional<double>& epochDate() const { return m_epochDate; }
    // Does not touch the date set by setDate; a caller that changes one has to change the other to
    // keep them in step.
    void setEpochDate(std::optional<double> value) { m_epochDate = std::move(value); }
    const std::optional<std::string>& mobileLink() const { return m_mobileLink; }
    void setMobileLink(std::optional<std::string> value) { m_mobileLink = std::move(value); }
    const std::optional<std::string>& link() const { return m_link; }
    void setLink(std::optional<std::string> value) { m_link = std::move(value); }
    const std::vector<NBAlarm>& alarms() const { return m_alarms; }
    void setAlarms(std::vector<NBAlarm> value) { m_alarms = std::move(value); }

    // Compares the members one by one, so two days with equal alarms but different links are
    // unequal.
    bool operator==(const NBDailyAlarm&) const = default;
    std::size_t hash() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBDailyAlarm decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<plat::Date> m_date;
    std::optional<double> m_epochDate;
    std::optional<std::string> m_mobileLink;
    std::optional<std::string> m_link;
    std::vector<NBAlarm> m_alarms;
};
