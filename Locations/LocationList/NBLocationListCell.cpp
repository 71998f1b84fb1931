/*
 * Shows one location as a tile with two faces, the weather and the edit controls, and lets the
 * user delete it by button or by an upward swipe. Building the views comes first and the one-time
 * setup second, because setup configures those views and needs a shared owner for its weak
 * targets. The setters write straight into the views, so they need the faces to exist. Both ways
 * of deleting end in the same delegate call; the cell itself removes nothing from the list. During
 * a swipe a snapshot moves in place of the real content, which stays hidden until the snapshot is
 * removed.
 */
#include "Locations/LocationList/NBLocationListCell.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBImageDropShadowButton.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBTintedLabel.h"
#include "UIToolkit/NBWeatherIconUtilities.h"

#include <algorithm>
#include <cmath>

using namespace plat;

namespace {

constexpr Color highlightColor = Color::fromWhite(1, 0.5);

/// Localized texts of the tile fall back to nothing, not to their keys.
std::string localized(std::string_view key)
{
    // A missing text is recognised by getting the key itself back, so a translation identical to
    // its key is also shown as nothing.
    auto text = resources::localizedString(key);
    return text == key ? std::string() : text;
}

/// The velocity or distance along the screen's "up" for the interface orientation: negative is
/// up. Portrait up is towards smaller y; upside down, larger y; orientation 3, larger x;
/// orientation 4, smaller x. None for any other orientation.
std::optional<double> alongUp(Point value, int orientation)
{
    switch (orientation) {
    case 1:
        return value.y;
    case 2:
        return -value.y;
    case 3:
        return -value.x;
    case 4:
        return value.x;
    default:
        return std::nullopt;
    }
}

// The sign is not turned to match the orientation as in alongUp, so only the magnitude is
// meaningful; the caller takes the absolute value.
double across(Point value, int orientation) { return orientation == 3 || orientation == 4 ? value.y : value.x; }

std::shared_ptr<Label> makeLabel(const Rect& frame, Font font)
{
    auto label = Label::create(frame);
    label->setFont(std::move(font));
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(NBColor::appTintColor());
    label->setAutoresizingMask(AutoresizingFlexibleWidth);
    return label;
}

std::shared_ptr<NBTintedLabel> makeTintedLabel(const Rect& frame, Font font)
{
    auto label = NBTintedLabel::createFromNib(frame);
    label->setFont(std::move(font));
    label->setTextAlignment(TextAlignment::Center);
    label->setAutoresizingMask(AutoresizingFlexibleWidth);
    return label;
}

}

// For cells made without the nib. It calls setUp itself, and only after make_shared, because
// shared_from_this does not work inside the constructor.
std::shared_ptr<NBLocationListCell> NBLocationListCell::create(const Rect& frame)
{
    auto cell = std::make_shared<NBLocationListCell>(frame);
    cell->buildFaces();
    cell->setUp();
    return cell;
}

void NBLocationListCell::registerNib()
{
    static const bool registered = [] {
        NibRegistry::registerNib(NibName, [](Nib& nib) {
            // Only the faces are built here; setUp follows from awakeFromNib.
            auto cell = std::make_shared<NBLocationListCell>(Rect { {}, TileSize });
            cell->buildFaces();
            nib.addTopLevelObject(cell);
        });
        return true;
    }();
    (void)registered;
}

NBLocationListCell::NBLocationListCell(const Rect& frame)
    : CollectionViewCell(frame)
{
}

NBLocationListCell::~NBLocationListCell() = default;

