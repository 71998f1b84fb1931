/*
 * Registers a one-scene storyboard that builds the search screen on request. One name constant is
 * the registration name, the scene's key and the initial scene, so the three cannot drift apart.
 */
#include "Locations/Search/NBSearchStoryboard.h"

#include "Locations/Search/NBSearchViewController.h"
#include "Platform/UI/Storyboard.h"

namespace NBSearchStoryboard {

void registerStoryboard()
{
    plat::StoryboardDefinition definition;
    definition.initialScene = NBSearchViewController::StoryboardName;
    definition.scenes[NBSearchViewController::StoryboardName] = {
        .make = [](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> { return NBSearchViewController::create(); }
    };
    plat::Storyboard::registerStoryboard(NBSearchViewController::StoryboardName, std::move(definition));
}

}
