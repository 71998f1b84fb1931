/*
 * Shows the current weather as texts in a circle, with a ring around it coloured by the
 * precipitation forecast, an icon on the ring and an alert button below. The setters store the
 * model, rebuild the texts or the ring's colour stops and leave most geometry to layoutSubviews.
 * Text and font changes raise m_requiresLayoutPass; the next layout then measures the texts, keeps
 * the diameter in the size constraints and places the parts from it. The ring is a clipped
 * gradient layer, while drawRect paints the track, outline and tick. Presses go to a weakly held
 * delegate.
 */
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"

#include "AppShell/Strips/NBStripCategories.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ConicGradientLayer.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "UIToolkit/NBApplicationAdditions.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBColorShading.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBWeatherIconUtilities.h"
#include "UIToolkit/NBSkyLabel.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleViewDelegate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Room between the ring and the container, on each side, beyond the ring itself.
constexpr double PhoneRingClearance = 34;
constexpr double PadRingClearance = 48;
// The smallest side of the view, so the ring keeps its size at small texts.
constexpr double PhoneMinimumSide = 240;
constexpr double PadMinimumSide = 380;
// The widest the weather text may run before it wraps (two lines at most).
constexpr double PhoneWeatherTextWidth = 150;
constexpr double PadWeatherTextWidth = 260;

// Any idiom other than Phone takes the pad fonts and sizes.
bool isPhone() { return plat::Device::current().userInterfaceIdiom() == plat::UserInterfaceIdiom::Phone; }

}

// Two steps are needed because setup calls shared_from_this, which works only once a shared_ptr
// owns the view; in the constructor it would throw.
std::shared_ptr<NBLandingScreenCircleView> NBLandingScreenCircleView::create(const plat::Rect& frame)
{
    auto view = std::make_shared<NBLandingScreenCircleView>(frame);
    view->setup();
    return view;
}

NBLandingScreenCircleView::NBLandingScreenCircleView(const plat::Rect& frame)
    : plat::View(frame)
{
}

NBLandingScreenCircleView::~NBLandingScreenCircleView() = default;

// Extra diameter added to the fitted texts. A phone at size class 2 showing 100 degrees gets 6 +
// 12 + 12 = 30, and at 99.6 only 18, since the value is truncated to 99. A pad gets 24 whatever
// the text size or temperature, and a missing temperature adds nothing.
double NBLandingScreenCircleView::circleMargin(plat::UserInterfaceIdiom idiom, int contentSizeClass, std::optional<double> temperature)
{
    bool phone = idiom == plat::UserInterfaceIdiom::Phone;
    double margin = phone ? 6 : 24;
    if (phone && contentSizeClass == 2)
        margin += 12;
    // Three digits need the room; the whole-number value is what is shown.
    if (phone && temperature && std::trunc(*temperature) >= 100)
        margin += 12;
    return margin;
}

