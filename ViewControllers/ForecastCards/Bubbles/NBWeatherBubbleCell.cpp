#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubbleCell.h"

#include "NBKit/Model/NBCurrentConditions.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBLocalizationUtilities.h"
#include "UIToolkit/NBUnitFormatters.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubbleContainerCanvas.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBDateUtilities.h"
#include "UIToolkit/NBSkyLabel.h"

#include <cmath>

using plat::Rect;

namespace {

// The nib's frames, in a cell of `CellSize`. The circle container is the square the edit ring
// fills; the ring, the canvas and the background image sit inside it.
constexpr Rect circleContainerFrame { 8, 2, 64, 64 };
constexpr Rect ringFrame { 13, 5, 54, 54 };
constexpr Rect titleFrame { 0, 66, 80, 30 };
// Centred on the edit ring's rim at its top left, half outside it.
constexpr Rect deleteButtonFrame { -1, -4, 28, 28 };
constexpr plat::Size arrowSize { 10, 8 };
// The arrow stands in the ring above the value.
constexpr double arrowTop = 9;

constexpr double degreeBaselineOffset = 3;
// How close a glyph of the inner text may come to the ring's inside edge.
constexpr double ringClearance = 1.5;
// A value never shrinks below half its size: past that it would not read anyway.
constexpr double minimumFirstLineScale = 0.5;

// How far the glyphs of the first line of `text` reach from the middle of the text, laid out
// without a width: across from the line's middle (where the centred label puts its middle),
// and up or down from the middle of all its lines.
struct BubbleTextReach {
    double across { 0 };
    double up { 0 };
};

BubbleTextReach firstLineReachFromCentre(const plat::AttributedString& text)
{
    plat::TextLayout layout(text);
    auto [logical, ink] = layout.lineExtents(0);
    if (ink.isEmpty())
        return {};
    const double middle = layout.size().height / 2;
    return {
        std::max(std::abs(ink.minX() - logical.midX()), std::abs(ink.maxX() - logical.midX())),
        std::max(std::abs(ink.minY() - middle), std::abs(ink.maxY() - middle)),
    };
}

// The record's measurement in the user's unit, or none without a record or a value.
std::optional<NBMeasurement> converted(const NBCurrentConditions* conditions, const NBWeatherMeasurements& (*pick)(const NBCurrentConditions&))
{
    if (!conditions)
        return std::nullopt;
    auto measurement = pick(*conditions).nb_measurementForCurrentUnitPreference();
    if (!measurement.value())
        return std::nullopt;
    return measurement;
}

const char* arrowImageName(NBWeatherBubbleCell::ArrowType type)
{
    switch (type) {
    case NBWeatherBubbleCell::ArrowType::Falling:
        return "PressureArrow_Falling";
    case NBWeatherBubbleCell::ArrowType::Steady:
        return "PressureArrow_Steady";
    case NBWeatherBubbleCell::ArrowType::Rising:
        return "PressureArrow_Rising";
    default:
        return nullptr;
    }
}

}

std::shared_ptr<NBWeatherBubbleCell> NBWeatherBubbleCell::create()
{
    auto cell = std::make_shared<NBWeatherBubbleCell>();
    cell->buildSubviews();
    cell->awakeFromNib();
    return cell;
}

void NBWeatherBubbleCell::registerNib()
{
    static const bool registered = [] {
        plat::NibRegistry::registerNib(NibName, [](plat::Nib& nib) {
            auto cell = std::make_shared<NBWeatherBubbleCell>();
            cell->buildSubviews();
            nib.addTopLevelObject(cell);
        });
        return true;
    }();
    (void)registered;
}

NBWeatherBubbleCell::NBWeatherBubbleCell(const Rect& frame)
    : plat::CollectionViewCell(frame)
{
}

NBWeatherBubbleCell::~NBWeatherBubbleCell() = default;

// MARK: What a kind shows

