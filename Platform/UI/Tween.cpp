/*
 * Runs number animations driven by a display link. start() puts the tween in a list that keeps it
 * alive, each tick of the link calls step(), and both completion and remove() go through end(),
 * which stops the link and drops the tween from the list.
 */
#include "Platform/UI/Tween.h"

#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/TimingFunction.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace plat {

namespace {

// The running tweens; each is held here until it ends.
std::vector<std::shared_ptr<Tween>>& runningTweens()
{
    // Never destroyed: a view that stops its tween when it goes may go while the static objects
    // are torn down at exit.
    static auto* tweens = new std::vector<std::shared_ptr<Tween>>;
    return *tweens;
}

}

std::shared_ptr<Tween> Tween::start(Options options)
{
    auto tween = std::shared_ptr<Tween>(new Tween(std::move(options)));
    runningTweens().push_back(tween);
    // The tween owns the link, so a strong reference in the link's callback would form a cycle.
    std::weak_ptr<Tween> weakTween = tween;
    tween->m_link = DisplayLink::create([weakTween](DisplayLink& link) {
        if (auto strong = weakTween.lock())
            strong->step(link.timestamp());
        else
            link.invalidate();
    });
    return tween;
}

Tween::Tween(Options options)
    : m_options(std::move(options))
{
}

Tween::~Tween()
{
    if (m_link)
        m_link->invalidate();
}

double Tween::ease(TweenEasing easing, double fraction)
{
    const double t = std::clamp(fraction, 0.0, 1.0);
    switch (easing) {
    case TweenEasing::Linear:
        return t;
    case TweenEasing::QuadraticEaseInOut:
        // Two parabolas that meet at the middle: 0.25 gives 0.125 and 0.75 gives 0.875.
        return t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
    case TweenEasing::Default:
        break;
    }
    return TimingFunction::defaultTiming().evaluate(t);
}

void Tween::step(TimeInterval timestamp)
{
    if (!m_running)
        return;
    // Time counts from the first tick rather than from start(), so the first value is from, unless
    // the duration is 0 or less, which ends the tween on that tick.
    if (!m_startTime)
        m_startTime = timestamp;
    const double fraction = m_options.duration > 0 ? (timestamp - *m_startTime) / m_options.duration : 1;
    const bool last = fraction >= 1;
    // The last step passes to itself, free of rounding.
    const double value = last ? m_options.to : m_options.from + (m_options.to - m_options.from) * ease(m_options.easing, fraction);
    auto protector = shared_from_this();
    if (m_options.onStep)
        m_options.onStep(value);
    if (last)
        end(true);
}

void Tween::remove()
{
    if (m_running)
        end(false);
}

void Tween::end(bool finished)
{
    auto protector = shared_from_this();
    m_running = false;
    if (m_link)
        m_link->invalidate();
    auto& tweens = runningTweens();
    std::erase(tweens, protector);
    // onEnd is taken out before it is called, so it runs at most once.
    if (auto onEnd = std::exchange(m_options.onEnd, nullptr))
        onEnd(finished);
    m_options.onStep = nullptr;
}

void Tween::removeAll()
{
    // Iterates over a copy, because remove() erases from the list itself.
    auto tweens = runningTweens();
    for (const auto& tween : tweens)
        tween->remove();
}

}