// The nib's views. The normal face: the name on top, the temperature, the icon and the weather
// text down the middle, the favourite or current-location marker at the bottom and the alert flag
// in the top right corner. The edit face: the delete button top left and "Move" in the middle.
void NBLocationListCell::buildFaces()
{
    // The frames are laid out for TileSize, whatever frame the cell was given, and the flexible
    // masks adapt them when the content view is resized later.
    const double width = TileSize.width, height = TileSize.height;
    auto content = contentView();
    // This container holds both faces, so a swipe can snapshot and hide the whole tile through one
    // view, whichever face is showing.
    m_contentContainerView = View::create({ 0, 0, width, height });
    m_contentContainerView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    content->addSubview(m_contentContainerView);

    m_locationContainerView = View::create(m_contentContainerView->bounds());
    m_locationContainerView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_contentContainerView->addSubview(m_locationContainerView);
    m_editingContainerView = View::create(m_contentContainerView->bounds());
    m_editingContainerView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_editingContainerView->setHidden(true);
    m_contentContainerView->addSubview(m_editingContainerView);

    // The rows run down without overlapping: name from 10 to 28, temperature 28 to 66, icon from
    // 67, weather text 106 to 120, marker 122 to 134. Changing one height means shifting the rows
    // below it.
    m_locationNameLabel = makeLabel({ 6, 10, width - 12, 18 }, NBFont::regularAppFontOfSize(13));
    m_locationNameLabel->setAdjustsFontSizeToFitWidth(true);
    m_locationNameLabel->setMinimumScaleFactor(0.7);
    m_temperatureLabel = makeTintedLabel({ 4, 28, width - 8, 38 }, NBFont::lightAppFontOfSize(32));
    m_weatherIconButton = NBImageDropShadowButton::createFromNib({ (width - IconBox.width) / 2, 67, IconBox.width, IconBox.height });
    // The icon is a button only for its drawing; with touches off, a tap on it counts as a tap on
    // the tile. The alert flag is treated the same way.
    m_weatherIconButton->setUserInteractionEnabled(false);
    m_weatherTextLabel = makeLabel({ 6, 106, width - 12, 14 }, NBFont::lightAppFontOfSize(11));
    m_weatherTextLabel->setAdjustsFontSizeToFitWidth(true);
    m_weatherTextLabel->setMinimumScaleFactor(0.8);
    // The smallest and thinnest of the tile's texts: through the list's pale strip the sky still
    // greys its ground, and only the light halo round its strokes keeps it from blurring into it.
    NBSkyTextHalo::apply(*m_weatherTextLabel, NBColor::appTintColor());
    m_favoriteLocationLabel = makeTintedLabel({ 6, 122, width - 12, 12 }, NBFont::mediumAppFontOfSize(9));
    // Shares its row with the favourite marker, but starts at 18 instead of 6 to leave room on the
    // left for the location icon.
    m_currentLocationLabel = makeTintedLabel({ 18, 122, width - 24, 12 }, NBFont::mediumAppFontOfSize(9));
    auto gps = Image::named("gps_icon");
    m_gpsIconImageView = ImageView::create(gps ? gps->withRenderingMode(ImageRenderingMode::AlwaysTemplate) : nullptr);
    m_gpsIconImageView->setFrame({ 14, 123, 10, 10 });
    m_alertIconButton = NBImageDropShadowButton::createFromNib({ width - 22, 4, 18, 18 });
    m_alertIconButton->setImage(Image::named("alert_icon"));
    m_alertIconButton->setUserInteractionEnabled(false);
    for (auto view : std::initializer_list<std::shared_ptr<View>> { m_locationNameLabel, m_temperatureLabel, m_weatherIconButton,
             m_weatherTextLabel, m_favoriteLocationLabel, m_currentLocationLabel, m_gpsIconImageView, m_alertIconButton })
        m_locationContainerView->addSubview(view);

    m_moveLabel = makeTintedLabel({ 4, 60, width - 8, 24 }, NBFont::regularAppFontOfSize(18));
    m_editingContainerView->addSubview(m_moveLabel);

    // Woken by hand, so that setUp finds these views awake whether the cell came from create or
    // from the nib.
    m_temperatureLabel->awakeFromNib();
    m_moveLabel->awakeFromNib();
    m_favoriteLocationLabel->awakeFromNib();
    m_currentLocationLabel->awakeFromNib();
    m_weatherIconButton->awakeFromNib();
    m_alertIconButton->awakeFromNib();
}

void NBLocationListCell::awakeFromNib() { setUp(); }

