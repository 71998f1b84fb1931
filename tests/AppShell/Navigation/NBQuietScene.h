/*
 * Fills in the NBAnimationViewController interface with empty bodies, so that code which drives a
 * scene can run in a test with nothing drawn and no state kept from one call to the next.
 */
#pragma once

#include "AppShell/Navigation/NBAnimationViewController.h"

#include <memory>

namespace veldrin::test {

/// A scene that does nothing and shows no view: test scenes override only the calls they watch.
class NBQuietScene : public NBAnimationViewController {
public:
    // Callers get null here, so a test that wants to put the scene's view on screen has to
    // override this.
    std::shared_ptr<plat::View> view() override { return nullptr; }
    void addLocation(const std::shared_ptr<NBUserLocation>&) override { }
    void removeLocation(const std::shared_ptr<NBUserLocation>&) override { }
    void removeAllLocationNodesExceptForLocation(const std::shared_ptr<NBUserLocation>&) override { }
    void fadeNodeToAlpha(double, const std::shared_ptr<NBUserLocation>&) override { }
    void fadeConditionsToAlpha(double) override { }
    void setBlurred(bool) override { }
    void pause() override { }
    void resume() override { }
    void setConditionsAnimationsEnabled(bool) override { }
    void addImage(const std::shared_ptr<const plat::Image>&) override { }
    void removeImage() override { }
    // The empty list means that the scene adds nothing of its own to a refresh.
    NBRefreshableList childRefreshables() const override { return {}; }
};

}
