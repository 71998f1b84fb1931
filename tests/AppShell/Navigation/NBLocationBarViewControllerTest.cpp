#include "AppShell/Navigation/NBLocationBarViewController.h"

#include "AppShell/Navigation/NBLocationBarTitleButton.h"
#include "AppShell/Navigation/NBLocationBarViewControllerDelegate.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "UIToolkit/NBColorShading.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBImageDropShadowButton.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Navigation/NBQuietScene.h"
#include "tests/AppShell/Navigation/NBLocationBarTestSupport.h"
#include "tests/Support/TestOutput.h"
#include "tests/Support/TextContrast.h"

#include <cmath>
#include <iostream>
#include <map>

using namespace veldrin::test;
using plat::Color;
using plat::ContentSizeCategory;

namespace {

/// Notes each tap with the bar and the button it came with.
class RecordingDelegate final : public NBLocationBarViewControllerDelegate {
public:
    struct Tap {
        std::string which;
        const NBLocationBarViewController* bar;
        const plat::Button* button;
    };
    std::vector<Tap> taps;

    void menuButtonTapped(NBLocationBarViewController& bar, plat::Button& button) override { taps.push_back({ "menu", &bar, &button }); }
    void locationNameButtonTapped(NBLocationBarViewController& bar, plat::Button& button) override { taps.push_back({ "name", &bar, &button }); }
    void plusButtonTapped(NBLocationBarViewController& bar, plat::Button& button) override { taps.push_back({ "plus", &bar, &button }); }
};

/// A delegate that implements none of the taps.
class SilentDelegate final : public NBLocationBarViewControllerDelegate { };

void tap(plat::Control& button) { button.sendActionsForControlEvents(plat::ControlEventTouchUpInside); }

}

class NBLocationBarViewControllerTest : public AppShellTest {
protected:
    /// A bar with its view loaded, as the transition controller holds it.
    static std::shared_ptr<NBLocationBarViewController> loadedBar()
    {
        auto bar = NBLocationBarViewController::create();
        bar->view()->layoutIfNeeded();
        return bar;
    }
    NBLocationBarTitleButton& nameButton(const NBLocationBarViewController& bar) { return *bar.locationNameButton(); }
};

TEST_F(NBLocationBarViewControllerTest, LoadsAFiftyFourPointBarWithTintedSideButtonsAndANamedTitle)
{
    auto bar = NBLocationBarViewController::create();
    auto zurich = makeUserLocation("1", "Zurich");
    bar->setUserLocation(zurich);
    EXPECT_FALSE(bar->isViewLoaded()) << "a location alone does not load the view";

    auto view = bar->view();
    EXPECT_EQ(view->frame(), plat::Rect(0, 0, 320, 54));
    ASSERT_TRUE(bar->navigationBar() && bar->leftButton() && bar->rightButton() && bar->locationNameButton());
    EXPECT_EQ(bar->navigationBar()->frame(), plat::Rect(0, 0, 320, 54));
    EXPECT_TRUE(bar->isLocationBarEnabled());
    EXPECT_TRUE(nameButton(*bar).isEnabled());
    EXPECT_EQ(nameButton(*bar).titleForState(plat::ControlStateNormal), "Zurich");
    EXPECT_EQ(nameButton(*bar).accessibilityLabel(), "Location Name Button");
    EXPECT_EQ(bar->rightButton()->accessibilityLabel(), "Add Location Button");
    EXPECT_EQ(nameButton(*bar).titleColorForState(plat::ControlStateHighlighted), nb_colorWithBrightnessPercentage(NBColor::appTintColor(), 0.4));
    EXPECT_TRUE(nameButton(*bar).titleLabel()->adjustsFontSizeToFitWidth());
    EXPECT_DOUBLE_EQ(nameButton(*bar).titleLabel()->minimumScaleFactor(), 0.8);

    // Menu on the left, add on the right, both as templates in the tint and without shadow; the
    // title between them, centred on the bar below the status bar's band.
    for (const auto& [button, image] : { std::pair { bar->leftButton(), "menu_icon" }, std::pair { bar->rightButton(), "add_icon" } }) {
        SCOPED_TRACE(image);
        EXPECT_TRUE(isImageNamed(button->currentImage(), image));
        ASSERT_TRUE(button->currentImage());
        EXPECT_EQ(button->currentImage()->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate);
        EXPECT_FALSE(button->useShadow());
        EXPECT_GE(button->frame().minY(), plat::Application::statusBarHeight);
        EXPECT_EQ(button->frame().maxY(), 54);
    }
    EXPECT_EQ(bar->leftButton()->frame().minX(), 0);
    EXPECT_EQ(bar->rightButton()->frame().maxX(), 320);
    EXPECT_DOUBLE_EQ(nameButton(*bar).frame().midX(), 160);
    EXPECT_EQ(bar->rightButtonType(), NBLocationBarRightButtonType::Add);

    // The bar stretches with its holder.
    view->setFrame({ 0, 0, 768, 54 });
    view->layoutIfNeeded();
    EXPECT_EQ(bar->rightButton()->frame().maxX(), 768);
    EXPECT_DOUBLE_EQ(nameButton(*bar).frame().midX(), 384);
}