void NBLocationListCell::setUp()
{
    // Both create and awakeFromNib lead here; a second run would add another delete button and
    // another swipe recogniser.
    if (m_setUp)
        return;
    m_setUp = true;
    auto self = std::static_pointer_cast<NBLocationListCell>(shared_from_this());
    // Set before the button's image is first made, which depends on it. A value given to
    // setDeleteEnabled before setUp is therefore overwritten.
    m_deleteEnabled = true;

    for (auto& label : { m_temperatureLabel, m_moveLabel, m_currentLocationLabel, m_favoriteLocationLabel })
        label->setUseShadow(false);
    m_weatherIconButton->setUseShadow(false);
    m_alertIconButton->setUseShadow(false);
    m_alertIconButton->setHidden(true);
    m_favoriteLocationLabel->setHidden(true);
    m_currentLocationLabel->setHidden(true);
    m_gpsIconImageView->setHidden(true);

    m_deleteButton = Button::create(Button::Type::Custom);
    m_deleteButton->setAccessibilityLabel("Delete Location");
    m_deleteButton->setExclusiveTouch(true);
    m_deleteButton->setFrame({ 0, 20, 44, 44 });
    // The whole 44-point square takes touches, but the insets leave the image an area 26 wide and
    // 36 high (44 - 18 and 44 - 8), which moves the disc towards the top left.
    m_deleteButton->setContentEdgeInsets({ .top = 0, .left = 0, .bottom = 8, .right = 18 });
    m_deleteButton->addTarget(std::weak_ptr(self), &NBLocationListCell::deleteTapped, ControlEventTouchUpInside);
    m_editingContainerView->addSubview(m_deleteButton);
    // Must follow the creation of the button, as the update returns early without one.
    updateDeleteButtonImage();

    m_moveLabel->setText(localized("Move_Abbr5"));
    setLocationName(std::nullopt);
    setTemperature(std::nullopt);

    m_swipe = PanGestureRecognizer::create();
    m_swipe->setDelegate(std::static_pointer_cast<GestureRecognizerDelegate>(self));
    m_swipe->addTarget(std::weak_ptr(self), &NBLocationListCell::handleSwipe);
    // Attached to the container of both faces, so the swipe is available in edit mode too, subject
    // to the delegate's consent.
    m_contentContainerView->addGestureRecognizer(m_swipe);
}

// MARK: Values

std::string NBLocationListCell::locationName() const { return m_locationNameLabel->text(); }

void NBLocationListCell::setLocationName(const std::optional<std::string>& name)
{
    // A missing or empty name becomes a single space, and locationName then returns that space,
    // not an empty string.
    m_locationNameLabel->setText(name && !name->empty() ? *name : " ");
}

void NBLocationListCell::setTemperature(std::optional<double> temperature)
{
    m_temperature = temperature;
    // An unknown temperature shows a space, so it can't be mistaken for a reading of zero.
    m_temperatureLabel->setText(temperature ? NBFormatterFactory::temperatureStringWithNumber(*temperature) + "°" : " ");
}

void NBLocationListCell::setWeatherIcon(std::int32_t icon)
{
    m_weatherIcon = icon;
    auto image = NBWeatherIconUtilities::imageForWeatherIcon(icon);
    if (image) {
        // The icons are drawn white, for the cards over the sky; on the list's near-white panel
        // they would all but vanish. A tile shows its icon in its own colours, smaller and whole,
        // on a disc of the tint colour it writes its figures in. The glyphs reach the corners of
        // their square, so the square fits inside the disc.
        const double diameter = IconBox.height;
        // The largest square inside a circle has a side of the diameter divided by the root of
        // two. A disc 36 across gives 25.46, floored to 25 so that the corners stay inside.
        const double side = std::floor(diameter / std::sqrt(2.0));
        // The smaller ratio keeps the proportions and fits both sides. With a side of 25, an image
        // of 50 by 40 gets the factor 0.5 and becomes 25 by 20, drawn at (5.5, 8) in a disc of 36.
        double factor = std::min(side / image->size().width, side / image->size().height);
        Size fitted { std::round(image->size().width * factor), std::round(image->size().height * factor) };
        auto context = GraphicsContext::create({ diameter, diameter }, image->scale());
        context->setFillColor(NBColor::appTintColor());
        context->fill(BezierPath::oval({ 0, 0, diameter, diameter }));
        context->drawImage(*image, { { (diameter - fitted.width) / 2, (diameter - fitted.height) / 2 }, fitted });
        image = context->makeImage();
    }
    // Template rendering would flatten the disc and the glyph into one tint, so the original
    // colours are forced. An icon number without an image clears the button, disc included.
    m_weatherIconButton->setImage(image ? image->withRenderingMode(ImageRenderingMode::AlwaysOriginal) : nullptr);
}