NBWeatherBubbleCell::Texts NBWeatherBubbleCell::textsForWeatherBubble(const NBWeatherBubble& bubble, const NBCurrentConditions* conditions,
    const plat::NumberFormatter& decimalFormatter)
{
    Texts texts;
    auto windSpeed = [&](const NBWeatherMeasurements& (*pick)(const NBCurrentConditions&)) {
        if (auto speed = converted(conditions, pick)) {
            texts.valueString = NBUnitFormatters::windSpeedOrGustsStringFromAmount(*speed->value());
            texts.unitString = speed->nb_localizedUnit();
        }
    };
    switch (bubble.type()) {
    case NBWeatherBubble::Map:
        texts.valueString = plat::resources::localizedString("Map_Abbr5");
        break;
    case NBWeatherBubble::Humidity:
        if (conditions) {
            texts.valueString = std::to_string(conditions->relativeHumidity());
            texts.unitString = "%";
        }
        break;
    case NBWeatherBubble::UVIndex:
        if (conditions) {
            int uv = conditions->uvIndex();
            texts.valueString = uv < 10 ? std::to_string(uv) : "9+";
            texts.accessoryString = NBLocalizationUtilities::isCurrentLanguageEnglish() ? "(of 9)" : "";
        }
        break;
    case NBWeatherBubble::WindSpeed:
        windSpeed([](const NBCurrentConditions& c) -> const NBWeatherMeasurements& { return c.wind().speed(); });
        break;
    case NBWeatherBubble::WindGusts:
        windSpeed([](const NBCurrentConditions& c) -> const NBWeatherMeasurements& { return c.windGust().speed(); });
        break;
    case NBWeatherBubble::WindDirection:
        if (conditions)
            texts.valueString = conditions->wind().direction().nb_localizedStringForCurrentUnitPreference();
        break;
    case NBWeatherBubble::CloudCover:
        if (conditions) {
            texts.valueString = std::to_string(conditions->cloudCover());
            texts.unitString = "%";
        }
        break;
    case NBWeatherBubble::DewPoint:
        if (conditions) {
            auto dewPoint = conditions->dewPoint().nb_measurementForCurrentUnitPreference().value();
            texts.valueString = dewPoint ? NBFormatterFactory::temperatureStringWithNumber(*dewPoint) : "";
            texts.unitString = NBFormatterFactory::DegreeSign;
        }
        break;
    case NBWeatherBubble::Pressure:
        if (auto pressure = converted(conditions, [](const NBCurrentConditions& c) -> const NBWeatherMeasurements& { return c.pressure(); })) {
            texts.valueString = NBUnitFormatters::pressureStringFromMeasurement(*pressure);
            texts.unitString = pressure->nb_localizedUnit();
        }
        break;
    case NBWeatherBubble::Visibility:
        if (conditions) {
            auto visibility = conditions->visibility().nb_measurementForCurrentUnitPreference();
            texts.valueString = visibility.value() ? decimalFormatter.format(*visibility.value()) : "";
            texts.unitString = visibility.nb_localizedUnit();
        }
        break;
    default:
        break;
    }
    return texts;
}

NBWeatherBubbleCell::ArrowType NBWeatherBubbleCell::pressureTendencyCodeWithString(const std::optional<std::string>& code)
{
    if (code == "F")
        return ArrowType::Falling;
    if (code == "S")
        return ArrowType::Steady;
    if (code == "R")
        return ArrowType::Rising;
    return ArrowType::None;
}

NBWeatherBubbleCell::InnerText NBWeatherBubbleCell::innerText(const Texts& texts, bool deleteEnabled, double firstLineScale)
{
    const plat::TextAttributes large { .font = NBFont::regularAppFontOfSize(16 * firstLineScale), .foregroundColor = plat::Color::white() };
    if (deleteEnabled)
        return { plat::AttributedString(plat::resources::localizedString("Move_Abbr5"), large), 1 };

    // Our typefaces have no full-width plus (the add cell's value). The plain one stands in, in a
    // light cut at the size that makes it about as wide as a full-width sign at the value size:
    // at that size it would be a dot in the ring.
    auto value = texts.valueString.value_or(MissingValue);
    if (value == FullWidthPlus)
        return { plat::AttributedString("+", { .font = NBFont::lightAppFontOfSize(28 * firstLineScale), .foregroundColor = plat::Color::white() }), 1 };
    InnerText inner { plat::AttributedString(value, large), 1 };
    // A note wins over the unit; a note or a long unit goes on a line of its own.
    std::optional<std::string> suffix;
    bool secondLine = false;
    if (texts.accessoryString && !texts.accessoryString->empty()) {
        suffix = *texts.accessoryString;
        secondLine = true;
    } else if (!texts.accessoryString && texts.unitString && nb_characterCount(*texts.unitString) >= 2) {
        suffix = plat::uppercase(*texts.unitString, plat::Locale::current());
        secondLine = true;
    } else {
        suffix = texts.accessoryString ? texts.accessoryString : texts.unitString;
    }
    if (!suffix)
        return inner;
    inner.numberOfLines = secondLine ? 2 : 1;
    // A unit beside the value shrinks with it; the line under it keeps its size.
    const double suffixScale = secondLine ? 1 : firstLineScale;
    plat::TextAttributes small {
        .font = NBFont::regularAppFontOfSize((secondLine ? 8 : 12) * suffixScale),
        .foregroundColor = plat::Color::white(),
        .baselineOffset = *suffix == NBFormatterFactory::DegreeSign ? degreeBaselineOffset * suffixScale : 0.0,
    };
    inner.text.append(secondLine ? "\n" + *suffix : *suffix, small);
    return inner;
}