void NBLandingScreenCircleView::setup()
{
    auto self = std::static_pointer_cast<NBLandingScreenCircleView>(shared_from_this());
    // The button, the notification block and the recognizer get this weak pointer, so none of them
    // keeps the view alive.
    std::weak_ptr<NBLandingScreenCircleView> weakSelf = self;
    // Clear: no background at all, so nothing is filled (or cached) for it.
    setBackgroundColor(std::nullopt);

    m_backgroundImageView = plat::ImageView::create();
    m_backgroundImageView->setContentMode(plat::ContentMode::ScaleAspectFit);
    addSubview(m_backgroundImageView);

    m_circleContainerView = plat::View::create();
    m_circleContainerView->setBackgroundColor(std::nullopt);
    addSubview(m_circleContainerView);
    for (auto* label : { &m_temperatureLabel, &m_thermaraLabel, &m_weatherTextLabel }) {
        // The circle's fill is a faint tint of the sky: over white cloud or snow the white texts
        // need their halo.
        *label = NBSkyLabel::create();
        (*label)->setTextAlignment(plat::TextAlignment::Center);
        m_circleContainerView->addSubview(*label);
    }
    // Without this limit a long weather text could wrap to any number of lines and swell the
    // circle, because the container is fitted to the measured height.
    m_weatherTextLabel->setNumberOfLines(2);

    m_alertButton = plat::Button::create();
    m_alertButton->setImage(plat::Image::named("landing_alert_icon"));
    m_alertButton->addTarget(weakSelf, &NBLandingScreenCircleView::alertButtonPressed, plat::ControlEventTouchUpInside);
    addSubview(m_alertButton);

    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakSelf](const plat::Notification&) {
            if (auto view = weakSelf.lock())
                view->handleContentSizeNotification();
        });

    m_pressRecognizer = plat::LongPressGestureRecognizer::create();
    m_pressRecognizer->addTarget(weakSelf, &NBLandingScreenCircleView::handlePrecipioCircleTapGesture);
    m_pressRecognizer->setMinimumPressDuration(0.1);
    // As the delegate, the view is asked in gestureRecognizerShouldBegin before a press starts.
    m_pressRecognizer->setDelegate(std::weak_ptr<plat::GestureRecognizerDelegate>(self));
    addGestureRecognizer(m_pressRecognizer);

    m_requiresLayoutPass = true;
    // Both constants always carry the same value. They double as the store of the measured
    // diameter: adjustCircleDiameter writes them and layoutContainer reads the first one back.
    m_circleSizeConstraints = {
        plat::LayoutConstraint::create({ .firstItem = m_circleContainerView, .firstAttribute = plat::LayoutAttribute::Height }),
        plat::LayoutConstraint::create({ .firstItem = m_circleContainerView, .firstAttribute = plat::LayoutAttribute::Width }),
    };

    // Turned a quarter turn back, so the ring's angle 0 stands at 12 o'clock and runs clockwise.
    m_ringGradientLayer = plat::ConicGradientLayer::create();
    m_ringGradientLayer->setTransform(plat::AffineTransform::makeRotation(-std::numbers::pi / 2));
    // The ring layer is as large as the view, so its own centre is the view's centre and the
    // quarter turn does not shift it.
    m_ringGradientLayer->setBounds({ 0, 0, bounds().size.width, bounds().size.height });
    m_ringGradientLayer->setPosition({ bounds().midX(), bounds().midY() });
    layer()->addSublayer(m_ringGradientLayer);

    m_circleContainerView->layer()->setBorderWidth(2.0);
    // The border is clear because the visible outline of the container is stroked in drawRect.
    m_circleContainerView->layer()->setBorderColor(plat::Color::clear());
    // Clips the texts to the circle once layoutSubviews has set the corner radius to half the
    // container's width.
    m_circleContainerView->layer()->setMasksToBounds(true);

    m_precipIconImageView = plat::ImageView::create();
    m_precipIconImageView->setFrame({ 0, 0, IconSide, IconSide });
    m_precipIconImageView->layer()->setCornerRadius(IconSide / 2);
    m_precipIconImageView->setContentMode(plat::ContentMode::ScaleAspectFit);
    m_precipIconImageView->setClipsToBounds(true);
    // Added after the ring layer so that the icon, whose centre lies on the ring's edge, is drawn
    // over the ring.
    addSubview(m_precipIconImageView);

    // The texts, ring and icon are built once every part exists.
    setupFonts();
    // The button stays hidden until setHasAlerts(true).
    m_alertButton->setHidden(true);
    positionPrecipioIcon();
}

// Rebuilds everything that depends on a font. The two label fonts must be set before
// setCurrentConditions runs, because that method reads the feels-like label's font back and bakes
// it into the attributed text; changing the font alone would leave the raised and large parts at
// their old sizes. The forecast is set again too, and the layout is forced at once.
void NBLandingScreenCircleView::setupFonts()
{
    m_requiresLayoutPass = true;
    if (isPhone()) {
        m_thermaraLabel->setFont(NBFont::regularAppFontWithMinSize(13, 16, 19));
        m_weatherTextLabel->setFont(NBFont::regularAppFontWithMinSize(12, 15, 18));
    } else {
        m_thermaraLabel->setFont(NBFont::lightAppFontWithMinSize(21, 24, 27));
        m_weatherTextLabel->setFont(NBFont::lightAppFontWithMinSize(21, 24, 27));
    }
    setCurrentConditions(m_currentConditions);
    setPrecipioForecast(m_precipioForecast);
    setNeedsLayout();
    layoutIfNeeded();
}