void NBLocationListCell::setHasAlert(bool hasAlert)
{
    m_hasAlert = hasAlert;
    m_alertIconButton->setHidden(!hasAlert);
}

void NBLocationListCell::setWeatherText(std::optional<std::string> text)
{
    m_weatherText = std::move(text);
    // The label shows nothing for an absent text, while m_weatherText still tells absent from
    // empty.
    m_weatherTextLabel->setText(m_weatherText.value_or(""));
}

void NBLocationListCell::setFavorite(bool favorite)
{
    m_favorite = favorite;
    m_favoriteLocationLabel->setHidden(!favorite);
    m_favoriteLocationLabel->setText(localized("Favorite_Abbr12"));
}

void NBLocationListCell::setCurrentGeoLocation(bool current)
{
    m_currentGeoLocation = current;
    m_currentLocationLabel->setHidden(!current);
    m_gpsIconImageView->setHidden(!current);
    m_currentLocationLabel->setText(localized("Current_Abbr10"));
}

void NBLocationListCell::setDeleteEnabled(bool enabled)
{
    m_deleteEnabled = enabled;
    updateDeleteButtonImage();
}

// MARK: Delete button

std::shared_ptr<const Image> NBLocationListCell::deleteButtonImageWithDiameter(double diameter, Color tint)
{
    // Drawn at the main screen's scale, so the disc stays sharp at its size in points.
    auto context = GraphicsContext::create({ diameter, diameter }, Screen::mainScale());
    context->setFillColor(tint);
    context->fill(BezierPath::oval({ 0, 0, diameter, diameter }));
    BezierPath cross;
    // The cross keeps 4 points from each edge of the image: for a diameter of 20 its strokes run
    // between 4 and 16. The diameter must be above 8, or no cross is left.
    cross.moveTo({ 4, 4 });
    cross.lineTo({ diameter - 4, diameter - 4 });
    cross.moveTo({ diameter - 4, 4 });
    cross.lineTo({ 4, diameter - 4 });
    context->setStrokeColor(Color::white());
    context->stroke(cross);
    return context->makeImage();
}

void NBLocationListCell::updateDeleteButtonImage()
{
    // The tint can change before setUp has created the button.
    if (!m_deleteButton)
        return;
    // A tile that can't be deleted keeps its button in place, but without an image and without
    // reacting to taps.
    m_deleteButton->setImage(m_deleteEnabled ? deleteButtonImageWithDiameter(DeleteImageDiameter, tintColor()) : nullptr);
    m_deleteButton->setEnabled(m_deleteEnabled);
}

void NBLocationListCell::tintColorDidChange()
{
    CollectionViewCell::tintColorDidChange();
    // The tint is painted into the image as its fill, so a new tint shows only after the image is
    // redrawn.
    updateDeleteButtonImage();
}

void NBLocationListCell::deleteTapped()
{
    // Handling the deletion may release this cell, so a reference is held until the delegate
    // returns.
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->didSelectDeleteOnLocationListCell(*this);
}

// MARK: Highlight and edit face

