#pragma once

#include "Platform/Services/CallRecorder.h"

#include <memory>
#include <string>
#include <vector>

namespace plat {

/// The second audience-measurement client: it is given the app's context (its name) at launch.
///
/// A stand-in: each call is recorded (`recordedCalls`) and logged as one line, and nothing is
/// sent. Keys are recorded and logged by their length only. Safe from any thread.
class AudienceContextClient final : public SharedStandIn<AudienceContextClient> {
public:
    void setApplicationContext(std::string applicationName);

    std::vector<RecordedCall> recordedCalls() const { return m_recorder.calls(); }

private:
    friend class SharedStandIn<AudienceContextClient>;
    AudienceContextClient() = default;
    CallRecorder m_recorder { "audience-context client" };
};

}
