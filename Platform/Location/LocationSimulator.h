#pragma once

#include "Platform/Location/Location.h"
#include "Platform/Location/LocationManager.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct Error;

/// The configured source of every location manager's fixes, authorization status and "location
/// services enabled" switch: there is no GPS here, so positions are simulated and labelled so.
///
/// Sources, set up by the executables from their command line and by tests:
/// - a fixed position (`--location LAT,LON`): every start of updates reports it, stamped "now";
/// - a script of timed events (`--location-script FILE`), see `setScript`;
/// - positions injected one at a time (the app script's `location LAT LON`, `setPosition`).
/// A new position reaches every updating manager (subject to its distance filter); a failure
/// reaches every updating manager too.
///
/// Main thread only. `reset()` returns to the start state: no position, status "not determined",
/// the user answering "when in use" to a request, services on.
class LocationSimulator {
public:
    static LocationSimulator& shared();

    void reset();

    /// A fixed position: reported, stamped with the current time, whenever updates start.
    void setFixedPosition(LocationCoordinate2D coordinate, LocationAccuracy horizontalAccuracy = 5);
    /// A new fix now (or `age` seconds in the past), reported to every updating manager.
    void setPosition(LocationCoordinate2D coordinate, LocationAccuracy horizontalAccuracy = 5, double age = 0);
    /// A location failure now (for example `locationError::LocationUnknown`), reported to every
    /// updating manager.
    void failWithError(const Error& error);

    /// Installs a script of timed events, replacing a running one. One event a line, times in
    /// seconds on the run-loop clock from the moment the script is installed; '#' starts a comment:
    ///
    ///     0    fix 47.3769 8.5417            # a fix, default accuracy 5 m
    ///     30   fix 47.40 8.60 accuracy 65 age 120   # a fix stamped 120 s before it arrives
    ///     45   error 0                       # a failure with that code
    ///     50   authorization 2               # the status changes (0-4)
    ///     60   services off                  # location services switched off (or on)
    ///
    /// Returns false, leaving the previous state, and sets `errorMessage` (with the line number)
    /// when the text is not well formed. Times are at most `ScriptFile::MaximumSeconds`.
    bool setScript(std::string_view text, std::string* errorMessage = nullptr);
    /// Reads the file within `ScriptFile`'s bounds (a folder, an unreadable file or one past the
    /// bounds fails, with the message), then installs it as `setScript` does.
    bool loadScript(const std::filesystem::path& file, std::string* errorMessage = nullptr);

    /// Parses "LAT,LON" (the `--location` argument); none when malformed or out of range.
    static std::optional<LocationCoordinate2D> parseCoordinate(std::string_view text);

    /// The fix a manager starting now would report; none without a position.
    std::optional<Location> currentFix() const;

    AuthorizationStatus authorizationStatus() const { return m_status; }
    /// Changes the status (the user changed it in the phone's settings); every manager hears it.
    void setAuthorizationStatus(AuthorizationStatus status);
    /// What the simulated user answers to `requestWhenInUseAuthorization`.
    void setAuthorizationAnswer(AuthorizationStatus answer) { m_answer = answer; }
    AuthorizationStatus authorizationAnswer() const { return m_answer; }

    bool servicesEnabled() const { return m_servicesEnabled; }
    void setServicesEnabled(bool enabled);

    /// Whether some manager is receiving location updates now.
    bool hasUpdatingManager() const;

    /// A one-line label for logs and debug screens, always starting "simulated".
    std::string description() const;

private:
    friend class LocationManager;
    LocationSimulator() = default;

    void registerManager(const std::shared_ptr<LocationManager>& manager);
    void answerAuthorizationRequest();
    void cancelScript();
    template<typename F>
    void forEachManager(F&& f);

    struct Position {
        LocationCoordinate2D coordinate;
        LocationAccuracy accuracy { 5 };
        std::optional<Date> timestamp; // none: "now" whenever asked (a fixed position)
    };

    std::optional<Position> m_position;
    AuthorizationStatus m_status { AuthorizationStatus::NotDetermined };
    AuthorizationStatus m_answer { AuthorizationStatus::AuthorizedWhenInUse };
    bool m_servicesEnabled { true };
    bool m_requestPending { false };
    std::string m_sourceLabel { "no position" };
    std::vector<std::weak_ptr<LocationManager>> m_managers;
    std::vector<std::uint64_t> m_scriptTimers;
};

}
