#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// One call made to an outside client's stand-in: its name and its arguments as text, secrets
/// masked.
struct RecordedCall {
    std::string name;
    std::map<std::string, std::string> arguments;

    bool operator==(const RecordedCall&) const = default;
};

/// The memory of an outside client that is not really there: each call is kept (for tests and
/// scripts to ask) and written as one line to the process log at the info level (shown with
/// `--verbose`), and nothing goes over the network.
/// Callers mask secrets before recording (`maskedKey`). Safe from any thread.
class CallRecorder {
public:
    explicit CallRecorder(std::string clientName)
        : m_clientName(std::move(clientName))
    {
    }

    void record(RecordedCall call);
    std::vector<RecordedCall> calls() const;

    /// How a key is recorded and logged: by its length only.
    static std::string maskedKey(std::string_view key);

private:
    std::string m_clientName;
    mutable std::mutex m_mutex;
    std::vector<RecordedCall> m_calls;
};

/// The one process-wide instance of a stand-in client (`Client::shared()`), made on first use;
/// `resetShared()` forgets it and what it recorded (tests). `Client` befriends this class so its
/// constructor can stay private.
template<class Client>
class SharedStandIn {
public:
    static std::shared_ptr<Client> shared()
    {
        std::lock_guard lock(s_mutex);
        if (!s_instance)
            s_instance = std::shared_ptr<Client>(new Client());
        return s_instance;
    }
    static void resetShared()
    {
        std::lock_guard lock(s_mutex);
        s_instance.reset();
    }

private:
    static inline std::mutex s_mutex;
    static inline std::shared_ptr<Client> s_instance;
};

}
