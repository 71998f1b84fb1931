#pragma once

class NBLandingScreenCircleView;

/// What the landing circle tells its host. Every method is optional (does nothing by default).
class NBLandingScreenCircleViewDelegate {
public:
    virtual ~NBLandingScreenCircleViewDelegate() = default;
    /// The alert button was pressed.
    virtual void landingScreenCircleViewAlertButtonWasPressed(NBLandingScreenCircleView&) { }
    /// A hold began (true) or ended (false).
    virtual void landingScreenCircleViewTouchDown(NBLandingScreenCircleView&, bool touchDown) { (void)touchDown; }
    /// A hold ended inside the view.
    virtual void landingScreenCircleViewPressed(NBLandingScreenCircleView&) { }
};
