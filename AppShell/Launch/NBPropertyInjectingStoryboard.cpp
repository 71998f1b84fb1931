/*
 * Looks a storyboard up by name and gives it a hook that passes the controllers it reports to the
 * component factory for property injection.
 */
#include "AppShell/Launch/NBPropertyInjectingStoryboard.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBMainStoryboard.h"
#include "Locations/Search/NBSearchStoryboard.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/ViewController.h"

namespace NBPropertyInjectingStoryboard {

std::shared_ptr<plat::Storyboard> storyboardWithName(std::string_view name)
{
    // The comma expression runs both registrations inside a function-local static's initializer,
    // so they happen once and before the first lookup by name.
    static const bool registered = (NBMainStoryboard::registerStoryboard(), NBSearchStoryboard::registerStoryboard(), true);
    (void)registered;

    plat::Error error;
    auto storyboard = plat::Storyboard::named(name, &error);
    if (!storyboard) {
        plat::log::error(error.localizedDescription());
        return nullptr;
    }
    // Looked up now and held weakly: the hook does not keep the factory alive, and once it is gone
    // controllers are left uninjected.
    std::weak_ptr<NBComponentFactory> factory = NBComponentFactory::defaultFactory();
    storyboard->setInjectionHook([factory](const plat::InterfaceObject& object) {
        auto strongFactory = factory.lock();
        if (strongFactory && object.controller())
            strongFactory->injectDeclaredProperties(object.controller());
    });
    return storyboard;
}

}