// Per text-size setting: the title's size follows the seven levels (19 / 22 / 25 at the ends and
// the middle), the GPS arrow's lift follows the three classes. Both are right for a bar loaded at
// that setting and for one that hears the setting change.
TEST_F(NBLocationBarViewControllerTest, TitleFontAndArrowLiftFollowTheTextSize)
{
    struct Case {
        ContentSizeCategory category;
        double fontSize;
        double arrowLift;
    };
    const Case cases[] = {
        { ContentSizeCategory::ExtraSmall, 19, 6 },
        { ContentSizeCategory::Medium, 21, 6 },
        { ContentSizeCategory::Large, 22, 7 },
        { ContentSizeCategory::ExtraLarge, 23, 9 },
        { ContentSizeCategory::ExtraExtraExtraLarge, 25, 9 },
        { ContentSizeCategory::AccessibilityExtraExtraExtraLarge, 25, 9 },
    };
    auto listening = loadedBar();
    listening->setUserLocation(makeUserLocation("gps", "Here", true));
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::contentSizeCategoryName(c.category));
        plat::Application::shared().setPreferredContentSizeCategory(c.category);
        auto fresh = loadedBar();
        for (const auto& bar : { fresh, listening }) {
            const auto& title = *nameButton(*bar).titleLabel();
            EXPECT_DOUBLE_EQ(title.font().pointSize(), c.fontSize);
            EXPECT_EQ(title.font(), NBFont::regularAppFontOfSize(c.fontSize)) << "the regular cut";
            EXPECT_EQ(nameButton(*bar).titleColorForState(plat::ControlStateNormal), NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Night))
                << "the tint that reads on the sky (the night's, without a scene to tell)";
            EXPECT_EQ(nameButton(*bar).imageEdgeInsets(), (plat::EdgeInsets { .top = 0, .left = -6, .bottom = c.arrowLift, .right = 0 }));
            EXPECT_EQ(bar->view()->frame().height(), 54);
        }
    }
    // The arrow moves up by half its lift (and left by 3 points, away from the name) and keeps
    // its size.
    plat::Application::shared().setPreferredContentSizeCategory(ContentSizeCategory::Large);
    auto& button = nameButton(*listening);
    button.layoutIfNeeded();
    const plat::Rect arrow = button.imageView()->frame();
    ASSERT_TRUE(button.currentImage());
    const double centredY = (button.bounds().height() - button.currentImage()->size().height) / 2;
    EXPECT_DOUBLE_EQ(arrow.minY(), centredY - 3.5);
    EXPECT_EQ(arrow.size, button.currentImage()->size()) << "moved, not squeezed";
}

