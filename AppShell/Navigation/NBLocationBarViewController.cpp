#include "AppShell/Navigation/NBLocationBarViewController.h"

#include "AppShell/Navigation/NBAnimationViewController.h"
#include "AppShell/Navigation/NBLocationBarTitleButton.h"
#include "AppShell/Navigation/NBLocationBarViewControllerDelegate.h"
#include "Locations/NBUserLocation.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBApplicationAdditions.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBColorShading.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBImageAdditions.h"
#include "UIToolkit/NBImageDropShadowButton.h"
#include "UIToolkit/NBSkyTextHalo.h"

namespace {

// The bar's own look: a faint white veil over the scene while enabled, none while disabled, and a
// strong one behind overlays that ask for it.
constexpr plat::Color enabledBackground = plat::Color::fromWhite(1, 0.08);
constexpr plat::Color disabledBackground = plat::Color::fromWhite(1, 0);
constexpr plat::Color whiteBackground = plat::Color::fromWhite(1, 0.8);

// Where the nib puts things: the status bar's band on top, the buttons in the 34 points below it.
constexpr double statusBarBand = 20;
constexpr double sideButtonWidth = 50;

std::optional<std::string> preferredName(const NBUserLocation* userLocation)
{
    if (!userLocation || !userLocation->location())
        return std::nullopt;
    return userLocation->location()->preferredName();
}

std::shared_ptr<const plat::Image> rightButtonImage(NBLocationBarRightButtonType type)
{
    switch (type) {
    case NBLocationBarRightButtonType::Add:
        return nb_tintedImageNamed("add_icon");
    case NBLocationBarRightButtonType::Close:
        return nb_tintedImageNamed("close_icon");
    }
    return nullptr;
}

}

std::shared_ptr<NBLocationBarViewController> NBLocationBarViewController::create()
{
    return std::make_shared<NBLocationBarViewController>();
}

NBLocationBarViewController::NBLocationBarViewController() = default;
NBLocationBarViewController::~NBLocationBarViewController() = default;

// The nib "NBLocationBarViewController", as code: the background view, the menu button, the title
// button and the right button, with their outlets and actions.
void NBLocationBarViewController::registerNib()
{
    plat::NibRegistry::registerNib(NibName, [](plat::Nib& nib) {
        auto owner = nib.owner<NBLocationBarViewController>();
        const double width = plat::Screen::mainBounds().width();
        const double buttonHeight = BarHeight - statusBarBand;

        auto view = plat::View::create({ 0, 0, width, BarHeight });
        view->setAutoresizingMask(plat::AutoresizingFlexibleWidth);

        auto background = plat::View::create(view->bounds());
        background->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
        view->addSubview(background);

        auto left = NBImageDropShadowButton::createFromNib({ 0, statusBarBand, sideButtonWidth, buttonHeight });
        left->setAutoresizingMask(plat::AutoresizingFlexibleRightMargin);
        left->setImage(plat::Image::named("menu_icon"));
        view->addSubview(left);

        auto title = NBLocationBarTitleButton::create({ sideButtonWidth, statusBarBand, width - 2 * sideButtonWidth, buttonHeight });
        title->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        view->addSubview(title);

        auto right = NBImageDropShadowButton::createFromNib({ width - sideButtonWidth, statusBarBand, sideButtonWidth, buttonHeight });
        right->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin);
        view->addSubview(right);

        left->awakeFromNib();
        right->awakeFromNib();
        nib.addTopLevelObject(view);
        if (!owner)
            return;
        // The right button starts with the image of the type already stored.
        right->setImage(rightButtonImage(owner->m_rightButtonType));
        left->addTarget(std::weak_ptr(owner), &NBLocationBarViewController::menuButtonTapped, plat::ControlEventTouchUpInside);
        title->addTarget(std::weak_ptr(owner), &NBLocationBarViewController::locationNameButtonTapped, plat::ControlEventTouchUpInside);
        right->addTarget(std::weak_ptr(owner), &NBLocationBarViewController::plusButtonTapped, plat::ControlEventTouchUpInside);
        owner->m_navigationBar = background;
        owner->m_leftButton = left;
        owner->m_locationNameButton = title;
        owner->m_rightButton = right;
    });
}

void NBLocationBarViewController::loadView()
{
    static const bool registered = (registerNib(), true);
    (void)registered;
    auto self = std::static_pointer_cast<NBLocationBarViewController>(shared_from_this());
    auto nib = plat::NibRegistry::load(NibName, plat::InterfaceObject(self));
    setView(nib ? nib->firstTopLevelObject<plat::View>() : nullptr);
}

void NBLocationBarViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    std::weak_ptr<NBLocationBarViewController> weakSelf = std::static_pointer_cast<NBLocationBarViewController>(shared_from_this());
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakSelf](const plat::Notification&) {
            if (auto self = weakSelf.lock())
                self->updateFonts();
        });
    updateFonts();

    m_leftButton->setUseShadow(false);
    m_rightButton->setUseShadow(false);

    m_locationNameButton->setTitle(preferredName(m_userLocation.get()));
    m_locationNameButton->setTitleColor(nb_colorWithBrightnessPercentage(NBColor::appTintColor(), 0.4), plat::ControlStateHighlighted);
    m_locationNameButton->setAccessibilityLabel(plat::resources::localizedString("Location Name Button"));
    m_locationNameButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    m_locationNameButton->titleLabel()->setMinimumScaleFactor(0.8);

    m_navigationBar->setBackgroundColor(enabledBackground);

    // Both side images take the title's colour and halo.
    for (const auto& button : { m_leftButton, m_rightButton }) {
        if (auto image = button->currentImage())
            button->setImage(image->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate));
    }
    m_rightButton->setAccessibilityLabel(plat::resources::localizedString("Add Location Button"));

    setLocationBarEnabled(true);
    // A GPS location given before the view loaded shows its arrow as well as its name.
    if (m_userLocation && m_userLocation->isGeoLocation())
        changeLocationBarTitleWithUserLocation(m_userLocation);
}

void NBLocationBarViewController::updateFonts()
{
    if (!m_locationNameButton)
        return;
    m_locationNameButton->setTitleColor(m_titleTint);
    m_locationNameButton->titleLabel()->setFont(NBFont::regularAppFontWithMinSize(19, 22, 25));
    // The arrow sits level with the letters, which sit higher in the line as the text grows.
    static constexpr double arrowLift[] = { 6, 7, 9 };
    const int sizeClass = nb_applicationContentSize();
    if (sizeClass >= 0 && sizeClass < 3)
        m_locationNameButton->setImageEdgeInsets({ .top = 0, .left = -6, .bottom = arrowLift[sizeClass], .right = 0 });
    m_locationNameButton->setNeedsLayout();
}

void NBLocationBarViewController::setUserLocation(std::shared_ptr<NBUserLocation> userLocation)
{
    if (userLocation == m_userLocation)
        return;
    m_userLocation = std::move(userLocation);
    updateSky();
    if (!m_locationNameButton)
        return;
    const bool wasDisabled = !m_locationNameButton->isEnabled();
    if (wasDisabled)
        m_locationNameButton->setEnabled(true);
    changeLocationBarTitleWithUserLocation(m_userLocation);
    if (wasDisabled)
        m_locationNameButton->setEnabled(false);
}

void NBLocationBarViewController::changeLocationBarTitleWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation)
{
    if (!m_locationNameButton)
        return;
    std::shared_ptr<const plat::Image> arrow;
    if (userLocation && userLocation->isGeoLocation()) {
        if (auto image = plat::Image::named("gps_icon"))
            arrow = image->withRenderingMode(m_locationBarEnabled ? plat::ImageRenderingMode::AlwaysTemplate : plat::ImageRenderingMode::AlwaysOriginal);
    }
    m_locationNameButton->setImage(arrow);
    m_locationNameButton->setTitle(preferredName(m_userLocation.get()));
}

void NBLocationBarViewController::setRightButtonType(NBLocationBarRightButtonType type)
{
    if (type == m_rightButtonType)
        return;
    if (m_rightButton)
        m_rightButton->setImage(rightButtonImage(type));
    m_rightButtonType = type;
}

void NBLocationBarViewController::setLocationBarEnabled(bool enabled)
{
    m_locationBarEnabled = enabled;
    if (!m_locationNameButton)
        return;
    m_locationNameButton->setEnabled(enabled);
    if (enabled)
        changeNavigationBarBackgroundColor(enabledBackground, std::nullopt);
    else
        changeNavigationBarBackgroundColor(disabledBackground, plat::Color::white());
}

void NBLocationBarViewController::makeLocationBarBackgroundColorWhite()
{
    changeNavigationBarBackgroundColor(whiteBackground, std::nullopt);
}

