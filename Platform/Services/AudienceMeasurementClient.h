#pragma once

#include "Platform/Services/CallRecorder.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// The first audience-measurement client: set up at launch with the app's key, an optional user
/// id and labels that go with every measurement.
///
/// A stand-in: each call is recorded (`recordedCalls`) and logged as one line, and nothing is
/// sent. Keys are recorded and logged by their length only. Safe from any thread.
class AudienceMeasurementClient final : public SharedStandIn<AudienceMeasurementClient> {
public:
    void setup(std::string_view appKey, const std::optional<std::string>& userId = std::nullopt,
        const std::map<std::string, std::string>& labels = {});

    std::vector<RecordedCall> recordedCalls() const { return m_recorder.calls(); }

private:
    friend class SharedStandIn<AudienceMeasurementClient>;
    AudienceMeasurementClient() = default;
    CallRecorder m_recorder { "audience-measurement client" };
};

}