TEST_F(NBLocationBarViewControllerTest, TheGpsArrowShowsOnlyForTheGpsLocationTintedWhileEnabled)
{
    auto bar = loadedBar();
    auto here = makeUserLocation("gps", "Here", true);
    auto zurich = makeUserLocation("1", "Zurich");

    bar->setUserLocation(here);
    ASSERT_TRUE(isImageNamed(nameButton(*bar).currentImage(), "gps_icon"));
    EXPECT_EQ(nameButton(*bar).currentImage()->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(nameButton(*bar).titleForState(plat::ControlStateNormal), "Here");

    bar->setUserLocation(zurich);
    EXPECT_FALSE(nameButton(*bar).currentImage());
    EXPECT_EQ(nameButton(*bar).titleForState(plat::ControlStateNormal), "Zurich");

    // Disabled, the arrow is drawn in its own white, like the disabled title.
    bar->setLocationBarEnabled(false);
    bar->setUserLocation(here);
    ASSERT_TRUE(isImageNamed(nameButton(*bar).currentImage(), "gps_icon"));
    EXPECT_EQ(nameButton(*bar).currentImage()->renderingMode(), plat::ImageRenderingMode::AlwaysOriginal);

    // A GPS location given before the view loads has its arrow once it does.
    auto early = NBLocationBarViewController::create();
    early->setUserLocation(here);
    early->view();
    ASSERT_TRUE(isImageNamed(nameButton(*early).currentImage(), "gps_icon"));
    EXPECT_EQ(nameButton(*early).currentImage()->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate);
}

TEST_F(NBLocationBarViewControllerTest, OnlyAnotherLocationObjectChangesTheTitleAndADisabledBarStaysDisabled)
{
    auto bar = loadedBar();
    auto zurich = makeUserLocation("1", "Zurich");
    bar->setUserLocation(zurich);
    nameButton(*bar).setTitle("marker");

    bar->setUserLocation(zurich);
    EXPECT_EQ(nameButton(*bar).titleForState(plat::ControlStateNormal), "marker") << "the location already shown is left alone";

    auto sameKeyNewName = makeUserLocation("1", "Zürich");
    ASSERT_EQ(*sameKeyNewName, *zurich) << "equal by identifier";
    bar->setUserLocation(sameKeyNewName);
    EXPECT_EQ(bar->userLocation(), sameKeyNewName);
    EXPECT_EQ(nameButton(*bar).titleForState(plat::ControlStateNormal), "Zürich") << "another object is another location";

    bar->setLocationBarEnabled(false);
    bar->setUserLocation(makeUserLocation("2", "Geneva"));
    EXPECT_EQ(nameButton(*bar).titleForState(plat::ControlStateNormal), "Geneva");
    EXPECT_FALSE(nameButton(*bar).isEnabled());
    EXPECT_FALSE(bar->isLocationBarEnabled());

    bar->setUserLocation(nullptr);
    EXPECT_EQ(nameButton(*bar).titleForState(plat::ControlStateNormal), std::nullopt) << "no location, no name";
    EXPECT_FALSE(nameButton(*bar).currentImage());
}

TEST_F(NBLocationBarViewControllerTest, RightButtonShowsAddOrCloseAndChangesOnlyOnANewType)
{
    auto bar = loadedBar();
    auto& right = *bar->rightButton();

    bar->setRightButtonType(NBLocationBarRightButtonType::Close);
    EXPECT_TRUE(isImageNamed(right.currentImage(), "close_icon"));
    EXPECT_EQ(right.currentImage()->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(bar->rightButtonType(), NBLocationBarRightButtonType::Close);

    auto marker = plat::Image::solidColor(Color::black(), { 2, 2 });
    right.setImage(marker);
    bar->setRightButtonType(NBLocationBarRightButtonType::Close);
    EXPECT_EQ(right.currentImage(), marker) << "the same type twice changes the image once";

    bar->setRightButtonType(static_cast<NBLocationBarRightButtonType>(2));
    EXPECT_FALSE(right.currentImage()) << "an unknown type shows nothing";
    EXPECT_EQ(static_cast<int>(bar->rightButtonType()), 2);

    bar->setRightButtonType(NBLocationBarRightButtonType::Add);
    EXPECT_TRUE(isImageNamed(right.currentImage(), "add_icon"));
    EXPECT_EQ(right.currentImage()->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate);

    // A type set before the view loads is what the loaded bar shows.
    auto early = NBLocationBarViewController::create();
    early->setRightButtonType(NBLocationBarRightButtonType::Close);
    early->view();
    EXPECT_TRUE(isImageNamed(early->rightButton()->currentImage(), "close_icon"));
}

// Enabled, disabled and white: the background's veil, the title's colour while disabled (none: the
// tint's) and whether the name takes taps. The background animates and the title cross-dissolves,
// both over 0.3 s.
TEST_F(NBLocationBarViewControllerTest, EnabledDisabledAndWhiteLooksAnimateIntoPlace)
{
    struct Case {
        const char* look;
        std::function<void(NBLocationBarViewController&)> apply;
        Color background;
        std::optional<Color> titleColor;
        bool nameEnabled;
    };
    const Case cases[] = {
        { "disabled", [](auto& bar) { bar.setLocationBarEnabled(false); }, Color::fromWhite(1, 0), Color::white(), false },
        { "enabled", [](auto& bar) { bar.setLocationBarEnabled(true); }, Color::fromWhite(1, 0.08), std::nullopt, true },
        { "white", [](auto& bar) { bar.makeLocationBarBackgroundColorWhite(); }, Color::fromWhite(1, 0.8), std::nullopt, true },
        { "disabled again", [](auto& bar) { bar.setLocationBarEnabled(false); }, Color::fromWhite(1, 0), Color::white(), false },
    };
    auto host = skyBackdrop({ 320, 54 }, nullptr);
    auto bar = loadedBar();
    host->addSubview(bar->view());
    advance(1);
    EXPECT_EQ(bar->navigationBar()->backgroundColor(), Color::fromWhite(1, 0.08)) << "enabled after loading";

    for (const auto& c : cases) {
        SCOPED_TRACE(c.look);
        const Color before = *bar->navigationBar()->backgroundColor();
        c.apply(*bar);
        auto& name = nameButton(*bar);
        EXPECT_EQ(bar->navigationBar()->backgroundColor(), c.background) << "the model value at once";
        // On the white veil the tint reads as it is; on the sky, in its colour that reads there.
        const Color tint = c.background.alpha > 0.5 ? NBColor::appTintColor() : NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Night);
        EXPECT_EQ(name.titleColorForState(plat::ControlStateDisabled), c.titleColor.value_or(tint));
        EXPECT_EQ(name.hasOwnTintColor(), c.titleColor.has_value());
        EXPECT_EQ(name.tintColor(), c.titleColor.value_or(tint));
        EXPECT_EQ(name.isEnabled(), c.nameEnabled);
        const auto* dissolve = name.layer()->animation("transition");
        ASSERT_TRUE(dissolve) << "the title cross-dissolves";
        EXPECT_DOUBLE_EQ(dissolve->duration, 0.3);

        advance(0.15);
        auto drawn = bar->navigationBar()->layer()->presentationLayer()->backgroundColor();
        ASSERT_TRUE(drawn);
        if (before.alpha != c.background.alpha) {
            EXPECT_GT(std::abs(drawn->alpha - before.alpha), 0.001) << "on its way";
            EXPECT_GT(std::abs(drawn->alpha - c.background.alpha), 0.001) << "not there yet";
        }
        advance(0.16);
        EXPECT_FALSE(name.layer()->animation("transition"));
        EXPECT_EQ(bar->navigationBar()->layer()->presentationLayer()->backgroundColor(), c.background);
    }
}

TEST_F(NBLocationBarViewControllerTest, MenuAndPlusButtonsHideAndShowTogether)
{
    auto bar = loadedBar();
    bar->setMenuAndPlusButtonsHidden(true);
    EXPECT_TRUE(bar->leftButton()->isHidden());
    EXPECT_TRUE(bar->rightButton()->isHidden());
    EXPECT_FALSE(nameButton(*bar).isHidden());
    bar->setMenuAndPlusButtonsHidden(false);
    EXPECT_FALSE(bar->leftButton()->isHidden());
    EXPECT_FALSE(bar->rightButton()->isHidden());
}

TEST_F(NBLocationBarViewControllerTest, TapsReachTheDelegateWithTheirButtonAndNothingElseHappensWithout)
{
    auto bar = loadedBar();
    // No delegate, a delegate that listens to none of the taps, a delegate gone: nothing happens.
    tap(*bar->leftButton());
    auto silent = std::make_shared<SilentDelegate>();
    bar->setDelegate(silent);
    tap(*bar->leftButton());
    tap(nameButton(*bar));
    tap(*bar->rightButton());

    auto delegate = std::make_shared<RecordingDelegate>();
    bar->setDelegate(delegate);
    tap(*bar->leftButton());
    tap(nameButton(*bar));
    tap(*bar->rightButton());
    ASSERT_EQ(delegate->taps.size(), 3u);
    EXPECT_EQ(delegate->taps[0].which, "menu");
    EXPECT_EQ(delegate->taps[0].button, bar->leftButton().get());
    EXPECT_EQ(delegate->taps[1].which, "name");
    EXPECT_EQ(delegate->taps[1].button, bar->locationNameButton().get());
    EXPECT_EQ(delegate->taps[2].which, "plus");
    EXPECT_EQ(delegate->taps[2].button, bar->rightButton().get());
    for (const auto& t : delegate->taps)
        EXPECT_EQ(t.bar, bar.get());

    // The bar holds its delegate weakly.
    std::weak_ptr<RecordingDelegate> weak = delegate;
    delegate.reset();
    EXPECT_TRUE(weak.expired());
    tap(*bar->leftButton());
}

TEST_F(NBLocationBarViewControllerTest, DrawsACrispCentredTitleWithTheTintedArrowAndButtons)
{
    auto bar = loadedBar();
    bar->setUserLocation(makeUserLocation("gps", "Zurich", true));
    auto host = skyBackdrop({ 320, 54 }, bar->view());
    advance(1);
    host->layoutIfNeeded();

    plat::LayerRenderer renderer({ 320, 54 }, 2);
    auto picture = renderer.render(*host->layer());
    ASSERT_TRUE(picture);
    const auto file = veldrin::test::testOutputFolder("NBLocationBarViewControllerTest") / "NBLocationBarViewController.png";
    ASSERT_TRUE(picture->writePNG(file));
    std::cout << "[ picture  ] " << file.string() << "\n";

    // Ink in the app's tint as it reads on the sky: in the menu glyph, the plus, the title and the
    // arrow; the title and arrow as a group centred on the bar.
    const Color tint = NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Night);
    const auto isTint = [&](const Color& c) { return std::abs(c.red - tint.red) < 0.05 && std::abs(c.green - tint.green) < 0.05 && std::abs(c.blue - tint.blue) < 0.05; };
    const auto tintedIn = [&](const plat::Rect& points) {
        double minX = 1e9, maxX = -1;
        for (int y = int(points.minY() * 2); y < int(points.maxY() * 2); ++y) {
            for (int x = int(points.minX() * 2); x < int(points.maxX() * 2); ++x) {
                if (isTint(picture->pixelColor(x, y))) {
                    minX = std::min(minX, x / 2.0);
                    maxX = std::max(maxX, x / 2.0);
                }
            }
        }
        return std::pair { minX, maxX };
    };
    auto menu = bar->leftButton()->convertRectTo(bar->leftButton()->imageView()->frame(), host.get());
    EXPECT_GE(tintedIn(menu).second, 0) << "the menu glyph is drawn in the tint";
    auto plus = bar->rightButton()->convertRectTo(bar->rightButton()->imageView()->frame(), host.get());
    EXPECT_GE(tintedIn(plus).second, 0) << "the plus is drawn in the tint";
    auto [left, right] = tintedIn({ 50, 20, 220, 34 });
    ASSERT_GE(right, 0) << "the title is drawn in the tint";
    EXPECT_NEAR((left + right) / 2, 160, 4) << "arrow and name centred together";
    auto arrow = nameButton(*bar).convertRectTo(nameButton(*bar).imageView()->frame(), host.get());
    EXPECT_GE(tintedIn(arrow).second, 0) << "the arrow is tinted";
}

