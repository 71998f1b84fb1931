#pragma once

#include <cstdint>
#include <optional>

namespace plat {

/// What the desktop does with the app's window, told to the app as the phone's life cycle: a
/// window iconified, or taken off the screen (unmapped: a window manager does that to the windows
/// of another workspace too), sends the app to the background, as the phone's home button does,
/// and its return brings it back to the foreground. A window covered all over by others stays in
/// the foreground and active, but nothing of it can be seen: it draws no frames.
///
/// While the window shows nothing (`showsFrames` false) the presenter draws no frame and no
/// display link fires (`DisplayLink::setDisplaySuspended`): a scene, a tween or a scroll that
/// animates by hand waits, and goes on from where it stood once the window shows again.
///
/// Only what this sent to the background is brought back: an app the user sent there itself (the
/// `b` key, a script's `background`) stays there when the window comes back. Main thread only.
class WindowVisibility {
public:
    /// What the window system reports of the window.
    enum class Change {
        Shown, // mapped
        Hidden, // unmapped
        Minimized, // iconified
        Restored, // back from iconified (or from maximized)
        Exposed, // some part of it needs drawing: something of it shows
        Covered, // covered all over by other windows
        Uncovered, // some part of it shows again
    };

    /// The change an SDL window event stands for (the `event` of an SDL_WindowEvent); none for the
    /// events that say nothing of what shows (moved, resized, focus, pointer ...).
    static std::optional<Change> fromSDLWindowEvent(std::uint8_t event);
    /// The change an X visibility report stands for (the `state` of an XVisibilityEvent: 0
    /// unobscured, 1 partially obscured, 2 fully obscured).
    static std::optional<Change> fromXVisibility(int state);

    WindowVisibility() = default;
    /// Lets the display links fire again, if this held them.
    ~WindowVisibility();
    WindowVisibility(const WindowVisibility&) = delete;
    WindowVisibility& operator=(const WindowVisibility&) = delete;

    /// Takes in a change: the app goes to the background or comes back, and frames stop or go on.
    /// Answers whether the window shows frames again after showing none: it needs drawing whole.
    bool apply(Change);

    /// Whether anything of the window can be seen, so frames are drawn.
    bool showsFrames() const { return !m_hidden && !m_minimized && !m_covered; }
    /// Whether the window is off the screen (iconified or unmapped), which is the background.
    bool isAway() const { return m_hidden || m_minimized; }

private:
    bool m_hidden { false };
    bool m_minimized { false };
    bool m_covered { false };
    // This sent the app to the background, and brings it back when the window returns.
    bool m_sentToBackground { false };
    bool m_suspendedDisplay { false };
};

}
