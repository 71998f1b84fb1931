#pragma once

#include "Platform/UI/Application.h"

#include <memory>
#include <string>

class NBComponentFactory;
class NBStartupController;
class NBTapDetectingWindow;
class NBUserLocation;

/// The application delegate of Veldrin. It starts the log, hands the launch to the start-up
/// controller and shows its window; it acts on the two links the Today widgets open,
/// "NimbrixApp://currentLocation" and "NimbrixApp://precipio" (which opens the minute-precipitation
/// overlay for the GPS location, or points one already on top at it); on entering the background it
/// writes the user defaults and sends the waiting analytics hits, and on becoming active it clears the push badge. Everything else
/// that follows the application's life cycle observes the application's notifications itself.
///
/// Main thread only.
class NBAppDelegate final : public plat::ApplicationDelegate
    , public std::enable_shared_from_this<NBAppDelegate> {
public:
    static constexpr const char* URLScheme = "nimbrixapp";
    static constexpr const char* CurrentLocationHost = "currentLocation";
    static constexpr const char* PrecipioHost = "precipio";
    /// The minute overlay a "precipio" link opens drops in from above (type 2), closes the
    /// location list, stops the weather animations, hides the ad bar and disables the location
    /// bar (bits 2, 3, 6, 7).
    static constexpr int PrecipioPresentationType = 2;
    static constexpr unsigned PrecipioPresentationOptions = 204;

    /// `startupController` defaults to the app's own; tests hand in one with a first-launch flow.
    static std::shared_ptr<NBAppDelegate> create(std::shared_ptr<NBStartupController> startupController = nullptr);
    /// The delegate holds the app's composition root for the life of the app: the default factory,
    /// when it is the delegate's, goes with it, and so does the app's object graph (at the end of
    /// the process, before the static objects that graph uses).
    ~NBAppDelegate() override;

    const std::shared_ptr<NBComponentFactory>& factory() const { return m_factory; }
    const std::shared_ptr<NBTapDetectingWindow>& window() const { return m_window; }
    const std::shared_ptr<NBStartupController>& startupController() const { return m_startupController; }

    bool didFinishLaunching(plat::Application&) override;
    void didEnterBackground(plat::Application&) override;
    void didBecomeActive(plat::Application&) override;
    /// Acts on a link of the app's scheme whose host is exactly "currentLocation" or "precipio"
    /// (case-sensitive), once the first-launch flow is done: a fresh GPS lookup starts and the
    /// handler acts on its result. Answers whether the link was taken; anything else answers
    /// false and changes nothing.
    bool openURL(plat::Application&, const std::string& url, const std::string& sourceApplication) override;
    /// Escape with nothing of the platform's on top, once the first-launch flow is done: the top
    /// overlay of the presenter closes as its own close would (one that may not close stays).
    /// Answers whether an overlay was open.
    bool accessibilityPerformEscape(plat::Application&) override;

private:
    explicit NBAppDelegate(std::shared_ptr<NBStartupController> startupController);

    void showCurrentLocation(const std::shared_ptr<NBUserLocation>& location);
    void showPrecipio(const std::shared_ptr<NBUserLocation>& location);

    std::shared_ptr<NBComponentFactory> m_factory;
    std::shared_ptr<NBTapDetectingWindow> m_window;
    std::shared_ptr<NBStartupController> m_startupController;
};