// The bar's veil is faint: its title reads at 4.5:1 against what lies right around its letters,
// its glyphs at 3:1, in the tint's colour for the sky: by night over the night sky, grey cloud and
// snow on its halo; by day, where the sky is bright enough (clear, fog), over the sky's darkest and
// brightest ground by its own colour, and on a grey day (snow) over the grey and the plain day
// field on a soft shade. Disabled, over an overlay, it is white: by night on the overlay's dark
// panel by its colour, by day, over the brightness of the blurred day sky, on its halo.
TEST_F(NBLocationBarViewControllerTest, TheTitleReadsOverEachSky)
{
    auto bar = loadedBar();
    // The GPS location, so its arrow shows beside the title.
    bar->setUserLocation(makeUserLocation("gps", "Boulder", true));
    struct Case {
        const char* ground;
        NBSky sky;
        bool enabled;
        Color backdrop;
        bool haloed;
    };
    const Case cases[] = {
        { "the night sky", NBSky::Night, true, NBColor::nightSkyColor(), true },
        { "grey cloud at night", NBSky::Night, true, Color::fromWhite(0.45), true },
        { "snow at night", NBSky::Night, true, Color::fromWhite(0.9), true },
        { "the day sky", NBSky::Day, true, NBColor::daySkyColor(), false },
        { "white cloud by day", NBSky::Day, true, Color::fromWhite(0.9), false },
        { "the blue above the fog", NBSky::day(0.278, 0.958), true, Color::fromRGB(107 / 255.0, 161 / 255.0, 190 / 255.0), false },
        { "fog", NBSky::day(0.278, 0.958), true, Color::fromWhite(0.97), false },
        { "a grey day of snow", NBSky::day(0.122, 0.386), true, Color::fromWhite(0.38), true },
        { "the day field on a grey day", NBSky::day(0.122, 0.386), true, NBColor::daySkyColor(), true },
        { "an overlay by night", NBSky::Night, false, NBColor::nightSkyColor(), false },
        { "an overlay by day", NBSky::Day, false, NBColor::daySkyColor(), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ground);
        bar->setSky(c.sky);
        bar->setLocationBarEnabled(c.enabled);
        advance(1);
        const Color title = c.enabled ? NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), c.sky) : Color::white();
        const Color glyphs = NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), c.sky);
        EXPECT_EQ(nameButton(*bar).titleLabel()->layer()->shadowOpacity() > 0, c.haloed) << "a halo only where it is needed";
        auto host = plat::View::create({ 0, 0, 320, 54 });
        host->setBackgroundColor(c.backdrop);
        host->setTintColor(NBColor::appTintColor());
        host->addSubview(bar->view());
        host->layoutIfNeeded();
        plat::LayerRenderer renderer({ 320, 54 }, 2);
        auto picture = renderer.render(*host->layer());
        ASSERT_TRUE(picture);
        EXPECT_GE(veldrin::test::textContrast(*picture, { 50, 20, 220, 34 }, title), 4.5);
        const auto& arrow = *nameButton(*bar).imageView();
        EXPECT_GE(veldrin::test::textContrast(*picture, arrow.convertRectTo(arrow.bounds(), host.get()).insetBy(-2, -2), title, 0.08), 3.0)
            << "the GPS arrow";
        // The tinted menu and + glyphs beside it read there too.
        EXPECT_GE(veldrin::test::textContrast(*picture, { 0, 20, 50, 34 }, glyphs, 0.08), 3.0) << "menu";
        EXPECT_GE(veldrin::test::textContrast(*picture, { 270, 20, 50, 34 }, glyphs, 0.08), 3.0) << "+";
        bar->view()->removeFromSuperview();
    }
}

