/*
 * Builds the chooser overlay and turns the user's toggles into a list of bubbles. The constructor
 * fixes one order of kinds, and loadView makes the buttons that viewDidLoad fills from it, so
 * button i stands for kind i throughout. The choice lives in the buttons' selected state and is
 * read back when the overlay closes through its button or the escape action. The panel's sky may
 * be set before or after the view loads.
 */
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesOptionsViewController.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBPlainPanel.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesOptionButton.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Screen.h"

#include <set>

namespace {

// The overlay's nib, as code: the title near the top, the close button in the top right corner,
// the ten buttons in rows of three under the title (the tenth alone, centred).
constexpr double CloseSide = 44;
constexpr double TitleTop = 64;
// These rows put the tenth button, index 9, in row 3 at a top of 120 + 300 = 420.
constexpr double FirstRowTop = 120;
constexpr double RowPitch = 100;
constexpr double ColumnPitch = 100;
constexpr int Columns = 3;

}

std::shared_ptr<NBWeatherBubblesOptionsViewController> NBWeatherBubblesOptionsViewController::createWithSelectedBubbles(
    const std::vector<NBWeatherBubble>& selectedBubbles)
{
    // The constructor is private, which std::make_shared could not call.
    return std::shared_ptr<NBWeatherBubblesOptionsViewController>(new NBWeatherBubblesOptionsViewController(selectedBubbles));
}

NBWeatherBubblesOptionsViewController::NBWeatherBubblesOptionsViewController(const std::vector<NBWeatherBubble>& selectedBubbles)
{
    // Only known kinds, each once: a list read from storage may hold anything, and every entry
    // here needs a button of its own.
    std::set<std::int32_t> shown;
    for (const auto& bubble : selectedBubbles) {
        if (NBWeatherBubble::isKnownType(bubble.type()) && shown.insert(bubble.type()).second)
            m_orderedBubbles.push_back(bubble);
    }
    // The count is taken before the other kinds are appended, and viewDidLoad switches on just
    // that many buttons. With kinds 5, 2, 5 handed in, the order is 5, 2, 0, 1, 3 and so on, and
    // the count is 2.
    m_numberOfInitiallySelectedBubbles = m_orderedBubbles.size();
    for (std::int32_t type = 0; type < NBWeatherBubble::KindCount; ++type) {
        if (!shown.count(type))
            m_orderedBubbles.emplace_back(type);
    }
}

NBWeatherBubblesOptionsViewController::~NBWeatherBubblesOptionsViewController() = default;

std::vector<NBWeatherBubble> NBWeatherBubblesOptionsViewController::selectedBubblesArray() const
{
    std::vector<NBWeatherBubble> selected;
    // Buttons and kinds are matched by index, so neither list may be reordered alone. Before
    // loadView there are no buttons and the result is empty.
    for (std::size_t i = 0; i < m_optionsButtons.size() && i < m_orderedBubbles.size(); ++i) {
        if (m_optionsButtons[i]->isSelected())
            selected.push_back(m_orderedBubbles[i]);
    }
    return selected;
}

void NBWeatherBubblesOptionsViewController::loadView()
{
    auto screen = plat::Screen::mainBounds();
    auto root = plat::View::create({ 0, 0, screen.width(), screen.height() });
    root->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    const double width = root->bounds().width();

    m_closeButton = plat::Button::create();
    m_closeButton->setFrame({ width - CloseSide - 6, 24, CloseSide, CloseSide });
    m_closeButton->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin);
    root->addSubview(m_closeButton);

    m_titleLabel = plat::Label::create({ 20, TitleTop, width - 40, 30 });
    m_titleLabel->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    m_titleLabel->setTextAlignment(plat::TextAlignment::Center);
    m_titleLabel->setTextColor(plat::Color::white());
    root->addSubview(m_titleLabel);

    // The middle of the first column: at a width of 320 the columns are centred on 60, 160 and
    // 260.
    const double left = width / 2 - ColumnPitch;
    for (int i = 0; i < NBWeatherBubble::KindCount; ++i) {
        int row = i / Columns, column = i % Columns;
        // The last row's lone button stands in the middle column.
        if (i == NBWeatherBubble::KindCount - 1 && column == 0)
            column = 1;
        double centreX = left + column * ColumnPitch;
        // With the title's overflow of up to 14 on each side, a button of 64 takes at most 92 of
        // the 100-point column, so neighbouring titles stay 8 points apart.
        auto button = NBWeatherBubblesOptionButton::create(
            { centreX - OptionButtonSide / 2, FirstRowTop + row * RowPitch, OptionButtonSide, OptionButtonSide + 24 });
        button->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin | plat::AutoresizingFlexibleRightMargin);
        root->addSubview(button);
        m_optionsButtons.push_back(button);
    }
    setView(root);
}

