/*
 * Registers two small storyboards and checks how controllers are built from them, woken, joined by
 * embed segues and passed to an injection hook. The scenes write their lifecycle calls into one
 * shared log, and the hook writes what it receives into another, so most checks compare an exact
 * order of entries. A request wakes a controller without loading its view; asking for the view
 * then runs the segues. Each test registers the storyboards again in SetUp, so the makers write
 * into that test's log.
 */
#include "Platform/UI/Storyboard.h"

#include "Platform/UI/DrawerController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/View.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

using Log = std::vector<std::string>;

class Scene : public ViewController {
public:
    Scene(std::string name, std::shared_ptr<Log> log)
        : name(std::move(name))
        , m_log(std::move(log))
    {
    }
    void awakeFromNib() override { add("awakeFromNib"); }
    void viewDidLoad() override { add("viewDidLoad"); }
    // Adds a mark when the destination's view is already loaded. The expected entries have no such
    // mark, so they also prove that a segue is prepared before the child's view loads. A
    // destination of another type is logged as "?".
    void prepareForSegue(const std::string& identifier, const std::shared_ptr<ViewController>& destination) override
    {
        auto named = std::dynamic_pointer_cast<Scene>(destination);
        add("prepareForSegue " + identifier + " → " + (named ? named->name : "?") + (destination->isViewLoaded() ? " (loaded)" : ""));
    }

    const std::string name;

protected:
    void add(const std::string& event) { m_log->push_back(name + "." + event); }

private:
    // Shared with the fixture and the other scenes, so that events of different controllers fall
    // into one sequence.
    std::shared_ptr<Log> m_log;
};

// An extra object of a scene, handed to its controller by an outlet.
struct CloudSync {
    // Set only by the hook in injectingStoryboard, so it stays false when a storyboard has no
    // hook.
    bool injected { false };
};

// The root scene: two container views that embed segues fill.
class Root : public Scene {
public:
    using Scene::Scene;
    // The containers must exist when this returns, because the embed segues look them up on the
    // loaded controller. The base call comes first, since it provides the view they are added to.
    void loadView() override
    {
        ViewController::loadView();
        navigationContainer = View::create({ 0, 20, 320, 500 });
        adContainer = View::create({ 0, 520, 320, 48 });
        view()->addSubview(navigationContainer);
        view()->addSubview(adContainer);
    }
    std::shared_ptr<View> navigationContainer;
    std::shared_ptr<View> adContainer;
    std::shared_ptr<CloudSync> cloudSync;
};

// The initial scene, as the app's deck: it asks its storyboard for its two sides once it is made.
class Deck : public DrawerController {
public:
    // Needs storyboard() to be set before the controller is woken. Both requests are complete when
    // this returns, so the sides are built, woken and injected before the deck itself reaches the
    // hook.
    void awakeFromNib() override
    {
        setCenterController(storyboard()->instantiateViewController("CenterViewController"));
        setLeftController(storyboard()->instantiateViewController("DeckLeftNavigationController"));
    }
};

class StoryboardTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // A lambda can't capture a member by itself, so log = log copies the shared pointer. The
        // registered makers then keep the log alive without holding on to the fixture. The name is
        // captured as a bare pointer, which is enough for string literals.
        auto scene = [log = log](const char* name) {
            return StoryboardScene { .make = [log, name](StoryboardSceneContext&) { return std::make_shared<Scene>(name, log); } };
        };
        StoryboardDefinition main {
            .initialScene = "Deck",
            .scenes = {
                { "Deck", { .make = [](StoryboardSceneContext&) { return std::make_shared<Deck>(); } } },
                { "CenterViewController",
                    { .make = [log = log](StoryboardSceneContext& context) {
                         auto root = std::make_shared<Root>("root", log);
                         root->cloudSync = std::make_shared<CloudSync>();
                         // The extra object is no controller, so the maker has to hand it to the
                         // context for the hook to see it. It does so before returning root, which
                         // puts "cloud" ahead of "root" in the injected list.
                         context.inject(root->cloudSync);
                         return root;
                     },
                        .segues = {
                            { "ToAppNavigationViewController", "AppNavigation", [](ViewController& source) { return static_cast<Root&>(source).navigationContainer; } },
                            { "ToAdAndBrandingViewController", "AdAndBranding", [](ViewController& source) { return static_cast<Root&>(source).adContainer; } },
                        } } },
                { "AppNavigation", scene("appNavigation") },
                { "AdAndBranding", scene("adAndBranding") },
                { "Menu", scene("menu") },
                { "DeckLeftNavigationController",
                    { .make = [](StoryboardSceneContext& context) { return NavigationController::create(context.instantiate("Menu")); } } },
                { "DirectNavigation",
                    { .make = [log = log](StoryboardSceneContext&) { return NavigationController::create(std::make_shared<Scene>("direct", log)); } } },
            },
        };
        Storyboard::registerStoryboard("Main", std::move(main));
        Storyboard::registerStoryboard("NoInitial", { .scenes = { { "Only", scene("only") } } });
    }

    // Storyboard::named gives a new object for each call, so the hook stays with this storyboard
    // and doesn't affect the others. Root derives from Scene and is therefore logged by its name.
    // An object of an unforeseen type adds "?", which would break the expected list.
    std::shared_ptr<Storyboard> injectingStoryboard()
    {
        auto storyboard = Storyboard::named("Main");
        storyboard->setInjectionHook([injected = injected](const InterfaceObject& object) {
            if (auto scene = object.as<Scene>())
                injected->push_back(scene->name);
            else if (auto deck = object.as<Deck>())
                injected->push_back("deck");
            else if (auto navigation = object.as<NavigationController>())
                injected->push_back("navigation");
            else if (auto cloud = object.as<CloudSync>()) {
                cloud->injected = true;
                injected->push_back("cloud");
            } else
                injected->push_back("?");
        });
        return storyboard;
    }

    // Empties the vector in place and returns the old entries, so the makers that share it go on
    // writing to the same log.
    Log take() { return std::exchange(*log, {}); }

    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<Log> injected = std::make_shared<Log>();
};