// The bar follows the sky the scene shows for the location it names: when it is given a location,
// and when the scene says it showed that location's sky anew (by the location's key, so the GPS
// location and a saved one of the same place both follow it).
TEST_F(NBLocationBarViewControllerTest, FollowsTheSkyTheSceneShowsForItsLocation)
{
    struct SkyScene : NBQuietScene {
        std::map<std::string, NBSky> skies;
        NBSky skyForLocation(const NBUserLocation& location) const override { return skies.at(location.key().value_or("")); }
    };
    auto scene = std::make_shared<SkyScene>();
    scene->skies = { { "day", NBSky::Day }, { "night", NBSky::Night } };
    auto bar = loadedBar();
    bar->setUserLocation(makeUserLocation("night", "Boulder"));
    EXPECT_EQ(bar->sky(), NBSky::Night);
    bar->setAnimationViewController(scene);
    const auto tint = [&] { return nameButton(*bar).titleColorForState(plat::ControlStateNormal); };
    EXPECT_EQ(tint(), NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Night));

    bar->setUserLocation(makeUserLocation("day", "Tokyo", true));
    EXPECT_EQ(bar->sky(), NBSky::Day) << "another location, another sky";
    EXPECT_EQ(tint(), NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Day));
    EXPECT_EQ(nameButton(*bar).titleLabel()->layer()->shadowOpacity(), 0);

    scene->skies.insert_or_assign("day", NBSky::Night);
    auto post = [](const std::string& key) {
        plat::NotificationCenter::defaultCenter().post(NBAnimationViewController::SkyDidChangeNotification, nullptr,
            { { NBAnimationViewController::SkyLocationKeyKey, key } });
    };
    post("night");
    EXPECT_EQ(bar->sky(), NBSky::Day) << "another location's sky changed";
    post("day");
    EXPECT_EQ(bar->sky(), NBSky::Night) << "night fell where the bar looks";
    EXPECT_EQ(tint(), NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Night));
    EXPECT_GT(nameButton(*bar).titleLabel()->layer()->shadowOpacity(), 0);

    // With no location the scene shows its bare day field: the glyphs take the day's colour, which
    // reads there by itself.
    bar->setUserLocation(nullptr);
    EXPECT_EQ(bar->sky(), NBSky::Day);
    EXPECT_EQ(bar->view()->tintColor(), NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Day));
    EXPECT_EQ(bar->rightButton()->imageView()->layer()->shadowOpacity(), 0) << "no ring round the +";
    bar->setUserLocation(makeUserLocation("night", "Boulder"));

    scene.reset();
    post("day");
    EXPECT_EQ(bar->sky(), NBSky::Night) << "the scene gone, the bar keeps its sky";
}