void NBWeatherBubblesOptionsViewController::viewDidLoad()
{
    NBPresentableViewController::viewDidLoad();
    auto self = std::static_pointer_cast<NBWeatherBubblesOptionsViewController>(shared_from_this());
    std::shared_ptr<NBPullToRefreshGestureHandler> handler;
    // Without a factory the handler stays null and the mediator is made without one.
    if (auto factory = NBComponentFactory::defaultFactory())
        handler = factory->assembly<NBNavigationAssembly>().pullToRefreshGestureHandler();
    m_panGestureMediator = NBOverlayPanGestureMediator::create(self, std::weak_ptr<NBOverlayPanGestureMediatorDelegate>(self), handler);

    std::weak_ptr weakSelf = self;
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakSelf](const plat::Notification&) {
            if (auto self = weakSelf.lock())
                self->updateFonts();
        });

    for (std::size_t i = 0; i < m_orderedBubbles.size() && i < m_optionsButtons.size(); ++i) {
        auto& button = m_optionsButtons[i];
        button->setTitle(m_orderedBubbles[i].title(), plat::ControlStateNormal);
        // The shown kinds come first in the order, so an index below the count means switched on.
        button->setSelected(i < m_numberOfInitiallySelectedBubbles);
        // The target is held weakly, since the controller owns the buttons and a strong pointer
        // back would keep both alive. The cast below holds because this action is added to option
        // buttons only.
        button->addTarget(std::weak_ptr(self), [](NBWeatherBubblesOptionsViewController& owner, plat::Control& sender) {
            owner.optionsButtonTapped(static_cast<NBWeatherBubblesOptionButton&>(sender));
        }, plat::ControlEventTouchUpInside);
    }

    if (auto image = plat::Image::named(CloseImageName))
        m_closeButton->setImage(image->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate), plat::ControlStateNormal);
    m_closeButton->addTarget(std::weak_ptr(self), [](NBWeatherBubblesOptionsViewController& owner) { owner.closeButtonTapped(); },
        plat::ControlEventTouchUpInside);

    m_titleLabel->setText(plat::resources::localizedString("CustomizeYourWeather"));
    updateFonts();
    updatePanel();
}

void NBWeatherBubblesOptionsViewController::setPanelSky(NBSky sky)
{
    m_panelSky = sky;
    // Before the view loads the sky is just stored; viewDidLoad calls updatePanel at its end and
    // uses it then.
    if (isViewLoaded())
        updatePanel();
}

void NBWeatherBubblesOptionsViewController::updatePanel()
{
    // The sky shows through, the weather stopped: by day under the panel's veil. The texts read
    // by their colours, the close glyph and the chosen titles in the tint as it reads there.
    NBPlainPanel::layVeil(*view(), m_panelSky);
    m_closeButton->setTintColor(NBPlainPanel::colorOfTint(NBColor::appTintColor(), m_panelSky));
    for (auto& button : m_optionsButtons)
        button->setPanelSky(m_panelSky);
}

void NBWeatherBubblesOptionsViewController::optionsButtonTapped(NBWeatherBubblesOptionButton& sender)
{
    // The delegate hears nothing yet: the choice is collected from the buttons when the overlay
    // closes.
    sender.setSelected(!sender.isSelected());
}

void NBWeatherBubblesOptionsViewController::closeButtonTapped()
{
    // The delegate or the dismissal may let go of the last other reference, so this one keeps the
    // controller alive to the end of the method. The delegate comes first, so it has the choice
    // before the overlay starts to go.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->weatherBubblesOptionsViewController(*this, selectedBubblesArray());
    if (auto presenter = presentationController())
        presenter->dismissViewController();
}

void NBWeatherBubblesOptionsViewController::updateFonts()
{
    if (m_titleLabel)
        m_titleLabel->setFont(NBFont::lightAppFontWithMinSize(16, 16, 19));
}
