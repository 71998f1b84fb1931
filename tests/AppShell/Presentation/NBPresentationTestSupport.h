/*
 * Puts recorders around the presenter and builds a small main screen for it to work on. The
 * overlays and the delegate write into one shared log, so a test can check the order between a
 * delegate's notice and an overlay's own notice, while the scene and the list positioning keep
 * separate logs. The fixture builds the window and its controllers first and hands them to the
 * presenter last. A test then presents an overlay, lets the animations run out with settle(), and
 * compares logs and views with what it expects.
 */
#pragma once

#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Navigation/NBLocationListPositioning.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Presentation/NBPresentationControllerDelegate.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBViewAdditions.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Navigation/NBLocationBarTestSupport.h"
#include "tests/AppShell/Navigation/NBQuietScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldrin::test {

using Log = std::vector<std::string>;

/// An overlay for the presenter's tests: a tinted view, an opinion on its opacity (none: it has
/// none, and counts as opaque), and a line in `log` for each notice it gets.
class NBTestOverlay : public NBPresentableViewController {
public:
    NBTestOverlay(std::string name, std::optional<bool> opaque, std::shared_ptr<Log> log)
        : name(std::move(name))
        , m_opaque(opaque)
        , m_log(std::move(log))
    {
    }

    std::string name;
    // Counts pictures, not calls: a call that passes null leaves the number as it was.
    int screenshots { 0 };

    // Hands on the missing value as it is, so a test can tell "no opinion" apart from a plain
    // false.
    std::optional<bool> isOpaque() const override { return m_opaque; }
    void setScreenshot(std::shared_ptr<const plat::Image> screenshot) override
    {
        if (screenshot)
            ++screenshots;
    }
    // Goes to the log the delegate also writes to, which is how "will dismiss A (1)" can be seen
    // to come before "will be dismissed A".
    void viewControllerWillBeDismissed() override { m_log->push_back("will be dismissed " + name); }
    void viewDidLoad() override
    {
        NBPresentableViewController::viewDidLoad();
        // Set after the base class has done its own loading, so this tint has the last word. With
        // an alpha of 0.85 the overlay is really see-through.
        view()->setBackgroundColor(plat::Color::fromRGB(0.15, 0.25, 0.45).withAlpha(0.85));
    }

private:
    std::optional<bool> m_opaque;
    // Held in common with the fixture and the delegate; emptying it in place keeps the three in
    // step, replacing the pointer would part them.
    std::shared_ptr<Log> m_log;
};

/// Names the hosts and writes each notice down with the size of the presenter's stack at that
/// moment ("will overlay A (0)").
class NBRecordingPresentationDelegate : public NBPresentationControllerDelegate {
public:
    // May be set to null by a test to see what the presenter does without a host.
    std::shared_ptr<plat::ViewController> host;
    std::shared_ptr<plat::ViewController> hiddenBarHost;
    // Has to be set before the presenter sends its first notice, since the callbacks write through
    // it without a check.
    std::shared_ptr<Log> log;

    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithin(NBPresentationController&) override { return host; }
    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithinForHiddenLocationBar(NBPresentationController&) override
    {
        return hiddenBarHost;
    }
    void presentationControllerWillCaptureScreenshot(NBPresentationController&, bool blurred) override
    {
        log->push_back(std::string("will capture ") + (blurred ? "blurred" : "sharp"));
    }
    void presentationControllerWillOverlayViewController(NBPresentationController& p, const std::shared_ptr<NBPresentableViewController>& o) override
    {
        record("will overlay", p, o);
    }
    void presentationControllerDidOverlayViewController(NBPresentationController& p, const std::shared_ptr<NBPresentableViewController>& o) override
    {
        record("did overlay", p, o);
    }
    void presentationControllerWillDismissViewController(NBPresentationController& p, const std::shared_ptr<NBPresentableViewController>& o) override
    {
        record("will dismiss", p, o);
    }
    void presentationControllerDidDismissViewController(NBPresentationController& p, const std::shared_ptr<NBPresentableViewController>& o) override
    {
        record("did dismiss", p, o);
    }

private:
    void record(const char* what, NBPresentationController& presenter, const std::shared_ptr<NBPresentableViewController>& overlay)
    {
        // An overlay of another class, or a null one, is written down as "?" instead of ending the
        // test.
        auto test = std::dynamic_pointer_cast<NBTestOverlay>(overlay);
        // The size is read while the notice is being handled, so it shows on which side of the
        // change the notice falls: a lone overlay leaves "will dismiss A (1)" and then "did
        // dismiss A (0)".
        log->push_back(std::string(what) + " " + (test ? test->name : "?") + " (" + std::to_string(presenter.presentedStack().size()) + ")");
    }
};

/// A scene that writes down what the presenter asks of it ("blur 1", "pause", "animations 0").
class NBRecordingPresentationScene : public NBQuietScene {
public:
    // Apart from the shared log, so the order between a scene call and a delegate's notice is not
    // recorded.
    Log calls;
    // One view for the scene's whole life, as large as the fixture's window, so a test can put it
    // into the screen and find the same view again later.
    std::shared_ptr<plat::View> m_view = plat::View::create({ 0, 0, 320, 568 });