NBWeatherBubbleCell::InnerText NBWeatherBubbleCell::innerTextFittingRing(const Texts& texts, bool deleteEnabled)
{
    // The ring's inside edge, less a little air so no glyph touches the stroke. The text is
    // centred on the ring's centre both ways (see `updateInnerLabelText`).
    const double room = RingDiameter / 2 - RingLineWidth / 2 - ringClearance;
    double scale = 1;
    auto inner = innerText(texts, deleteEnabled, scale);
    // Shrinking also moves the line towards the centre, where the ring is wider, so the width
    // that fits at the present height is a safe step; two or three rounds settle it.
    for (int round = 0; round < 4; ++round) {
        auto reach = firstLineReachFromCentre(inner.text);
        if (std::hypot(reach.across, reach.up) <= room || reach.across <= 0 || scale <= minimumFirstLineScale)
            break;
        double across = std::sqrt(std::max(0.0, room * room - reach.up * reach.up));
        scale = std::max(minimumFirstLineScale, scale * std::min(0.99, across / reach.across));
        inner = innerText(texts, deleteEnabled, scale);
    }
    return inner;
}

// MARK: Configuring

void NBWeatherBubbleCell::configureWithWeatherBubble(const NBWeatherBubble& bubble, const NBCurrentConditions* conditions)
{
    m_weatherBubble = bubble;
    auto texts = textsForWeatherBubble(bubble, conditions, m_decimalFormatter);
    if (bubble.type() == NBWeatherBubble::Pressure)
        setArrowType(pressureTendencyCodeWithString(conditions ? conditions->pressureTendency().pressureTendencyCode() : std::nullopt));
    if (m_fillBubble && conditions && m_canvas) {
        switch (bubble.type()) {
        case NBWeatherBubble::Humidity:
            m_canvas->setPercentFilled(conditions->relativeHumidity(), true);
            break;
        case NBWeatherBubble::CloudCover:
            m_canvas->setPercentFilled(conditions->cloudCover(), true);
            break;
        case NBWeatherBubble::UVIndex:
            if (NBLocalizationUtilities::isCurrentLanguageEnglish())
                m_canvas->setPercentFilled(static_cast<std::int32_t>(conditions->uvIndex() / 9.0 * 100), true);
            break;
        default:
            break;
        }
    }
    configureWithValueString(std::move(texts.valueString), std::move(texts.unitString), std::move(texts.accessoryString));
    setTitleString(bubble.title());
}

void NBWeatherBubbleCell::configureWithValueString(std::optional<std::string> value, std::optional<std::string> unit,
    std::optional<std::string> accessory)
{
    m_valueString = std::move(value);
    m_unitString = std::move(unit);
    m_accessoryString = std::move(accessory);
    setInnerLabelTextNeedsUpdate();
}

void NBWeatherBubbleCell::setTitleString(std::optional<std::string> title)
{
    m_titleString = std::move(title);
    if (!m_titleLabel)
        return;
    if (!m_titleString) {
        m_titleLabel->setAttributedText(std::nullopt);
        return;
    }
    plat::ParagraphStyle style;
    style.alignment = m_titleLabel->textAlignment();
    style.lineHeightMultiple = 0.8;
    m_titleLabel->setAttributedText(plat::AttributedString(*m_titleString, { .paragraphStyle = style }));
}

// MARK: State

void NBWeatherBubbleCell::setDeleteEnabled(bool enabled)
{
    // Editing fills the ring, and the word stands on that without the halo its value has over
    // the sky (whichever its screen gave it); the halo comes back with the value.
    if (m_innerLabel && enabled != m_deleteEnabled) {
        auto& layer = *m_innerLabel->layer();
        if (enabled) {
            m_innerLabelShadowOpacity = layer.shadowOpacity();
            layer.setShadowOpacity(0);
        } else {
            layer.setShadowOpacity(m_innerLabelShadowOpacity);
        }
    }
    m_deleteEnabled = enabled;
    if (m_deleteButton)
        m_deleteButton->setHidden(!enabled);
    setNeedsDisplay();
    setInnerLabelTextNeedsUpdate();
    setArrowNeedsUpdate();
}