TEST_F(StoryboardTest, UnknownNamesAndIdentifiersAreErrorsNotCrashes)
{
    struct Case {
        const char* name;
        // The void pointer lets requests for storyboards and for controllers share one table, as
        // only null is checked.
        std::function<std::shared_ptr<void>(Error&)> request;
        Storyboard::ErrorCode code;
        const char* mentions;
    };
    const Case cases[] = {
        { "unknown storyboard", [](Error& e) { return Storyboard::named("Mian", &e); }, Storyboard::UnknownStoryboard, "\"Mian\"" },
        { "unknown identifier", [](Error& e) { return Storyboard::named("Main")->instantiateViewController("CentreViewController", &e); },
            Storyboard::UnknownIdentifier, "\"CentreViewController\"" },
        { "no initial controller", [](Error& e) { return Storyboard::named("NoInitial")->instantiateInitialViewController(&e); },
            Storyboard::NoInitialViewController, "\"NoInitial\"" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Error error;
        EXPECT_EQ(c.request(error), nullptr);
        EXPECT_EQ(error.domain, Storyboard::ErrorDomain);
        EXPECT_EQ(error.code, c.code);
        // The message has to quote the name that failed, so that a misspelt one can be found from
        // the error text.
        EXPECT_NE(error.localizedDescription().find(c.mentions), std::string::npos) << error.localizedDescription();
    }
    EXPECT_TRUE(Storyboard::isRegistered("Main"));
    EXPECT_FALSE(Storyboard::isRegistered("Mian"));
    EXPECT_EQ(Storyboard::named("Mian"), nullptr); // no error asked for: still no crash
}

TEST_F(StoryboardTest, EachRequestBuildsNewAwakeControllersThatKnowTheirStoryboard)
{
    auto storyboard = Storyboard::named("Main");
    auto first = std::dynamic_pointer_cast<Root>(storyboard->instantiateViewController("CenterViewController"));
    auto second = std::dynamic_pointer_cast<Root>(storyboard->instantiateViewController("CenterViewController"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_NE(first->cloudSync, second->cloudSync);
    EXPECT_NE(Storyboard::named("Main"), storyboard);
    EXPECT_EQ(first->storyboard(), storyboard);
    EXPECT_FALSE(first->isViewLoaded());
    EXPECT_FALSE(first->cloudSync->injected); // no hook set
    // Two requests, two wake-ups and nothing else: a viewDidLoad here would mean that building a
    // controller loads its view.
    EXPECT_EQ(take(), (Log { "root.awakeFromNib", "root.awakeFromNib" }));

    auto deck = std::dynamic_pointer_cast<Deck>(storyboard->instantiateInitialViewController());
    ASSERT_TRUE(deck);
    EXPECT_TRUE(std::dynamic_pointer_cast<Root>(deck->centerController()));
    auto navigation = std::dynamic_pointer_cast<NavigationController>(deck->leftController());
    ASSERT_TRUE(navigation);
    // The menu is made by a nested request in the navigation scene's maker, yet it must know the
    // same storyboard as a controller asked for directly.
    auto menu = std::dynamic_pointer_cast<Scene>(navigation->topViewController());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->name, "menu");
    EXPECT_EQ(menu->storyboard(), storyboard);
}

TEST_F(StoryboardTest, EmbedSeguesRunWhileTheViewLoadsBeforeViewDidLoad)
{
    auto root = std::dynamic_pointer_cast<Root>(Storyboard::named("Main")->instantiateViewController("CenterViewController"));
    // Drops the entry from waking root, so the list below holds only what loading the view causes.
    take();
    // Loading runs the segues in their registered order. For each one the child is built and
    // woken, the source is told, and then the child's view loads inside its container. Only after
    // both does root get its viewDidLoad.
    root->view();
    EXPECT_EQ(take(), (Log {
                          "appNavigation.awakeFromNib",
                          "root.prepareForSegue ToAppNavigationViewController → appNavigation",
                          "appNavigation.viewDidLoad",
                          "adAndBranding.awakeFromNib",
                          "root.prepareForSegue ToAdAndBrandingViewController → adAndBranding",
                          "adAndBranding.viewDidLoad",
                          "root.viewDidLoad",
                      }));

    auto& children = root->childViewControllers();
    ASSERT_EQ(children.size(), 2u);
    struct Embedded {
        std::shared_ptr<ViewController> child;
        std::shared_ptr<View> container;
    };
    for (auto& e : { Embedded { children[0], root->navigationContainer }, Embedded { children[1], root->adContainer } }) {
        EXPECT_EQ(e.child->parentViewController(), root);
        EXPECT_EQ(e.child->view()->superview(), e.container);
        // The child fills its container in the container's own coordinates: the first frame is {
        // 0, 0, 320, 500 }, without the container's offset of 20.
        EXPECT_EQ(e.child->view()->frame(), e.container->bounds());
    }
    root->view(); // loaded once: no second round of segues
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(root->childViewControllers().size(), 2u);
}

TEST_F(StoryboardTest, InjectionHookReachesEveryControllerAndObjectOnce)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ViewController>(Storyboard&)> request;
        Log expected;
    };
    // A navigation controller comes before the controller inside it. That holds for "direct" too,
    // which its maker creates by hand and not through the context, so the hook must also reach the
    // controllers a container holds.
    const Case cases[] = {
        // The deck's sides are requests of their own, made while the deck wakes up.
        { "initial", [](Storyboard& s) { return s.instantiateInitialViewController(); }, { "cloud", "root", "navigation", "menu", "deck" } },
        { "identified", [](Storyboard& s) { return s.instantiateViewController("AdAndBranding"); }, { "adAndBranding" } },
        { "navigation built from a scene", [](Storyboard& s) { return s.instantiateViewController("DeckLeftNavigationController"); },
            { "navigation", "menu" } },
        { "navigation built around a plain controller", [](Storyboard& s) { return s.instantiateViewController("DirectNavigation"); },
            { "navigation", "direct" } },
        { "segue destinations when the view loads",
            [](Storyboard& s) {
                auto root = s.instantiateViewController("CenterViewController");
                root->view();
                return root;
            },
            { "cloud", "root", "appNavigation", "adAndBranding" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hooks of all cases write into the same list, so it has to be emptied before the next
        // request.
        injected->clear();
        auto storyboard = injectingStoryboard();
        ASSERT_TRUE(c.request(*storyboard));
        EXPECT_EQ(*injected, c.expected);
    }

    // The extra object was injected before its controller came back.
    auto root = std::dynamic_pointer_cast<Root>(injectingStoryboard()->instantiateViewController("CenterViewController"));
    ASSERT_TRUE(root && root->cloudSync);
    EXPECT_TRUE(root->cloudSync->injected);
}

}
