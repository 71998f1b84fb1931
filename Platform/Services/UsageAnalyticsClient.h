#pragma once

#include "Platform/Services/CallRecorder.h"

#include <memory>
#include <string_view>
#include <vector>

namespace plat {

/// The usage-analytics client: a session started at launch with the app's key.
///
/// A stand-in: each call is recorded (`recordedCalls`) and logged as one line, and nothing is
/// sent. Keys are recorded and logged by their length only. Safe from any thread.
class UsageAnalyticsClient final : public SharedStandIn<UsageAnalyticsClient> {
public:
    void startSession(std::string_view apiKey);

    std::vector<RecordedCall> recordedCalls() const { return m_recorder.calls(); }

private:
    friend class SharedStandIn<UsageAnalyticsClient>;
    UsageAnalyticsClient() = default;
    CallRecorder m_recorder { "usage-analytics client" };
};

}
