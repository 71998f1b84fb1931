/*
 * Sends an analytics screen view once the base class has handled the appearance.
 */
#include "Platform/Services/UI/TrackedViewController.h"

#include "Platform/Services/Analytics.h"

namespace plat {

void TrackedViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    auto tracker = Analytics::shared()->defaultTracker();
    if (!tracker || m_screenName.empty())
        return;
    // Set before sending, so the hit carries this name.
    tracker->set(analyticsField::ScreenName, m_screenName);
    tracker->send(analyticsHit::screenView());
}

}