void NBLandingScreenCircleView::handleContentSizeNotification()
{
    m_requiresLayoutPass = true;
    setupFonts();
}

// Rebuilds all three texts from the conditions, which may be null: both temperatures then use the
// formatter's missing text and the weather line is empty. The new texts can need another diameter,
// so a measuring pass is requested along with the layout.
void NBLandingScreenCircleView::setCurrentConditions(std::shared_ptr<const NBCurrentConditions> conditions)
{
    m_requiresLayoutPass = true;
    m_currentConditions = std::move(conditions);
    const NBCurrentConditions* c = m_currentConditions.get();
    bool phone = isPhone();
    plat::TextShadow shadow = NBFont::textShadow();

    // Feels-like line: "Thermara", a raised "®", then ": 21°".
    std::optional<double> feelsLike;
    if (c)
        feelsLike = c->thermaraTemperature().nb_measurementForCurrentUnitPreference().value();
    // Taken from the label, so setupFonts alone decides the size of this line.
    plat::Font lineFont = m_thermaraLabel->font();
    plat::AttributedString thermara(plat::resources::localizedString("Thermara"), { .font = lineFont, .shadow = shadow });
    // Three runs are joined because the sign needs a smaller font and a raised baseline, while the
    // text on either side keeps the line font.
    thermara.append("®",
        { .font = phone ? NBFont::regularAppFontWithMinSize(7, 9, 10) : NBFont::lightAppFontWithMinSize(10, 12, 14),
            .baselineOffset = phone ? 5.0 : 9.0,
            .shadow = shadow });
    thermara.append(": " + NBFormatterFactory::temperatureStringOrMissing(feelsLike) + "°", { .font = lineFont, .shadow = shadow });
    m_thermaraLabel->setAttributedText(thermara);

    // The temperature, its raised degree sign and unit.
    std::optional<double> temperature;
    std::string unit;
    if (c) {
        auto measurement = c->temperature().nb_measurementForCurrentUnitPreference();
        temperature = measurement.value();
        // No value, no unit: an empty measurement names no real one.
        if (temperature)
            unit = measurement.nb_localizedUnit();
    }
    // Kept in the user's unit because circleMargin counts the digits shown: on a phone 38 °C adds
    // nothing, but the same air is 100.4 °F and gets 12 more points.
    m_shownTemperature = temperature;
    plat::AttributedString text(NBFormatterFactory::temperatureStringOrMissing(temperature),
        { .font = phone ? NBFont::lightAppFontOfSize(70) : NBFont::ultraLightAppFontOfSize(106), .shadow = shadow });
    text.append("°",
        { .font = phone ? NBFont::lightAppFontOfSize(45) : NBFont::ultraLightAppFontOfSize(65),
            .baselineOffset = phone ? 18.0 : 30.0,
            .shadow = shadow });
    if (!unit.empty())
        text.append(unit, { .font = NBFont::lightAppFontOfSize(12), .baselineOffset = phone ? 41.0 : 65.0, .shadow = shadow });
    m_temperatureLabel->setAttributedText(text);

    // An empty text makes labelSizes report a zero size, so a missing description takes no room in
    // the circle.
    m_weatherTextLabel->setText(c && c->weatherText() ? *c->weatherText() : std::string());
    setNeedsLayout();
}

// Turns a summary's minutes into positions in the interval list, taking minute m as index m. With
// 120 intervals, minutes 90 to 130 become 90 and 119. The result is empty only when there is no
// forecast or it has no intervals, so callers that have checked this may dereference it directly.
std::optional<std::pair<int, int>> NBLandingScreenCircleView::startAndEndIndexes(int startMinute, int endMinute) const
{
    if (!m_precipioForecast || m_precipioForecast->intervals().empty())
        return std::nullopt;
    // The service's minute numbers are trusted only as far as the intervals reach.
    int last = static_cast<int>(m_precipioForecast->intervals().size()) - 1;
    return std::pair { std::clamp(startMinute, 0, last), std::clamp(endMinute, 0, last) };
}