void NBLocationBarViewController::changeNavigationBarBackgroundColor(plat::Color backgroundColor, std::optional<plat::Color> titleTextColor)
{
    if (!m_navigationBar)
        return;
    plat::View::animate(LookChangeDuration, [&] { m_navigationBar->setBackgroundColor(backgroundColor); });
    m_titleTextColor = titleTextColor;
    applyTitleLook();
    plat::View::transition(*m_locationNameButton, LookChangeDuration, { .transitionCrossDissolve = true },
        [&] { m_locationNameButton->setTitleColor(titleTextColor, plat::ControlStateDisabled); });
}

void NBLocationBarViewController::applyTitleLook()
{
    if (!m_navigationBar)
        return;
    // Behind a faint veil or none the title lies on the sky: the tint in its colour for that sky,
    // with the halo that carries it over a cloud or snow where it needs one. On the strong white
    // veil it reads by its own colour; so it does, white, over an overlay that disables the bar:
    // by night the dimmed scene behind the overlay is a plain dark panel. By day it is the bright
    // sky still, and the white title keeps its halo.
    const bool onSky = m_navigationBar->backgroundColor().value_or(plat::Color::clear()).alpha < 0.5;
    const bool haloed = onSky && (m_locationBarEnabled || !m_sky.isNight());
    m_titleTint = onSky ? NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), m_sky) : NBColor::appTintColor();
    view()->setTintColor(m_titleTint);
    m_locationNameButton->setTitleColor(m_titleTint);
    m_locationNameButton->setTintColor(m_titleTextColor);
    const plat::Color shown = m_titleTextColor.value_or(m_titleTint);
    // The GPS arrow beside the title and the side glyphs, in the tint, too.
    for (plat::View* text : { static_cast<plat::View*>(m_locationNameButton->titleLabel().get()), static_cast<plat::View*>(m_locationNameButton->imageView().get()) }) {
        if (haloed)
            NBSkyTextHalo::applyOnSky(*text, shown, m_sky);
        else
            NBSkyTextHalo::remove(*text);
    }
    for (const auto& button : { m_leftButton, m_rightButton }) {
        if (!button)
            continue;
        if (haloed)
            NBSkyTextHalo::applyOnSky(*button->imageView(), m_titleTint, m_sky);
        else
            NBSkyTextHalo::remove(*button->imageView());
    }
}

void NBLocationBarViewController::setAnimationViewController(std::weak_ptr<NBAnimationViewController> scene)
{
    m_animationViewController = std::move(scene);
    if (!m_animationViewController.lock()) {
        m_skyObservation.reset();
        return;
    }
    std::weak_ptr<NBLocationBarViewController> weakSelf = std::static_pointer_cast<NBLocationBarViewController>(shared_from_this());
    m_skyObservation = NBAnimationViewController::observeSkyChanges(
        [weakSelf] {
            auto bar = weakSelf.lock();
            return bar ? bar->m_userLocation : nullptr;
        },
        [weakSelf] {
            if (auto bar = weakSelf.lock())
                bar->updateSky();
        });
    updateSky();
}

void NBLocationBarViewController::updateSky()
{
    auto scene = m_animationViewController.lock();
    if (!scene)
        return;
    // Without a location the scene shows its bare day field (behind the failed lookup's page, for
    // one): the bar's glyphs take the day sky's colours there.
    setSky(m_userLocation ? scene->skyForLocation(*m_userLocation) : NBSky::Day);
}

void NBLocationBarViewController::setSky(NBSky sky)
{
    if (sky == m_sky)
        return;
    m_sky = sky;
    applyTitleLook();
}

void NBLocationBarViewController::setMenuAndPlusButtonsHidden(bool hidden)
{
    if (!m_leftButton)
        return;
    m_leftButton->setHidden(hidden);
    m_rightButton->setHidden(hidden);
}

void NBLocationBarViewController::menuButtonTapped(plat::Control&)
{
    if (auto delegate = m_delegate.lock())
        delegate->menuButtonTapped(*this, *m_leftButton);
}

void NBLocationBarViewController::locationNameButtonTapped(plat::Control&)
{
    if (auto delegate = m_delegate.lock())
        delegate->locationNameButtonTapped(*this, *m_locationNameButton);
}

void NBLocationBarViewController::plusButtonTapped(plat::Control&)
{
    if (auto delegate = m_delegate.lock())
        delegate->plusButtonTapped(*this, *m_rightButton);
}
