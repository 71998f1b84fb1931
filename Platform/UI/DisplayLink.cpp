#include "Platform/UI/DisplayLink.h"

#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Layer.h"

namespace plat {

std::shared_ptr<DisplayLink> DisplayLink::create(std::function<void(DisplayLink&)> callback)
{
    auto link = std::shared_ptr<DisplayLink>(new DisplayLink(std::move(callback)));
    link->schedule();
    return link;
}

DisplayLink::DisplayLink(std::function<void(DisplayLink&)> callback)
    : m_callback(std::move(callback))
{
}

DisplayLink::~DisplayLink()
{
    if (m_timer)
        m_timer->invalidate();
}

void DisplayLink::schedule()
{
    if (m_timer || m_paused || !m_valid)
        return;
    std::weak_ptr<DisplayLink> weak = weak_from_this();
    m_timer = Timer::createRepeating(duration, [weak] {
        auto self = weak.lock();
        if (!self || !self->m_valid || self->m_paused)
            return;
        self->m_timestamp = Layer::currentMediaTime();
        if (self->m_callback)
            self->m_callback(*self);
    });
}

void DisplayLink::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    if (paused) {
        if (m_timer)
            m_timer->invalidate();
        m_timer.reset();
    } else {
        schedule();
    }
}

void DisplayLink::invalidate()
{
    m_valid = false;
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    m_callback = nullptr;
}

}