// Turns the summaries into colour stops for the ring, two per summary, one at each end. With 120
// intervals, a wet stretch whose end records are minutes 30 and 59 gives tint stops at 30 / 120 =
// 0.25 and 59 / 120 = 0.49; equal colours at both ends make the stretch one flat colour. A null or
// empty forecast leaves both lists empty, which clears the ring. No measuring pass is requested,
// since the forecast does not affect the texts' size.
void NBLandingScreenCircleView::setPrecipioForecast(std::shared_ptr<const NBPrecipioForecast> forecast)
{
    m_precipioForecast = std::move(forecast);
    std::vector<plat::Color> colors;
    std::vector<double> locations;
    if (m_precipioForecast && !m_precipioForecast->intervals().empty()) {
        const auto& intervals = m_precipioForecast->intervals();
        double n = static_cast<double>(intervals.size());
        // Dry stretches are see-through, so the track painted beneath shows; while highlighted
        // they get a faint tint instead.
        plat::Color dry = m_precipioCircleHighlighted ? NBColor::appTintColorWithAlpha(0.3) : plat::Color::clear();
        for (const auto& summary : m_precipioForecast->summaries()) {
            // This holds a value here, because the intervals were found non-empty above.
            auto indexes = startAndEndIndexes(summary.startMinute(), summary.endMinute());
            for (int index : { indexes->first, indexes->second }) {
                const auto& record = intervals[static_cast<std::size_t>(index)];
                // Type 0 counts as dry and any other type as precipitation; the colour does not
                // tell the types apart.
                plat::Color color = record.precipitationType() != 0 ? NBColor::appTintColor() : dry;
                if (m_precipioCircleHighlighted)
                    color = nb_colorWithBrightnessPercentage(color, 0.8);
                // Colours and locations are matched by position, so both lists must grow together.
                colors.push_back(color);
                locations.push_back(std::clamp(record.minute() / n, 0.0, 1.0));
            }
        }
    }
    m_ringGradientLayer->setLocations(std::move(locations));
    m_ringGradientLayer->setColors(std::move(colors));
    drawPrecipioCircle();
    positionPrecipioIcon();
}

void NBLandingScreenCircleView::setHasAlerts(bool hasAlerts)
{
    m_hasAlerts = hasAlerts;
    m_alertButton->setHidden(!hasAlerts);
}

// The same inset is taken from all four sides, so the oval is a circle only while the bounds are
// square, as sizeThatFits asks. In bounds of 240 by 240 a radius of 100 gives an inset of 20 and
// an oval 200 across.
plat::BezierPath NBLandingScreenCircleView::bezierPathForCenteredCircleWithRadius(double radius) const
{
    plat::Rect b = bounds();
    double inset = b.size.width / 2 - radius;
    return plat::BezierPath::oval({ b.origin.x + inset, b.origin.y + inset, b.size.width - 2 * inset, b.size.height - 2 * inset });
}

// Measures the texts in the order they are stacked. The 10000 stands for no limit, so the two
// temperature lines are measured unwrapped, while the weather text is held to the idiom's width
// and may wrap.
std::array<plat::Size, 3> NBLandingScreenCircleView::labelSizes() const
{
    double textWidth = isPhone() ? PhoneWeatherTextWidth : PadWeatherTextWidth;
    plat::Size temperature = m_temperatureLabel->sizeThatFits({ 10000, 10000 });
    plat::Size thermara = m_thermaraLabel->sizeThatFits({ 10000, 10000 });
    plat::Size text = m_weatherTextLabel->text().empty() ? plat::Size {} : m_weatherTextLabel->sizeThatFits({ textWidth, 10000 });
    text.width = std::min(text.width, textWidth);
    return { temperature, thermara, text };
}