    std::shared_ptr<plat::View> view() override { return m_view; }
    void setBlurred(bool blurred) override { calls.push_back(std::string("blur ") + (blurred ? "1" : "0")); }
    void pause() override { calls.push_back("pause"); }
    void resume() override { calls.push_back("resume"); }
    void setConditionsAnimationsEnabled(bool enabled) override { calls.push_back(std::string("animations ") + (enabled ? "1" : "0")); }
    // A call without a picture leaves a line of its own, so it cannot pass for a real "add image".
    void addImage(const std::shared_ptr<const plat::Image>& image) override { calls.push_back(image ? "add image" : "add none"); }
    void removeImage() override { calls.push_back("remove image"); }
};

/// Stands in for the bar's delegate: flips the stored list state and writes each toggle down.
class NBRecordingListPositioning : public NBLocationListPositioning {
public:
    Log toggles;

    // The state lives in the shared preferences, so a test can set it there directly without
    // leaving a line in `toggles`.
    bool isLocationListShowing() const override { return NBUserPreferences::sharedUserPreferences()->isLocationListShowing(); }
    void toggleLocationListPosition(bool animated) override
    {
        NBUserPreferences::sharedUserPreferences()->setLocationListShowing(!isLocationListShowing());
        // The state has been flipped by now, so the word names the new position: an animated
        // toggle of a closed list gives "open animated".
        toggles.push_back(std::string(isLocationListShowing() ? "open" : "close") + (animated ? " animated" : ""));
    }
    void positionViewControllersAnimated(bool) override { }
    void centerActiveLocationInList() override { }
};

/// The main screen in small, on a 320 × 568 window: a page host with the location bar over it,
/// inside a screen that hosts overlays hiding the bar; an ad-and-branding view and an alert
/// banner; the presenter wired to a recording delegate, scene and list positioning.
class NBPresenterTest : public AppShellTest {
protected:
    static constexpr double Width = 320;
    static constexpr double Height = 568;

    void SetUp() override
    {
        AppShellTest::SetUp();
        log = std::make_shared<Log>();
        screen = std::make_shared<plat::ViewController>();
        pages = std::make_shared<plat::ViewController>();
        bar = NBLocationBarViewController::create();
        holder = NBLocationBarTransitionViewController::create();
        holder->setLocationBarViewController(bar);
        window = plat::Window::create({ 0, 0, Width, Height });
        window->setTintColor(NBColor::appTintColor());
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        screen->view()->setBackgroundColor(NBColor::daySkyColor());
        // `pages` lies inside `screen`, and the bar's holder inside `pages`. An overlay put into
        // `pages` can therefore lie under the bar, while one put into `screen` can cover the page
        // host together with its bar.
        nb_addViewControllerAsChild(*screen, pages);
        // Sized by hand to the full 320 × 568; the mask frames that the tests expect are worked
        // out from this host's height.
        pages->view()->setFrame(screen->view()->bounds());
        nb_addViewControllerAsChild(*pages, holder);
        branding = plat::View::create({ 0, Height - 20, Width, 20 });
        alertBanner = plat::View::create({ 200, 100, 120, 40 });
        // Both views are added to `screen` after `pages`, so they are its siblings and lie above
        // it.
        screen->view()->addSubview(branding);
        screen->view()->addSubview(alertBanner);
        plat::Window::layoutVisibleWindows();

        delegate = std::make_shared<NBRecordingPresentationDelegate>();
        delegate->host = pages;
        delegate->hiddenBarHost = screen;
        delegate->log = log;
        presenter = NBStackablePresentationController::create();
        presenter->setDelegate(delegate);
        presenter->setAnimationViewController(scene);
        presenter->setLocationBarTransitionViewController(holder);
        presenter->setLocationBarDelegate(list);
        presenter->setBrandingView(branding);
        presenter->setAlertView(alertBanner);
    }

    void TearDown() override
    {
        // Takes the controllers out of the window before the window goes and before the base class
        // tears down, the reverse of the order in SetUp().
        window->setRootViewController(nullptr);
        window.reset();
        AppShellTest::TearDown();
    }

    // By default the overlay says it is not opaque; pass true or std::nullopt to reach the cases
    // in which the scene is paused.
    std::shared_ptr<NBTestOverlay> overlay(const std::string& name, std::optional<bool> opaque = false)
    {
        return std::make_shared<NBTestOverlay>(name, opaque, log);
    }
    /// Lets every running animation end.
    void settle() { advance(1); }
    void clearLogs()
    {
        // Empties the log itself, because the delegate and the overlays already made keep pointing
        // to it.
        log->clear();
        scene->calls.clear();
        list->toggles.clear();
    }

    std::shared_ptr<Log> log;
    std::shared_ptr<plat::ViewController> screen;
    std::shared_ptr<plat::ViewController> pages;
    std::shared_ptr<NBLocationBarViewController> bar;
    std::shared_ptr<NBLocationBarTransitionViewController> holder;
    std::shared_ptr<plat::View> branding;
    std::shared_ptr<plat::View> alertBanner;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBRecordingPresentationDelegate> delegate;
    // Made together with the fixture object, and GoogleTest makes a new one for each test, so
    // `scene` and `list` start with empty logs.
    std::shared_ptr<NBRecordingPresentationScene> scene = std::make_shared<NBRecordingPresentationScene>();
    std::shared_ptr<NBRecordingListPositioning> list = std::make_shared<NBRecordingListPositioning>();
    std::shared_ptr<NBStackablePresentationController> presenter;
};

}
