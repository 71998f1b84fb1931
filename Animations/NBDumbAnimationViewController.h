#pragma once

#include "AppShell/Navigation/NBAnimationViewController.h"
#include "Platform/UI/ViewController.h"

#include <map>
#include <memory>
#include <string>

class NBAnimationDataController;

/// The animation view of devices too old for the scene: one plain view per location, coloured with
/// that location's day or night sky when it is put on screen. No weather, blur, still image or
/// pause; nothing for the refresh coordinator. Main thread only.
class NBDumbAnimationViewController final : public plat::ViewController, public NBAnimationViewController {
public:
    static constexpr double ViewHeight = 568;

    static std::shared_ptr<NBDumbAnimationViewController> create();
    NBDumbAnimationViewController();
    ~NBDumbAnimationViewController() override;

    void viewDidLoad() override;

    // NBAnimationViewController
    std::shared_ptr<plat::View> view() override { return plat::ViewController::view(); }
    void addLocation(const std::shared_ptr<NBUserLocation>&) override;
    void removeLocation(const std::shared_ptr<NBUserLocation>&) override;
    void removeAllLocationNodesExceptForLocation(const std::shared_ptr<NBUserLocation>&) override;
    void fadeNodeToAlpha(double alpha, const std::shared_ptr<NBUserLocation>&) override;
    void fadeConditionsToAlpha(double) override { }
    void setBlurred(bool) override { }
    void pause() override { }
    void resume() override { }
    void setConditionsAnimationsEnabled(bool) override { }
    void addImage(const std::shared_ptr<const plat::Image>&) override { }
    void removeImage() override { }
    /// By the location's stored forecast, as the plain colour shows it.
    NBSky skyForLocation(const NBUserLocation& userLocation) const override;
    NBRefreshableList childRefreshables() const override { return {}; }

    /// Loads the location's data and colours its view: at once from stored answers, again when
    /// the fresh ones arrive.
    void updateColorsForLocation(const std::shared_ptr<NBUserLocation>&);

    /// The view made for the location's identifier, if any.
    std::shared_ptr<plat::View> viewForLocation(const NBUserLocation&) const;

private:
    std::map<std::string, std::shared_ptr<plat::View>> m_locationViews;
    std::map<std::string, std::shared_ptr<NBAnimationDataController>> m_locationDataControllers;
};