plat::Size NBLandingScreenCircleView::containerFittingSize() const
{
    // The three texts stand one under the other in the middle of a round container, so the
    // container must hold the corners of each: its side is twice the farthest corner's distance
    // from the middle.
    auto sizes = labelSizes();
    double height = 0;
    for (const auto& size : sizes)
        height += size.height;
    // Heights are counted from the middle, so the stack starts at minus half its height. For texts
    // of 100×80, 80×20 and 60×20 it runs from −60 to 60.
    double top = -height / 2;
    double radius = 0;
    for (const auto& size : sizes) {
        // The edge farther from the middle decides. In that example the first text spans −60 to
        // 20, so its corner lies hypot(50, 60) = 78.1 away; the others reach 56.6 and 67.1, and
        // the side becomes ceil(156.2) = 157.
        double dy = std::max(std::fabs(top), std::fabs(top + size.height));
        radius = std::max(radius, std::hypot(size.width / 2, dy));
        top += size.height;
    }
    return { std::ceil(2 * radius), std::ceil(2 * radius) };
}

// Measures the texts only when the flag says that a text or font changed, then clears it, so
// layouts caused by a new frame or position reuse the stored diameter. Code that changes the texts
// or their fonts must raise the flag, or the container keeps its old size.
void NBLandingScreenCircleView::adjustCircleDiameter()
{
    if (m_requiresLayoutPass) {
        double margin = circleMargin(plat::Device::current().userInterfaceIdiom(), nb_applicationContentSize(), m_shownTemperature);
        plat::Size fitting = containerFittingSize();
        double diameter = margin + std::max(fitting.width, fitting.height);
        plat::Rect frame = m_circleContainerView->frame();
        m_circleContainerView->setFrame({ frame.origin.x, frame.origin.y, diameter, diameter });
        for (auto& constraint : m_circleSizeConstraints)
            constraint->setConstant(diameter);
        m_requiresLayoutPass = false;
    }
    positionPrecipioIcon();
}

// Ignores the offered size and answers with a square. It measures the texts itself instead of
// reading the stored diameter, so the answer is right even before a pending layout has run. On a
// phone a diameter of 163 needs 163 + 2 × 34 = 231 points plus twice the ring width, and never
// gets less than 240.
plat::Size NBLandingScreenCircleView::sizeThatFits(plat::Size) const
{
    bool phone = isPhone();
    double margin = circleMargin(plat::Device::current().userInterfaceIdiom(), nb_applicationContentSize(), m_shownTemperature);
    plat::Size fitting = containerFittingSize();
    double diameter = margin + std::max(fitting.width, fitting.height);
    double side = std::max(phone ? PhoneMinimumSide : PadMinimumSide, diameter + 2 * ((phone ? PhoneRingClearance : PadRingClearance) + RingWidth));
    return { side, side };
}

// Needs adjustCircleDiameter to have run first, since the diameter comes from the constraint.
void NBLandingScreenCircleView::layoutContainer()
{
    // The container stands in the middle; its texts are stacked in the middle of it.
    double diameter = m_circleSizeConstraints[0]->constant();
    plat::Rect b = bounds();
    m_circleContainerView->setFrame({ std::round(b.midX() - diameter / 2), std::round(b.midY() - diameter / 2), diameter, diameter });
    auto [temperature, thermara, text] = labelSizes();
    // Half of the spare height goes above the stack: a diameter of 163 with texts 120 high starts
    // at round(21.5) = 22.
    double y = std::round((diameter - temperature.height - thermara.height - text.height) / 2);
    m_temperatureLabel->setFrame({ 0, y, diameter, temperature.height });
    y += temperature.height;
    m_thermaraLabel->setFrame({ 0, y, diameter, thermara.height });
    y += thermara.height;
    // Rounded up with 2 points to spare, because a label narrower than its measured text could
    // wrap differently from the measurement.
    double textWidth = std::ceil(text.width) + 2;
    m_weatherTextLabel->setFrame({ std::round((diameter - textWidth) / 2), y, textWidth, text.height });

    m_backgroundImageView->setFrame(m_circleContainerView->frame());
    double alertSide = 30;
    m_alertButton->setFrame({ b.midX() - alertSide / 2, m_circleContainerView->frame().maxY() + 4, alertSide, alertSide });
}