void NBLocationListCell::setHighlightedStateShowing(bool showing, bool hideAfterDelay)
{
    // A hide still pending from an earlier selection would otherwise switch off the state that is
    // being set now.
    m_highlightHide.cancelAll();
    setBackgroundColor(showing ? std::optional(highlightColor) : std::nullopt);
    if (!hideAfterDelay)
        return;
    // Weak, so that a pending hide does not keep a discarded cell alive.
    std::weak_ptr weakSelf = std::static_pointer_cast<NBLocationListCell>(shared_from_this());
    m_highlightHide.perform(HighlightHideDelay, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->hideHighlightedState();
    });
}

void NBLocationListCell::hideHighlightedState() { setHighlightedStateShowing(false, false); }

void NBLocationListCell::setHighlighted(bool highlighted)
{
    CollectionViewCell::setHighlighted(highlighted);
    // In edit mode touches leave the background alone, since the tile then offers moving and
    // deleting.
    if (!m_editingEnabled)
        setHighlightedStateShowing(highlighted, false);
}

void NBLocationListCell::setSelected(bool selected)
{
    CollectionViewCell::setSelected(selected);
    // Selecting gives a highlight that ends by itself after HighlightHideDelay. Deselecting needs
    // no action here, as the timer clears it.
    if (selected && !m_editingEnabled)
        setHighlightedStateShowing(true, true);
}

void NBLocationListCell::setEditingEnabled(bool editing, bool animated)
{
    m_highlightHide.cancelAll();
    bool changed = editing != m_editingEnabled;
    m_editingEnabled = editing;
    if (m_deleteEnabled)
        updateDeleteButtonImage();
    // With nothing to change or no animation wanted, the faces take their final visibility at
    // once, even if an earlier fade is still running.
    if (!changed || !animated) {
        applyEditingState();
        return;
    }
    // The faces fade one after the other, not across each other: the current one goes out fully
    // before the next comes in, so the switch takes twice FaceFadeDuration. The completions hold
    // the containers strongly and the cell weakly, so the fade can finish without the cell.
    auto shownNow = editing ? m_locationContainerView : m_editingContainerView;
    auto next = editing ? m_editingContainerView : m_locationContainerView;
    std::weak_ptr weakSelf = std::static_pointer_cast<NBLocationListCell>(shared_from_this());
    View::animate(FaceFadeDuration, [&] { shownNow->setAlpha(0); }, [weakSelf, shownNow, next](bool) {
        // The next face has to be transparent before it is unhidden, or it would flash at full
        // strength ahead of its fade.
        View::performWithoutAnimation([&] {
            next->setAlpha(0);
            next->setHidden(false);
        });
        View::animate(FaceFadeDuration, [&] { next->setAlpha(1); }, [weakSelf, shownNow](bool) {
            // The outgoing face gets its opacity back for its next showing. Its visibility is then
            // taken from the current m_editingEnabled, not from the value at the start, so a
            // switch made during the fade decides which face remains.
            View::performWithoutAnimation([&] { shownNow->setAlpha(1); });
            if (auto self = weakSelf.lock())
                self->applyEditingState();
        });
    });
}

void NBLocationListCell::applyEditingState()
{
    m_locationContainerView->setHidden(m_editingEnabled);
    m_editingContainerView->setHidden(!m_editingEnabled);
}

// MARK: Swipe up to delete

bool NBLocationListCell::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    // Only the delete swipe is restricted; other recognisers begin freely.
    if (&recognizer != m_swipe.get())
        return true;
    int orientation = Application::shared().statusBarOrientation();
    Point velocity = m_swipe->velocityInView(nullptr);
    auto up = alongUp(velocity, orientation);
    // The movement must point up and be steeper than it is sideways. In orientation 1 a velocity
    // of (100, -400) passes, while (400, -100) is refused and left to the list's sideways
    // scrolling. An unknown orientation refuses every swipe.
    if (!up || std::fabs(*up) <= std::fabs(across(velocity, orientation)) || *up >= 0)
        return false;
    auto delegate = m_delegate.lock();
    // The delegate has the last word, and without one no swipe starts.
    return delegate && delegate->locationListCellCanBeDeleted(*this);
}

