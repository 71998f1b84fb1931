#include "Platform/Services/CallRecorder.h"

#include "Platform/Foundation/Log.h"

namespace plat {

void CallRecorder::record(RecordedCall call)
{
    std::string line = m_clientName + " (stand-in, nothing sent): " + call.name + "(";
    bool first = true;
    for (auto& [name, value] : call.arguments) {
        line += (first ? "" : ", ") + name + ": " + value;
        first = false;
    }
    line += ")";
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    // Nothing is wrong and nothing needs the user: the line is for whoever asks to see what the
    // program does (`--verbose`).
    log::info(line);
}

std::vector<RecordedCall> CallRecorder::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::string CallRecorder::maskedKey(std::string_view key)
{
    if (key.empty())
        return "none";
    return "set, " + std::to_string(key.size()) + " characters";
}

}