// Cuts the gradient down to a band. Under the even-odd rule the area inside both circles counts as
// outside, so only the strip of RingWidth between them shows. The inner radius stops at 0 to stay
// valid in very small bounds.
void NBLandingScreenCircleView::drawPrecipioCircle()
{
    double r = circleRadius();
    plat::BezierPath ring = bezierPathForCenteredCircleWithRadius(r);
    ring.append(bezierPathForCenteredCircleWithRadius(std::max(0.0, r - RingWidth)));
    // The clip is in the ring layer's own (turned) coordinates, which share the view's bounds.
    m_ringGradientLayer->setClipPath(ring);
    m_ringGradientLayer->setClipFillRule(plat::FillRule::EvenOdd);
    setNeedsDisplayIfOutlineChanged();
}

// Asks for a redraw only when something drawRect depends on has changed: whether a forecast
// exists, the bounds, or the container's or ring's frame. Replacing one forecast with another
// repaints nothing here, because its colours live in the gradient layer. Anything new that
// drawRect reads should join this tuple, or its changes may not show.
void NBLandingScreenCircleView::setNeedsDisplayIfOutlineChanged()
{
    std::tuple outline { m_precipioForecast != nullptr, bounds(), m_circleContainerView->frame(), m_ringGradientLayer->frame() };
    if (m_drawnOutline == outline)
        return;
    m_drawnOutline = outline;
    setNeedsDisplay();
}

// Places the icon where the first summary ends and picks its picture from the first record with
// precipitation. It is hidden when there is no forecast, no intervals or only dry ones. It reads
// the ring layer's bounds, so it must run again whenever these change.
void NBLandingScreenCircleView::positionPrecipioIcon()
{
    const NBPrecipioForecast* forecast = m_precipioForecast.get();
    if (!forecast || forecast->isAllDry() || forecast->intervals().empty()) {
        m_precipIconImageView->setHidden(true);
        return;
    }
    m_precipIconImageView->setHidden(false);
    if (!forecast->summaries().empty()) {
        const auto& first = forecast->summaries().front();
        auto indexes = startAndEndIndexes(first.startMinute(), first.endMinute());
        int n = static_cast<int>(forecast->intervals().size());
        int minute = forecast->intervals()[static_cast<std::size_t>(indexes->second)].minute();
        // A full turn is n − 1 minutes here; a lone interval must not divide by zero.
        double turn = std::clamp(double(minute) / std::max(n - 1, 1), 0.0, 1.0);
        // Angle 0 is the top and y grows downward, hence sine for x and minus cosine for y. With
        // 120 intervals, an end at minute 59 is 59 / 119 = 0.496 of a turn, just short of the
        // bottom.
        double theta = turn * 2 * std::numbers::pi;
        plat::Rect ring = m_ringGradientLayer->bounds();
        double radius = ring.size.width / 2;
        plat::Point center { ring.midX() + radius * std::sin(theta), ring.midY() - radius * std::cos(theta) };
        m_precipIconImageView->setFrame(NBRectWithRoundedOrigin(center.x - IconSide / 2, center.y - IconSide / 2, IconSide, IconSide));
    }
    if (auto record = forecast->firstNonDryPrecipitationType())
        m_precipIconImageView->setImage(NBWeatherIconUtilities::largeImageForPrecipitationType(record->precipitationType(), record->threshold(), false));
    plat::Color background = NBColor::appTintColor();
    if (m_precipioCircleHighlighted)
        background = nb_colorWithBrightnessPercentage(background, 0.8);
    m_precipIconImageView->setBackgroundColor(background);
}