void NBLocationListCell::handleSwipe()
{
    auto keep = shared_from_this();
    int orientation = Application::shared().statusBarOrientation();
    double dragged = alongUp(m_swipe->translationInView(nullptr), orientation).value_or(0);
    // Only upward travel counts: a translation of -30 along the up axis gives 30, and one of +20
    // gives 0, so the snapshot can't be pulled below its resting place.
    double upward = std::max(0.0, -dragged);
    switch (m_swipe->state()) {
    case GestureRecognizer::State::Began: {
        // Clears the snapshot of an earlier swipe that may still be sliding back, and unhides the
        // content, so that the new snapshot has something to show.
        removeSnapshot();
        auto snapshot = m_contentContainerView->snapshotView();
        // Without a snapshot the content simply stays visible, and the later stages of this swipe
        // find nothing to move.
        if (!snapshot)
            return;
        m_snapshotRest = m_contentContainerView->frame();
        snapshot->setFrame(m_snapshotRest);
        // Added beside the container, not inside it, because the container is hidden next and
        // would take the snapshot with it.
        contentView()->addSubview(snapshot);
        m_contentContainerView->setHidden(true);
        m_contentSnapshotView = snapshot;
        break;
    }
    case GestureRecognizer::State::Changed:
        // The position is worked out from the resting frame each time, since the translation is
        // the total since the start; adding it to the current frame would count it repeatedly.
        if (auto snapshot = m_contentSnapshotView.lock())
            snapshot->setFrame(m_snapshotRest.offsetBy(0, -upward));
        break;
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled:
        // A cancelled swipe is settled like a finished one, by its distance and speed at that
        // moment.
        endSwipe(upward, alongUp(m_swipe->velocityInView(nullptr), orientation).value_or(0));
        break;
    default:
        break;
    }
}

void NBLocationListCell::endSwipe(double distanceUp, double velocityAlongUp)
{
    auto snapshot = m_contentSnapshotView.lock();
    if (!snapshot)
        return;
    std::weak_ptr weakSelf = std::static_pointer_cast<NBLocationListCell>(shared_from_this());
    double height = bounds().height();
    // The two parameters have opposite signs: distance is positive upwards, velocity negative.
    // Speed alone decides, so a long but slow drag slides back.
    if (velocityAlongUp < -SwipeAwaySpeed) {
        double speed = -velocityAlongUp;
        // The rest of the way is covered at the finger's speed: with a height of 140, 40 already
        // dragged and a speed of 1000, it takes 0.1 seconds. A drag beyond the height gives zero,
        // not a negative duration.
        double duration = std::max(0.0, height - distanceUp) / speed;
        Rect away = m_snapshotRest.offsetBy(0, -height);
        View::animate(duration, 0, { .curve = AnimationCurve::Linear }, [&] { snapshot->setFrame(away); }, [weakSelf](bool) {
            // The deletion is reported only after the slide, and not at all if the cell is gone by
            // then. The content stays hidden afterwards; removeSnapshot brings it back, at the
            // next swipe or on reuse.
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (auto delegate = self->m_delegate.lock())
                delegate->didSelectDeleteOnLocationListCell(*self);
        });
        return;
    }
    Rect rest = m_snapshotRest;
    View::animate(SwipeReturnDuration, [&] { snapshot->setFrame(rest); }, [weakSelf, snapshot](bool) {
        auto self = weakSelf.lock();
        // A new swipe may have started during the slide back and replaced the snapshot; removing
        // that one would break the swipe in progress.
        if (!self || self->m_contentSnapshotView.lock() != snapshot)
            return;
        self->removeSnapshot();
    });
}

// Can be called at any time: with no snapshot left it only makes sure that the content is visible.
void NBLocationListCell::removeSnapshot()
{
    if (auto snapshot = m_contentSnapshotView.lock())
        snapshot->removeFromSuperview();
    m_contentSnapshotView.reset();
    if (m_contentContainerView)
        m_contentContainerView->setHidden(false);
}

void NBLocationListCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    // A cell reused after a swipe-away would otherwise come back with its content hidden. Name,
    // weather, markers and edit mode are not reset here, so whoever reuses the cell has to set
    // them again.
    removeSnapshot();
    hideHighlightedState();
}
