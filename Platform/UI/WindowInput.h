#pragma once

#include "Platform/Graphics/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

union SDL_Event;

namespace plat {

class TextField;

/// What the window does with the user's input, one SDL event at a time. The mouse is a finger on
/// the key window (the wheel pinches about the pointer). While a text field is editing, the
/// keyboard is its keyboard: typed text (SDL's text input, so every layout, dead key and input
/// method works), Backspace and Delete, Left, Right, Home and End, Return (the field's return key),
/// Escape (the keyboard put away: the field stops editing) and Ctrl+V (the clipboard pasted).
/// Only while no field edits do `b`, `f`, `m` and `q` drive the app's life (`Command`), each once
/// per press, not again as the key repeats; Escape then closes what is open on top, one layer a
/// press (`Application::performEscape`), and quits only when nothing is.
///
/// The window system's text input is on exactly while a field edits (`followEditing`), so keys
/// make text only for a field. What this needs of the window system comes through `Hooks`, so an
/// event can be handled without a window. Main thread only.
class WindowInput {
public:
    /// The window's own keys.
    enum class Command { Background, Foreground, MemoryWarning, Quit };

    struct Hooks {
        /// A position in the window (SDL's window coordinates) in screen points.
        std::function<Point(int x, int y)> toPoints;
        /// Where the pointer is now, in screen points.
        std::function<Point()> pointer;
        /// The clipboard's text, empty when it holds none.
        std::function<std::string()> clipboardText;
        /// Turns the window system's text input on, for a field at this rectangle of the screen
        /// (points, where an input method puts its own windows), or off with none.
        std::function<void(std::optional<Rect> field)> setTextInput;
        std::function<void(Command)> command;
    };

    explicit WindowInput(Hooks hooks);

    /// Handles one event of the mouse or the keyboard, then `followEditing`; other kinds of
    /// event are left alone.
    void handle(const SDL_Event& event);
    /// Turns text input on or off when a field has begun or ended editing since it was last set
    /// (a field may begin by itself, as a screen opens): called with each event and before the
    /// window's events are read. The first call always sets it, as SDL starts with it on.
    void followEditing();

private:
    void edit(const std::shared_ptr<TextField>& field, const SDL_Event& event);

    Hooks m_hooks;
    bool m_mouseDown { false };
    // What the window system was last told: none yet, or on for a field, or off.
    bool m_told { false };
    bool m_textInputOn { false };
    std::weak_ptr<TextField> m_textInputField;
};

}
