#pragma once

#include "AppShell/Strips/NBScrollListenerControllerDelegate.h"

#include <memory>

class NBEasterEggsController;

namespace plat {
class ImageView;
}

/// The card strips' easter-egg listener: while the easter eggs are on, a strip pulled a third of
/// its height past its last card shows the picture "WeatherStripEasterEgg" centred below the
/// cards; back at or above that point the picture goes. One picture view is made and reused.
/// Main thread only.
class NBWeatherStripEasterEggScrollListenerDelegate final : public NBScrollListenerControllerDelegate {
public:
    static constexpr const char* ImageName = "WeatherStripEasterEgg";
    /// The pull shows the picture past content height − visible height / 1.5.
    static constexpr double VisibleHeightDivisor = 1.5;

    static std::shared_ptr<NBWeatherStripEasterEggScrollListenerDelegate> create();

    const std::shared_ptr<NBEasterEggsController>& easterEggsController() const { return m_easterEggsController; }
    void setEasterEggsController(std::shared_ptr<NBEasterEggsController> controller) { m_easterEggsController = std::move(controller); }
    /// Made on first use.
    const std::shared_ptr<plat::ImageView>& easterEggImage() const { return m_easterEggImage; }

    unsigned implementedCalls() const override { return DragTo; }
    void heardStripViewControllerDragTo(NBScrollListenerController&, NBStripViewController&, plat::Point offset) override;

private:
    NBWeatherStripEasterEggScrollListenerDelegate() = default;

    std::shared_ptr<NBEasterEggsController> m_easterEggsController;
    std::shared_ptr<plat::ImageView> m_easterEggImage;
};