void NBWeatherBubbleCell::setBubbleColor(std::optional<plat::Color> color)
{
    m_bubbleColor = color;
    if (m_canvas)
        m_canvas->setFillColor(color);
    updateForColors();
}

plat::Color NBWeatherBubbleCell::highlightedBubbleColor() const
{
    return m_highlightedBubbleColor.value_or(plat::Color::lightGray());
}

void NBWeatherBubbleCell::setArrowType(ArrowType type)
{
    m_arrowType = type;
    setNeedsDisplay();
    setArrowNeedsUpdate();
}

void NBWeatherBubbleCell::setHighlighted(bool highlighted)
{
    plat::CollectionViewCell::setHighlighted(highlighted);
    setNeedsDisplay();
    if (m_innerLabel)
        m_innerLabel->setHighlighted(isHighlighted() || isSelected());
}

void NBWeatherBubbleCell::setSelected(bool selected)
{
    plat::CollectionViewCell::setSelected(selected);
    setNeedsDisplay();
    if (m_innerLabel)
        m_innerLabel->setHighlighted(isHighlighted() || isSelected());
}

void NBWeatherBubbleCell::prepareForReuse()
{
    plat::CollectionViewCell::prepareForReuse();
    if (m_canvas)
        m_canvas->setPercentFilled(0, false);
}

void NBWeatherBubbleCell::tintColorDidChange()
{
    plat::CollectionViewCell::tintColorDidChange();
    if (usingTintColor())
        updateForColors();
}

// MARK: Deferred updates

void NBWeatherBubbleCell::setInnerLabelTextNeedsUpdate()
{
    m_innerLabelTextNeedsUpdate = true;
    setNeedsLayout();
}

void NBWeatherBubbleCell::setArrowNeedsUpdate()
{
    m_arrowNeedsUpdate = true;
    setNeedsLayout();
}

void NBWeatherBubbleCell::updateInnerLabelTextIfNeeded()
{
    if (m_innerLabelTextNeedsUpdate)
        updateInnerLabelText();
}

void NBWeatherBubbleCell::updateArrowIfNeeded()
{
    if (m_arrowNeedsUpdate)
        updateArrow();
}

void NBWeatherBubbleCell::layoutSubviews()
{
    plat::CollectionViewCell::layoutSubviews();
    updateInnerLabelTextIfNeeded();
    updateArrowIfNeeded();
}

void NBWeatherBubbleCell::updateInnerLabelText()
{
    m_innerLabelTextNeedsUpdate = false;
    if (!m_innerLabel)
        return;
    auto inner = innerTextFittingRing(texts(), m_deleteEnabled);
    m_innerLabel->setNumberOfLines(inner.numberOfLines);
    m_innerLabel->setAttributedText(std::move(inner.text));
    // The label keeps its width and takes the height its text needs, centred on the ring (which
    // has the same centre in both states).
    auto frame = m_innerLabel->frame();
    frame.size.height = std::ceil(m_innerLabel->sizeThatFits(frame.size).height);
    double centre = (m_circleContainer ? m_circleContainer->frame().minY() : circleContainerFrame.minY()) + 3 + RingDiameter / 2;
    frame.origin.y = centre - frame.size.height / 2;
    m_innerLabel->setFrame(frame);
}

void NBWeatherBubbleCell::updateArrow()
{
    m_arrowNeedsUpdate = false;
    if (!m_arrowImageView)
        return;
    const char* name = arrowImageName(m_arrowType);
    m_arrowImageView->setImage(name ? plat::Image::named(name) : nullptr);
    m_arrowImageView->setHidden(!name || m_deleteEnabled);
}

// MARK: Drawing

Rect NBWeatherBubbleCell::circleRect(double width, double circleContainerTop, bool deleteEnabled)
{
    double diameter = deleteEnabled ? EditRingDiameter : RingDiameter;
    return { (width - diameter) / 2, circleContainerTop + (deleteEnabled ? -2.0 : 3.0), diameter, diameter };
}

void NBWeatherBubbleCell::drawRect(const Rect& rect, plat::GraphicsContext& context)
{
    plat::GraphicsContext::StateSaver saver(context);
    auto color = isHighlighted() || isSelected() ? highlightedBubbleColor() : bubbleColor();
    double top = m_circleContainer ? m_circleContainer->frame().minY() : circleContainerFrame.minY();
    auto circle = circleRect(rect.width(), top, m_deleteEnabled);
    if (m_deleteEnabled) {
        context.setFillColor(color);
        context.fillEllipse(circle);
        return;
    }
    // The stroke is centred on the circle's outline.
    context.setStrokeColor(color);
    context.setLineWidth(RingLineWidth);
    context.stroke(plat::BezierPath::oval(circle));
}

