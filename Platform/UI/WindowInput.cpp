/*
 * Turns SDL's mouse and keyboard events into touches on the key window, edits of a text field, or
 * commands for the app. The left button acts as a single finger, and the wheel as a pinch. Keys go
 * to the field being edited if there is one, and otherwise to Escape handling and the command
 * hook. Each event of a handled kind ends in `followEditing`, which tells the text-input hook when
 * the edited field has changed.
 */
#include "Platform/UI/WindowInput.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"

#include <SDL_events.h>

#include <utility>

namespace plat {

namespace {

// The field that takes the keyboard now, if one edits.
std::shared_ptr<TextField> editingField()
{
    // A first responder that is not editing counts as no field, so keys then act as commands.
    auto field = TextField::currentFirstResponder();
    return field && field->isEditing() ? field : nullptr;
}

}

WindowInput::WindowInput(Hooks hooks)
    : m_hooks(std::move(hooks))
{
}

void WindowInput::handle(const SDL_Event& event)
{
    auto key = Window::keyWindow();
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (key && event.button.button == SDL_BUTTON_LEFT) {
            m_mouseDown = true;
            key->touchDown(m_hooks.toPoints(event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        // Motion counts only between press and release; a mouse merely passing over makes no
        // touch.
        if (key && m_mouseDown)
            key->touchMove(m_hooks.toPoints(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (key && m_mouseDown && event.button.button == SDL_BUTTON_LEFT) {
            m_mouseDown = false;
            key->touchUp(m_hooks.toPoints(event.button.x, event.button.y));
        }
        break;
    // Only the sign of the wheel counts: a step of 3 spreads by 1.25 just as a step of 1 does. One
    // step up and one down cancel out, as 1.25 * 0.8 = 1. During a drag the wheel is ignored.
    case SDL_MOUSEWHEEL:
        // The wheel is the two-finger pinch of a mouse: up spreads, down closes, about the
        // pointer.
        if (key && !m_mouseDown && event.wheel.y != 0)
            TouchScript::pinch(key, m_hooks.pointer(), event.wheel.y > 0 ? 1.25 : 0.8, 0.1);
        break;
    case SDL_TEXTINPUT:
        if (auto field = editingField())
            field->insertText(event.text.text);
        break;
    case SDL_KEYDOWN:
        // An editing field takes every key, so a typed "q" does not quit the app.
        if (auto field = editingField()) {
            edit(field, event);
            break;
        }
        // A held key repeats for a field; the app's life changes once a press, and Escape closes
        // one layer a press.
        if (event.key.repeat)
            break;
        if (event.key.keysym.sym == SDLK_ESCAPE) {
            // Escape quits only when the application found nothing to close.
            if (!Application::shared().performEscape() && m_hooks.command)
                m_hooks.command(Command::Quit);
            break;
        }
        if (!m_hooks.command)
            break;
        switch (event.key.keysym.sym) {
        case SDLK_b: m_hooks.command(Command::Background); break;
        case SDLK_f: m_hooks.command(Command::Foreground); break;
        case SDLK_m: m_hooks.command(Command::MemoryWarning); break;
        case SDLK_q: m_hooks.command(Command::Quit); break;
        default: break;
        }
        break;
    default:
        // Other events skip `followEditing`, as nothing was done here that could change the field.
        return;
    }
    followEditing();
}

// Keys that make text leave it to the text-input event that follows them (a key with Ctrl makes
// none).
void WindowInput::edit(const std::shared_ptr<TextField>& field, const SDL_Event& event)
{
    switch (event.key.keysym.sym) {
    case SDLK_BACKSPACE: field->deleteBackward(); break;
    case SDLK_DELETE: field->deleteForward(); break;
    case SDLK_LEFT: field->moveInsertionPoint(TextFieldMovement::Backward); break;
    case SDLK_RIGHT: field->moveInsertionPoint(TextFieldMovement::Forward); break;
    case SDLK_HOME: field->moveInsertionPoint(TextFieldMovement::ToBeginning); break;
    case SDLK_END: field->moveInsertionPoint(TextFieldMovement::ToEnd); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: field->pressReturn(); break;
    // Ends the editing only; the same press does not go on to `performEscape`.
    case SDLK_ESCAPE: field->resignFirstResponder(); break;
    case SDLK_v:
        if ((event.key.keysym.mod & KMOD_CTRL) && m_hooks.clipboardText)
            field->paste(m_hooks.clipboardText());
        break;
    default: break;
    }
}

void WindowInput::followEditing()
{
    const auto field = editingField();
    // The first call always reports, even with no field editing. After that, a change from one
    // field to another is told although input stays on, because the rectangle differs; the same
    // field is not told twice.
    if (m_told && m_textInputOn == bool(field) && (!field || m_textInputField.lock() == field))
        return;
    m_told = true;
    m_textInputOn = bool(field);
    // A field released since the last report no longer matches, so its successor is told as new.
    m_textInputField = field;
    if (!m_hooks.setTextInput)
        return;
    if (field)
        m_hooks.setTextInput(field->convertRectTo(field->bounds(), nullptr));
    else
        m_hooks.setTextInput(std::nullopt);
}

}
