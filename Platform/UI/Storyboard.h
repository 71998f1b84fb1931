#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/UI/InterfaceObject.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Storyboard;
class View;
class ViewController;

/// What a scene's builder is handed while one request to a storyboard runs.
class StoryboardSceneContext {
public:
    Storyboard& storyboard() const { return m_storyboard; }
    /// Builds another scene of the storyboard for this one (a navigation controller's root, say).
    /// It is injected along with the controller the request answers; none when there is no such
    /// scene (a programming error in the definition).
    std::shared_ptr<ViewController> instantiate(std::string_view identifier);
    /// Applies the storyboard's injection hook to an extra object of the scene now, for a builder
    /// that hands the object to its controller. Each object is injected once per request.
    void inject(const InterfaceObject& object);

private:
    friend class Storyboard;
    struct Request;
    StoryboardSceneContext(Storyboard& storyboard, Request& request)
        : m_storyboard(storyboard)
        , m_request(request)
    {
    }
    Storyboard& m_storyboard;
    Request& m_request;
};

/// A segue that embeds another scene: when the source's view loads (after `loadView`, before
/// `viewDidLoad`) the destination scene is made (a new controller, injected), the source's
/// `prepareForSegue(identifier, destination)` runs, and the destination becomes the source's child
/// with its view filling the container view.
struct EmbedSegue {
    std::string identifier;
    /// A scene of the same storyboard.
    std::string destination;
    /// The source's view that holds the destination's view (an outlet, once `loadView` ran); the
    /// source's own view when not given.
    std::function<std::shared_ptr<View>(ViewController& source)> containerView;
};

/// One scene: code that makes the controller — with its outlets and any extra objects of the
/// scene — and the segues it performs when its view loads. `make` must not load the view: the
/// segues run only for a controller that knows its storyboard, which it learns after `make`.
struct StoryboardScene {
    std::function<std::shared_ptr<ViewController>(StoryboardSceneContext&)> make;
    std::vector<EmbedSegue> segues;
};

/// A storyboard as code: its scenes by identifier and which one is initial.
struct StoryboardDefinition {
    std::optional<std::string> initialScene;
    std::map<std::string, StoryboardScene, std::less<>> scenes;
};

/// A registered storyboard, the stand-in for a compiled storyboard file. Each request builds new
/// controllers:
///
///   1. the scene's `make` builds the controller, connecting outlets and extra objects;
///   2. the controller learns its storyboard and hears `awakeFromNib`;
///   3. the injection hook, when set, runs on the controller, on the other scenes built for it,
///      and on each controller that a navigation controller among them holds — once each;
///   4. the controller is returned. Its segues run later, when its view loads; their
///      destinations are requests of their own to the same storyboard object, so they are
///      injected too.
///
/// Unknown names and identifiers are errors of `ErrorDomain`, not crashes. Registration is
/// process-wide, usually once at start-up; registering a name again replaces its definition for
/// the storyboards made from then on. Main thread only.
class Storyboard : public std::enable_shared_from_this<Storyboard> {
public:
    static constexpr const char* ErrorDomain = "plat.storyboard";
    enum ErrorCode { UnknownStoryboard = 1, UnknownIdentifier = 2, NoInitialViewController = 3 };

    /// Given each controller and extra object the storyboard makes (see above).
    using InjectionHook = std::function<void(const InterfaceObject&)>;

    static void registerStoryboard(std::string name, StoryboardDefinition definition);
    static bool isRegistered(std::string_view name);
    /// A new storyboard object for the registered name; none, with `error` set, when there is none.
    static std::shared_ptr<Storyboard> named(std::string_view name, Error* error = nullptr);

    const std::string& name() const { return m_name; }

    const InjectionHook& injectionHook() const { return m_injectionHook; }
    void setInjectionHook(InjectionHook hook) { m_injectionHook = std::move(hook); }

    std::shared_ptr<ViewController> instantiateInitialViewController(Error* error = nullptr);
    std::shared_ptr<ViewController> instantiateViewController(std::string_view identifier, Error* error = nullptr);

private:
    friend class StoryboardSceneContext;
    friend class ViewController;

    Storyboard(std::string name, std::shared_ptr<const StoryboardDefinition> definition);
    std::shared_ptr<ViewController> build(std::string_view identifier, StoryboardSceneContext::Request& request, Error* error);
    void inject(const InterfaceObject& object, StoryboardSceneContext::Request& request);
    /// Runs the segues of the scene that made `source`, whose view is loading.
    void performSegues(ViewController& source);

    std::string m_name;
    std::shared_ptr<const StoryboardDefinition> m_definition;
    InjectionHook m_injectionHook;
};

}
