#include "Platform/UI/WindowVisibility.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/DisplayLink.h"

#include <SDL_video.h>

namespace plat {

std::optional<WindowVisibility::Change> WindowVisibility::fromSDLWindowEvent(std::uint8_t event)
{
    switch (event) {
    case SDL_WINDOWEVENT_SHOWN: return Change::Shown;
    case SDL_WINDOWEVENT_HIDDEN: return Change::Hidden;
    case SDL_WINDOWEVENT_MINIMIZED: return Change::Minimized;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: return Change::Restored;
    case SDL_WINDOWEVENT_EXPOSED: return Change::Exposed;
    default: return std::nullopt;
    }
}

std::optional<WindowVisibility::Change> WindowVisibility::fromXVisibility(int state)
{
    switch (state) {
    case 0:
    case 1: return Change::Uncovered;
    case 2: return Change::Covered;
    default: return std::nullopt;
    }
}

WindowVisibility::~WindowVisibility()
{
    if (m_suspendedDisplay)
        DisplayLink::setDisplaySuspended(false);
}

bool WindowVisibility::apply(Change change)
{
    const bool showedFrames = showsFrames();
    switch (change) {
    case Change::Shown: m_hidden = false; break;
    case Change::Hidden: m_hidden = true; break;
    case Change::Minimized: m_minimized = true; break;
    case Change::Restored: m_minimized = false; break;
    // A window the server asks to draw shows some part of itself: whatever said it was covered
    // is past. (Mapped windows only are exposed, so it says nothing of the other two.)
    case Change::Exposed:
    case Change::Uncovered: m_covered = false; break;
    case Change::Covered: m_covered = true; break;
    }

    // The life cycle first, so what the app does on its way to the background (pausing the scene,
    // stopping its timers) is done before the display links stop, and a scene resumed on its way
    // back finds them running.
    auto& application = Application::shared();
    if (isAway() && !m_sentToBackground && application.state() != Application::State::Background
        && application.state() != Application::State::NotRunning) {
        m_sentToBackground = true;
        application.enterBackground();
    }
    if (!isAway() && m_sentToBackground) {
        m_sentToBackground = false;
        application.enterForeground();
    }

    if (showsFrames() == m_suspendedDisplay) {
        m_suspendedDisplay = !showsFrames();
        DisplayLink::setDisplaySuspended(m_suspendedDisplay);
    }
    return showsFrames() && !showedFrames;
}

}