std::shared_ptr<const plat::Image> NBWeatherBubbleCell::deleteButtonImageWithSize(plat::Size size) const
{
    auto context = plat::GraphicsContext::create(size, plat::Screen::mainScale());
    if (!context)
        return nullptr;
    Rect circle { (size.width - DeleteCircleDiameter) / 2, (size.height - DeleteCircleDiameter) / 2, DeleteCircleDiameter, DeleteCircleDiameter };
    context->setFillColor(bubbleColor());
    context->fillEllipse(circle);
    plat::BezierPath cross;
    cross.moveTo({ circle.minX() + 4, circle.minY() + 4 });
    cross.lineTo({ circle.maxX() - 4, circle.maxY() - 4 });
    cross.moveTo({ circle.maxX() - 4, circle.minY() + 4 });
    cross.lineTo({ circle.minX() + 4, circle.maxY() - 4 });
    context->setStrokeColor(plat::Color::white());
    context->setLineWidth(1.5);
    context->stroke(cross);
    return context->takeImage();
}

void NBWeatherBubbleCell::updateForColors()
{
    if (m_deleteButton)
        m_deleteButton->setImage(deleteButtonImageWithSize(m_deleteButton->bounds().size));
    setNeedsDisplay();
}

// MARK: Loading

// The nib's views: the ring's square at the top with the canvas, the background image, the inner
// label and the arrow inside the ring; the title under it; the delete button on the ring's rim.
void NBWeatherBubbleCell::buildSubviews()
{
    auto& content = contentView();
    m_circleContainer = plat::View::create(circleContainerFrame);
    m_circleContainer->setUserInteractionEnabled(false);
    content->addSubview(m_circleContainer);

    m_backgroundImageView = plat::ImageView::create();
    m_backgroundImageView->setFrame(ringFrame);
    content->addSubview(m_backgroundImageView);
    m_canvas = NBWeatherBubbleContainerCanvas::create(ringFrame);
    m_canvas->setUserInteractionEnabled(false);
    content->addSubview(m_canvas);

    m_innerLabel = NBSkyLabel::create({ ringFrame.minX(), ringFrame.minY(), ringFrame.width(), ringFrame.height() });
    m_innerLabel->setTextAlignment(plat::TextAlignment::Center);
    m_innerLabel->setHighlightedTextColor(plat::Color::white());
    content->addSubview(m_innerLabel);

    m_arrowImageView = plat::ImageView::create();
    m_arrowImageView->setFrame({ (CellSize.width - arrowSize.width) / 2, arrowTop, arrowSize.width, arrowSize.height });
    m_arrowImageView->setContentMode(plat::ContentMode::ScaleAspectFit);
    m_arrowImageView->setHidden(true);
    content->addSubview(m_arrowImageView);

    m_titleLabel = NBSkyLabel::create(titleFrame);
    m_titleLabel->setTextAlignment(plat::TextAlignment::Center);
    m_titleLabel->setNumberOfLines(2);
    content->addSubview(m_titleLabel);

    m_deleteButton = std::make_shared<plat::Button>(plat::Button::Type::Custom, deleteButtonFrame);
    m_deleteButton->setHidden(true);
    content->addSubview(m_deleteButton);
}

void NBWeatherBubbleCell::awakeFromNib()
{
    setBackgroundColor(plat::Color::clear());
    m_fillBubble = false;
    if (m_backgroundImageView) {
        auto& layer = m_backgroundImageView->layer();
        layer->setCornerRadius(m_backgroundImageView->bounds().width() / 2);
        layer->setMasksToBounds(true);
        layer->setBorderColor(plat::Color::clear());
    }
    if (m_titleLabel)
        m_titleLabel->setFont(NBFont::regularAppFontOfSize(12));
    m_arrowType = ArrowType::None;
    m_decimalFormatter = NBFormatterFactory::createDecimalFormatterWithMinimumDigitsBeforeDecimal(1, 1, 1);
    updateForColors();
    if (m_deleteButton)
        m_deleteButton->addTarget(std::weak_ptr(std::static_pointer_cast<NBWeatherBubbleCell>(shared_from_this())),
            [](NBWeatherBubbleCell& self) { self.didSelectButton(); }, plat::ControlEventTouchUpInside);
}

void NBWeatherBubbleCell::didSelectButton()
{
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->didSelectDeleteOnWeatherCell(*this);
}
