#pragma once

#include "Platform/Foundation/Date.h"

#include <memory>
#include <optional>
#include <string>

namespace plat {

/// A time zone: an IANA zone ("America/New_York"), GMT, or a fixed offset from GMT in whole
/// seconds. A value; copies share the immutable zone data, so it is cheap to pass around and safe
/// to read from any thread.
///
/// Fixed offsets keep every second they are given (India's +19800 s, Nepal's +20700 s, the
/// Canadian -12600 s): nothing rounds to whole hours. Their identifier reads "GMT+0530"; an offset
/// of 0 is "GMT".
class TimeZone {
public:
    static TimeZone gmt();
    /// An IANA zone or "GMT"/"UTC"; none when the name is unknown.
    static std::optional<TimeZone> named(const std::string& identifier);
    static TimeZone fixedOffset(int secondsFromGMT);

    /// The device zone: the one set with setDevice(), else the TZ environment variable, else the
    /// system's /etc/localtime, else GMT. Safe from any thread.
    static TimeZone device();
    static void setDevice(TimeZone);
    /// Forgets a zone set with setDevice(), so device() reads the environment again.
    static void resetDevice();

    const std::string& identifier() const;
    int secondsFromGMT(Date at) const;
    /// The short name at that instant: "EST"/"EDT" for zones that have one in English, otherwise
    /// "GMT+5:30" style (fixed offsets always read this way; GMT itself reads "GMT").
    std::string abbreviation(Date at) const;
    bool isDaylightSavingTime(Date at) const;
    /// Some(offset) when this zone is a fixed offset from GMT (GMT itself included).
    std::optional<int> fixedSecondsFromGMT() const;

    bool operator==(const TimeZone& other) const;

    // For the Foundation sources that hand the zone to ICU.
    struct Impl;
    const Impl& impl() const { return *m_impl; }

private:
    explicit TimeZone(std::shared_ptr<const Impl>);
    std::shared_ptr<const Impl> m_impl;
};

}
