/*
 * Keeps a process-wide table of storyboard definitions and builds view controllers from them. A
 * request builds its scene, collecting the further scenes the builder asks for through the
 * context, and injects the results once building is done; an extra object the builder passes to
 * the context is injected at once. The shared request record holds what was built and what was
 * injected, so nested scenes join the outer request. Embed segues run later, for a controller
 * whose view is loading, and start a separate request for each destination.
 */
#include "Platform/UI/Storyboard.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <algorithm>

namespace plat {

namespace {

// A function-local static exists from its first use, so registering from another static
// initializer does not depend on initialization order. `std::less<>` lets a `string_view` be
// looked up without making a string.
std::map<std::string, std::shared_ptr<const StoryboardDefinition>, std::less<>>& storyboardDefinitions()
{
    static std::map<std::string, std::shared_ptr<const StoryboardDefinition>, std::less<>> storyboards;
    return storyboards;
}

void fail(Error* error, Storyboard::ErrorCode code, std::string description)
{
    if (error)
        *error = Error::make(Storyboard::ErrorDomain, code, std::move(description));
}

}

// One request: what it built besides its answer, and what has been injected already.
struct StoryboardSceneContext::Request {
    std::vector<std::shared_ptr<ViewController>> built;
    std::vector<const void*> injected;
};

std::shared_ptr<ViewController> StoryboardSceneContext::instantiate(std::string_view identifier)
{
    Error error;
    // Goes to `build` rather than `instantiateViewController`, so the nested scene shares this
    // request and its injection waits until the outer scene is complete.
    auto controller = m_storyboard.build(identifier, m_request, &error);
    if (!controller) {
        programmingError("storyboard \"" + m_storyboard.name() + "\": " + error.localizedDescription());
        return nullptr;
    }
    m_request.built.push_back(controller);
    return controller;
}

void StoryboardSceneContext::inject(const InterfaceObject& object) { m_storyboard.inject(object, m_request); }

// MARK: Registry

void Storyboard::registerStoryboard(std::string name, StoryboardDefinition definition)
{
    // Storyboards hold the definition by shared pointer, so replacing an entry leaves those
    // already made with the one they started with.
    storyboardDefinitions()[std::move(name)] = std::make_shared<const StoryboardDefinition>(std::move(definition));
}

bool Storyboard::isRegistered(std::string_view name) { return storyboardDefinitions().find(name) != storyboardDefinitions().end(); }

std::shared_ptr<Storyboard> Storyboard::named(std::string_view name, Error* error)
{
    auto found = storyboardDefinitions().find(name);
    if (found == storyboardDefinitions().end()) {
        fail(error, UnknownStoryboard, "There is no storyboard named \"" + std::string(name) + "\"");
        return nullptr;
    }
    // The constructor is private, which rules out `std::make_shared`.
    return std::shared_ptr<Storyboard>(new Storyboard(found->first, found->second));
}

Storyboard::Storyboard(std::string name, std::shared_ptr<const StoryboardDefinition> definition)
    : m_name(std::move(name))
    , m_definition(std::move(definition))
{
}

// MARK: Requests

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController(Error* error)
{
    if (!m_definition->initialScene) {
        fail(error, NoInitialViewController, "The storyboard \"" + m_name + "\" has no initial view controller");
        return nullptr;
    }
    return instantiateViewController(*m_definition->initialScene, error);
}

std::shared_ptr<ViewController> Storyboard::instantiateViewController(std::string_view identifier, Error* error)
{
    // Builders and the injection hook are outside code that may drop the last other reference to
    // this storyboard.
    auto keep = shared_from_this();
    StoryboardSceneContext::Request request;
    auto controller = build(identifier, request, error);
    if (!controller)
        return nullptr;
    auto made = request.built;
    // The controller being returned is injected first, then the nested scenes in the order their
    // building finished.
    made.insert(made.begin(), controller);
    for (auto& each : made) {
        inject(each, request);
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(each)) {
            // Iterates over a copy, so a hook that changes the navigation stack cannot invalidate
            // the loop. A root that was also built through the context turns up twice, and
            // `inject` skips the second.
            for (auto& held : std::vector(navigation->viewControllers()))
                inject(held, request);
        }
    }
    return controller;
}

std::shared_ptr<ViewController> Storyboard::build(std::string_view identifier, StoryboardSceneContext::Request& request, Error* error)
{
    auto scene = m_definition->scenes.find(identifier);
    if (scene == m_definition->scenes.end()) {
        fail(error, UnknownIdentifier, "The storyboard \"" + m_name + "\" has no view controller with the identifier \"" + std::string(identifier) + "\"");
        return nullptr;
    }
    StoryboardSceneContext context(*this, request);
    // A scene without a `make` function is treated like one whose `make` returned null.
    auto controller = scene->second.make ? scene->second.make(context) : nullptr;
    if (!controller) {
        programmingError("storyboard \"" + m_name + "\": scene \"" + scene->first + "\" made no view controller");
        fail(error, UnknownIdentifier, "The scene \"" + scene->first + "\" of the storyboard \"" + m_name + "\" made no view controller");
        return nullptr;
    }
    // Both are set before `awakeFromNib`, so an override can already use them; `performSegues`
    // later finds the scene by this name.
    controller->m_storyboard = shared_from_this();
    controller->m_storyboardScene = scene->first;
    controller->awakeFromNib();
    return controller;
}

void Storyboard::inject(const InterfaceObject& object, StoryboardSceneContext::Request& request)
{
    if (!m_injectionHook || !object)
        return;
    auto& injected = request.injected;
    if (std::find(injected.begin(), injected.end(), object.identity()) != injected.end())
        return;
    // Recorded before the hook runs, so if the hook leads back here with the same object in this
    // request, the call returns at once.
    injected.push_back(object.identity());
    m_injectionHook(object);
}

// MARK: Segues

void Storyboard::performSegues(ViewController& source)
{
    auto keep = shared_from_this();
    auto scene = m_definition->scenes.find(source.m_storyboardScene);
    if (scene == m_definition->scenes.end())
        return;
    auto self = source.shared_from_this();
    for (auto& segue : scene->second.segues) {
        Error error;
        // The destination gets its own request, so it is fully injected by the time
        // `prepareForSegue` sees it. A segue that fails here or for lack of a container is
        // reported and skipped, and the following ones still run.
        auto destination = instantiateViewController(segue.destination, &error);
        if (!destination) {
            programmingError("storyboard \"" + m_name + "\", segue \"" + segue.identifier + "\": " + error.localizedDescription());
            continue;
        }
        source.prepareForSegue(segue.identifier, destination);
        auto container = segue.containerView ? segue.containerView(source) : source.view();
        if (!container) {
            programmingError("storyboard \"" + m_name + "\", segue \"" + segue.identifier + "\": the source has no container view");
            continue;
        }
        // The child is added before its view is asked for, so code run by loading that view can
        // already find its parent.
        source.addChildViewController(destination);
        auto shown = destination->view();
        // Keeps an enclosing animation from animating the view into its first frame.
        View::performWithoutAnimation([&] {
            shown->setFrame(container->bounds());
            shown->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        });
        container->addSubview(shown);
        // Comes last, once the view is in its container.
        destination->didMoveToParentViewController(self);
    }
}

}
