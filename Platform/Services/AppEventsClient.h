#pragma once

#include "Platform/Services/CallRecorder.h"

#include <memory>
#include <vector>

namespace plat {

/// The social network's app-events client: the app tells it once per launch that it was
/// activated.
///
/// A stand-in: each call is recorded (`recordedCalls`) and logged as one line, and nothing is
/// sent. Keys are recorded and logged by their length only. Safe from any thread.
class AppEventsClient final : public SharedStandIn<AppEventsClient> {
public:
    /// The app became active ("activated").
    void activateApp();

    std::vector<RecordedCall> recordedCalls() const { return m_recorder.calls(); }

private:
    friend class SharedStandIn<AppEventsClient>;
    AppEventsClient() = default;
    CallRecorder m_recorder { "app-events client" };
};

}