// The order matters: the ring gets its bounds before the icon is placed on it, the diameter is
// settled before layoutContainer reads it, and the corner radius follows the container's final
// frame.
void NBLandingScreenCircleView::layoutSubviews()
{
    plat::Rect b = bounds();
    layer()->setCornerRadius(b.size.width / 2);
    drawPrecipioCircle();
    m_ringGradientLayer->setBounds({ 0, 0, b.size.width, b.size.height });
    m_ringGradientLayer->setPosition({ b.midX(), b.midY() });
    adjustCircleDiameter();
    layoutContainer();
    m_circleContainerView->layer()->setCornerRadius(m_circleContainerView->bounds().size.width / 2);
    positionPrecipioIcon();
    // Checked again because the ring and container may have moved since the check inside
    // drawPrecipioCircle.
    setNeedsDisplayIfOutlineChanged();
    plat::View::layoutSubviews();
}

void NBLandingScreenCircleView::drawRect(const plat::Rect& rect, plat::GraphicsContext& context)
{
    plat::View::drawRect(rect, context);
    // Restores the caller's stroke colour and line width when the method returns.
    plat::GraphicsContext::StateSaver saver(context);
    plat::Color track = NBColor::appTintColorWithAlpha(0.2);
    double r = circleRadius();
    if (m_precipioForecast) {
        context.setStrokeColor(track);
        context.setLineWidth(4);
        // A 4-point line centred 2.8 inside the radius covers r − 4.8 to r − 0.8, so the track
        // stays within the outer edge.
        context.stroke(bezierPathForCenteredCircleWithRadius(r - 2.8));
    }
    context.setStrokeColor(plat::Color::fromRGB(1, 1, 1, 0.5));
    context.setLineWidth(2);
    context.stroke(plat::BezierPath::oval(m_circleContainerView->frame()));
    if (m_precipioForecast) {
        plat::Rect ring = m_ringGradientLayer->frame();
        plat::BezierPath tick;
        // The tick joins the ring's top to the container at 12 o'clock, where the gradient's angle
        // 0 lies, and so marks the start of the forecast.
        tick.moveTo({ ring.midX(), ring.minY() + 0.5 });
        tick.lineTo({ ring.midX(), m_circleContainerView->frame().minY() + 2 });
        context.setStrokeColor(track);
        context.setLineWidth(1);
        context.stroke(tick);
    }
}

// Refuses a press when there is no forecast to open, and leaves touches on a visible alert button
// to that button. Without alerts the button is hidden and its area belongs to the circle again.
bool NBLandingScreenCircleView::gestureRecognizerShouldBegin(plat::GestureRecognizer& recognizer)
{
    if (!m_precipioForecast || m_precipioForecast->intervals().empty())
        return false;
    if (m_hasAlerts && m_alertButton->bounds().contains(recognizer.locationInView(m_alertButton.get())))
        return false;
    return true;
}

void NBLandingScreenCircleView::handlePrecipioCircleTapGesture(plat::GestureRecognizer& recognizer)
{
    // The host may drop this view while it hears of the press.
    auto protector = shared_from_this();
    auto state = recognizer.state();
    if (state == plat::GestureRecognizer::State::Began) {
        // Set before the delegate is told, so a ring rebuilt during that call already takes the
        // highlight colours; the release below clears it first for the same reason.
        m_precipioCircleHighlighted = true;
        if (auto delegate = m_delegate.lock())
            delegate->landingScreenCircleViewTouchDown(*this, true);
        return;
    }
    // Movement during the press is ignored; only the end of the gesture matters.
    if (state != plat::GestureRecognizer::State::Ended && state != plat::GestureRecognizer::State::Cancelled
        && state != plat::GestureRecognizer::State::Failed)
        return;
    m_precipioCircleHighlighted = false;
    bool inside = bounds().contains(recognizer.locationInView(this));
    if (auto delegate = m_delegate.lock()) {
        // The release is reported before the press, so the delegate can undo its touch-down state
        // before it acts, and a finger lifted outside the bounds reports the release alone.
        delegate->landingScreenCircleViewTouchDown(*this, false);
        if (inside)
            delegate->landingScreenCircleViewPressed(*this);
    }
}

void NBLandingScreenCircleView::alertButtonPressed()
{
    // With the delegate gone, the tap does nothing.
    if (auto delegate = m_delegate.lock())
        delegate->landingScreenCircleViewAlertButtonWasPressed(*this);
}
