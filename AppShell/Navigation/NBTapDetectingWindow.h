#pragma once

#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Window.h"

#include <memory>

namespace plat {
class TapGestureRecognizer;
}

/// The app's one window. It reports every tap anywhere on screen, so that a screen in an edit or
/// selection mode (the location list, the bubbles card, the scene) can leave it when the user taps
/// elsewhere: on each tap it posts `DidDetectTapNotification` with itself as the object and, while
/// the touched view still exists, the user info {`TappedViewKey`: that view, as a
/// `std::shared_ptr<plat::View>`}. Its recognizer never takes a tap from the view that gets it.
/// Main thread only.
class NBTapDetectingWindow final : public plat::Window
    , public plat::GestureRecognizerDelegate {
public:
    static constexpr const char* DidDetectTapNotification = "NBTapDetectingWindowDidDetectTapNotification";
    static constexpr const char* TappedViewKey = "NBTapDetectingWindowTappedViewKey";

    static std::shared_ptr<NBTapDetectingWindow> create(const plat::Rect& frame);

    /// The view of the last touch the window's recognizer saw.
    std::shared_ptr<plat::View> tappedView() const { return m_tappedView.lock(); }

    // plat::GestureRecognizerDelegate
    bool shouldRecognizeSimultaneously(plat::GestureRecognizer&, plat::GestureRecognizer&) override { return true; }
    bool shouldReceiveTouch(plat::GestureRecognizer&, const plat::Touch& touch) override;

private:
    explicit NBTapDetectingWindow(const plat::Rect& frame)
        : Window(frame)
    {
    }
    void tapDetected();

    std::shared_ptr<plat::TapGestureRecognizer> m_tapRecognizer;
    std::weak_ptr<plat::View> m_tappedView;
};
