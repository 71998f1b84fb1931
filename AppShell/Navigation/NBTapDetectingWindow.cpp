/*
 * Announces taps anywhere in the window without taking them from the views: shouldReceiveTouch
 * notes the touched view, and tapDetected posts it once the recognizer fires.
 */
#include "AppShell/Navigation/NBTapDetectingWindow.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/Touch.h"

std::shared_ptr<NBTapDetectingWindow> NBTapDetectingWindow::create(const plat::Rect& frame)
{
    std::shared_ptr<NBTapDetectingWindow> window(new NBTapDetectingWindow(frame));
    std::weak_ptr<NBTapDetectingWindow> weakWindow = window;
    // The window owns the recognizer, so a strong capture in its callback would form a cycle and
    // neither would be freed.
    window->m_tapRecognizer = plat::TapGestureRecognizer::create([weakWindow](plat::GestureRecognizer&) {
        if (auto window = weakWindow.lock())
            window->tapDetected();
    });
    // Watch taps without taking them: the touched view still gets its touches, at once.
    window->m_tapRecognizer->setCancelsTouchesInView(false);
    window->m_tapRecognizer->setDelaysTouchesEnded(false);
    window->m_tapRecognizer->setDelegate(window);
    window->addGestureRecognizer(window->m_tapRecognizer);
    return window;
}

bool NBTapDetectingWindow::shouldReceiveTouch(plat::GestureRecognizer&, const plat::Touch& touch)
{
    // Noted at touch time because the recognizer's callback does not use the touch.
    m_tappedView = touch.view();
    return true;
}

void NBTapDetectingWindow::tapDetected()
{
    plat::UserInfo userInfo;
    // If the view has gone by now, the notification is still posted, without the key.
    if (auto view = m_tappedView.lock())
        userInfo[TappedViewKey] = view;
    plat::NotificationCenter::defaultCenter().post(DidDetectTapNotification, this, std::move(userInfo));
}
