/*
 * Tracks a finger's current and previous positions in window coordinates and converts them only
 * when asked. Without a view, or once the window is gone, the stored window position is returned.
 */
#include "Platform/UI/Touch.h"

#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

namespace plat {

Touch::Touch(std::shared_ptr<Window> window, Point location, TimeInterval timestamp, int tapCount)
    : m_window(window)
    , m_location(location)
    , m_previous(location)
    , m_timestamp(timestamp)
    , m_tapCount(tapCount)
{
}

Point Touch::locationInView(const View* view) const
{
    auto window = m_window.lock();
    if (!view || !window)
        return m_location;
    return view->convertPointFrom(m_location, window.get());
}

Point Touch::previousLocationInView(const View* view) const
{
    auto window = m_window.lock();
    if (!view || !window)
        return m_previous;
    return view->convertPointFrom(m_previous, window.get());
}

void Touch::update(Phase phase, Point location, TimeInterval timestamp)
{
    // The old location must be saved before it is overwritten, or every move would appear to have
    // no distance.
    m_previous = m_location;
    m_location = location;
    m_timestamp = timestamp;
    m_phase = phase;
}

}
