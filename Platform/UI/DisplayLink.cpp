#include "Platform/UI/DisplayLink.h"

#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Layer.h"

#include <algorithm>
#include <vector>

namespace plat {

namespace {

bool displaySuspended = false;

// Every link made, so a suspended display can stop their timers and start them again.
std::vector<std::weak_ptr<DisplayLink>>& allLinks()
{
    // Never destroyed: a link held by a static may go after it.
    static auto* links = new std::vector<std::weak_ptr<DisplayLink>>;
    return *links;
}

}

std::shared_ptr<DisplayLink> DisplayLink::create(std::function<void(DisplayLink&)> callback)
{
    auto link = std::shared_ptr<DisplayLink>(new DisplayLink(std::move(callback)));
    auto& links = allLinks();
    std::erase_if(links, [](auto& entry) { return entry.expired(); });
    links.push_back(link);
    link->schedule();
    return link;
}

bool DisplayLink::isDisplaySuspended() { return displaySuspended; }

void DisplayLink::setDisplaySuspended(bool suspended)
{
    if (displaySuspended == suspended)
        return;
    displaySuspended = suspended;
    auto& links = allLinks();
    std::erase_if(links, [](auto& entry) { return entry.expired(); });
    // A copy: a link's timer let go of may take the last hold on something that makes links.
    auto held = links;
    for (auto& entry : held) {
        auto link = entry.lock();
        if (!link)
            continue;
        if (suspended) {
            if (link->m_timer)
                link->m_timer->invalidate();
            link->m_timer.reset();
        } else {
            link->schedule();
        }
    }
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
    if (m_timer || m_paused || !m_valid || displaySuspended)
        return;
    std::weak_ptr<DisplayLink> weak = weak_from_this();
    auto fire = [weak] {
        auto self = weak.lock();
        if (!self || !self->m_valid || self->m_paused)
            return;
        self->m_timestamp = Layer::currentMediaTime();
        if (self->m_callback)
            self->m_callback(*self);
    };
    // The first callback at the next display frame, as a link started or resumed runs from the
    // frame at hand; then one every `frameInterval` frames.
    m_timer = Timer::createSingleShot(duration, [weak, fire] {
        auto self = weak.lock();
        if (!self || !self->m_valid || self->m_paused)
            return;
        self->m_timer = Timer::createRepeating(duration * self->m_frameInterval, fire);
        fire();
    });
}

void DisplayLink::setFrameInterval(int interval)
{
    interval = std::max(1, interval);
    if (interval == m_frameInterval)
        return;
    m_frameInterval = interval;
    if (!m_timer)
        return;
    m_timer->invalidate();
    m_timer.reset();
    schedule();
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
