/*
 * Builds a forecast card in code, fills it with the daily forecast's headline and opens a pager
 * when its text or link is touched. Loading the view wires the parts and applies fonts; each later
 * layout pass then sets the card's height, places the link and cuts the link's space out of the
 * text, in that order, because each step reads the result of the one before. Fetched data and
 * text-size changes go back through the same font step. Touches on the text run through a
 * recognizer that gives way once a surrounding scroll view starts dragging.
 */
#include "ViewControllers/ForecastCards/LookingAhead/NBLookingAheadViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Strips/NBResizableViewControllerDelegate.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "UIToolkit/NBApplicationAdditions.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBTintedLabel.h"
#include "ViewControllers/ForecastCards/NBCardNibParts.h"
#include "ViewControllers/ForecastCards/NBCardServices.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TextView.h"

#include <cmath>

namespace {

// Points in the nib's 320-wide view: 15 + 290 = 305, so the text has a margin of 15 on both sides.
// The layout code reads the gap and the bottom margin again, so the nib and the later height
// change together.
constexpr double textLeft = 15, textWidth = 290, textGap = 9, bottomMargin = 20;

// Height for three lines, with 5 points added to each and 10 to the whole, rounded up. A line
// height of 20 gives (20 + 5) * 3 + 10 = 85. The whole number lets the layout code compare heights
// exactly.
double textViewHeight()
{
    double line = NBFont::lightAppFontWithMinSize(13, 16, 19).lineHeight();
    return std::ceil((line + 5) * 3 + 10);
}

// The text's touch begins the moment a finger lands, and would hold every touch that starts on
// the text against the scroll views around the card. This lets their pans (the page's strip of
// cards, the pager between locations) take the same finger.
class ScrollViewsAroundShareTheTouch final : public plat::GestureRecognizerDelegate {
public:
    bool shouldRecognizeSimultaneously(plat::GestureRecognizer& recognizer, plat::GestureRecognizer& other) override
    {
        auto view = recognizer.view();
        auto scrollView = std::dynamic_pointer_cast<plat::ScrollView>(other.view());
        // Three limits apply: the other view must not be the text itself, the recognizer must be
        // that scroll view's own pan, and the text must lie inside it. Other gestures, and scroll
        // views elsewhere, get no simultaneous recognition from here.
        return view && scrollView && scrollView != view && &other == scrollView->panGestureRecognizer().get()
            && view->isDescendantOf(*scrollView);
    }
};

// Climbs from the superview, so the view passed in is not counted even if it scrolls itself. One
// dragging ancestor at any depth is enough.
bool isScrollViewAroundDragging(const plat::View& view)
{
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (auto scrollView = std::dynamic_pointer_cast<plat::ScrollView>(ancestor); scrollView && scrollView->isDragging())
            return true;
    }
    return false;
}

}

void NBLookingAheadViewController::registerNib()
{
    plat::NibRegistry::registerNib(ClassName, [](plat::Nib& nib) {
        auto owner = nib.owner<NBLookingAheadViewController>();
        // 8 + 30 + 9 puts the text at 47, and the view starts 47 + 80 + 20 = 147 high. The 80 is a
        // placeholder that the first layout pass replaces.
        double textTop = TitleTop + TitleHeight + textGap;
        auto view = plat::View::create({ 0, 0, NibWidth, textTop + 80 + bottomMargin });

        auto title = nb_addCardTitleLabel(*view, { textLeft, TitleTop, textWidth, TitleHeight });

        auto text = plat::TextView::create({ textLeft, textTop, textWidth, 80 });
        text->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        text->setBackgroundColor(plat::Color::clear());
        text->setScrollEnabled(false);
        view->addSubview(text);

        auto button = plat::Button::create();
        view->addSubview(button);
        // Says that the view's bottom is the button's bottom plus 33. The controller keeps it for
        // its constant, which layout updates and then reads to set the button's frame by hand.
        auto bottom = plat::LayoutConstraint::create({ .firstItem = view,
            .firstAttribute = plat::LayoutAttribute::Bottom,
            .relation = plat::LayoutRelation::Equal,
            .secondItem = button,
            .secondAttribute = plat::LayoutAttribute::Bottom,
            .constant = 33 });

        nib.addTopLevelObject(view);
        // Without an owner the view is still handed to the nib, but there is no controller whose
        // members could be set.
        if (!owner)
            return;
        owner->m_titleLabel = title;
        owner->m_summaryTextView = text;
        owner->m_moreDetailsButton = button;
        owner->m_moreDetailsBottomVerticalConstraint = bottom;
        owner->setView(view);
    });
}

NBLookingAheadViewController::NBLookingAheadViewController(CreationKey key)
    : NBStripViewCellViewController(key)
{
    // The static's initializer runs once per process, so the nib is registered by the first
    // controller built and not again by later ones. The comma expression just gives the flag a
    // value.
    static const bool registered = (registerNib(), true);
    (void)registered;
}

NBLookingAheadViewController::~NBLookingAheadViewController() = default;

double NBLookingAheadViewController::moreDetailsBottomForContentSize(int contentSizeClass)
{
    switch (contentSizeClass) {
    case 0:
        return 29;
    case 2:
        return 36;
    default:
        return 33;
    }
}

void NBLookingAheadViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    // The observer and the control targets get a weak pointer, so none of them keeps the
    // controller alive. This needs the controller to be owned by a shared_ptr already.
    std::weak_ptr weakSelf = std::static_pointer_cast<NBLookingAheadViewController>(shared_from_this());
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakSelf](const plat::Notification&) {
            if (auto self = weakSelf.lock())
                self->contentSizeCategoryDidChange();
        });
    view()->setBackgroundColor(plat::Color::clear());
    if (m_moreDetailsButton) {
        // Lowercasing follows the user's locale, since case rules differ between languages.
        auto moreDetails = plat::lowercase(plat::resources::localizedString("MoreDetails"), plat::Locale::current());
        m_moreDetailsButton->setTitle("(" + moreDetails + ")");
        m_moreDetailsButton->setExclusiveTouch(true);
        m_moreDetailsButton->addTarget(weakSelf, &NBLookingAheadViewController::moreDetailsPressed, plat::ControlEventTouchUpInside);
    }
    if (m_titleLabel) {
        m_titleLabel->setUseShadow(false);
        m_titleLabel->setText(plat::resources::localizedString("LookingAhead"));
    }
    if (m_summaryTextView) {
        m_summaryTextView->setText(NoHeadline);
        // A touch on the text reports its start and its end, however short.
        auto touch = plat::LongPressGestureRecognizer::create();
        // With no minimum duration even a quick tap is reported, and the very large movement
        // allowance keeps a wandering finger from failing the press. Whether the finger scrolls is
        // decided in summaryTextViewTouchChanged instead.
        touch->setMinimumPressDuration(0);
        touch->setAllowableMovement(10000);
        touch->addTarget(weakSelf, &NBLookingAheadViewController::summaryTextViewTouchChanged);
        // The member holds the delegate for as long as the controller lives, independent of how
        // the recognizer refers to it.
        m_summaryTouchSharing = std::make_shared<ScrollViewsAroundShareTheTouch>();
        touch->setDelegate(m_summaryTouchSharing);
        m_summaryTextView->addGestureRecognizer(touch);
    }
    updateFonts();
    if (m_summaryTextView) {
        m_summaryTextView->setMaximumNumberOfLines(3);
        m_summaryTextView->setLineBreakMode(plat::LineBreakMode::TruncateTail);
        // Without padding the letters start exactly at the text view's left edge, in line with the
        // title, which has the same x.
        m_summaryTextView->setLineFragmentPadding(0);
        m_summaryTextView->setScrollsToTop(false);
    }
}

void NBLookingAheadViewController::contentSizeCategoryDidChange()
{
    // The card's height is not touched here: it is worked out in viewDidLayoutSubviews, which the
    // layout request brings about.
    updateFonts();
    view()->setNeedsLayout();
}

void NBLookingAheadViewController::updateFonts()
{
    if (m_titleLabel)
        m_titleLabel->setFont(NBFont::stripElementTitleFont());
    auto font = NBFont::regularAppFontWithMinSize(13, 16, 19);
    if (m_summaryTextView) {
        m_summaryTextView->setFont(font);
        m_summaryTextView->setTextColor(plat::Color::white());
    }
    if (m_moreDetailsButton) {
        m_moreDetailsButton->titleLabel()->setFont(font);
        m_moreDetailsButton->setTitleColor(plat::Color::white());
        m_moreDetailsButton->setTitleColor(plat::Color::white().withAlpha(0.5), plat::ControlStateHighlighted);
    }
    // These follow the fonts on purpose. The link is sized from its new font, and the exclusion
    // path is taken from the link's new place; in another order the text would wrap around the old
    // one.
    skyDidChange();
    layoutMoreDetailsButton();
    updateExclusionPathOnSummaryTextView();
}

void NBLookingAheadViewController::skyDidChange()
{
    // A sky change can come before the view exists; there is nothing to draw a halo on then, and
    // viewDidLoad gets here through updateFonts anyway.
    if (!isViewLoaded())
        return;
    const auto sky = nb_skyOfView(*view());
    if (m_summaryTextView)
        NBSkyTextHalo::applyWhereItLies(*m_summaryTextView, plat::Color::white(), sky);
    if (m_moreDetailsButton)
        NBSkyTextHalo::applyWhereItLies(*m_moreDetailsButton->titleLabel(), plat::Color::white(), sky);
}

// Sets the link's right edge to the text's right edge and its bottom to the constraint's constant
// above the card's bottom. In a card 144 high with a constant of 33, a link of 90 by 20 goes to y
// = 144 - 33 - 20 = 91 and, with the text ending at 305, to x = 215.
void NBLookingAheadViewController::layoutMoreDetailsButton()
{
    if (!m_moreDetailsButton || !m_summaryTextView || !isViewLoaded())
        return;
    m_moreDetailsButton->sizeToFit();
    auto size = m_moreDetailsButton->frame().size;
    double bottom = m_moreDetailsBottomVerticalConstraint ? m_moreDetailsBottomVerticalConstraint->constant() : 33;
    double right = m_summaryTextView->frame().maxX();
    m_moreDetailsButton->setFrame({ right - size.width, view()->bounds().size.height - bottom - size.height, size.width, size.height });
}

void NBLookingAheadViewController::updateExclusionPathOnSummaryTextView()
{
    if (!m_moreDetailsButton || !m_summaryTextView)
        return;
    auto label = m_moreDetailsButton->titleLabel();
    plat::Rect bounds = label ? label->bounds() : m_moreDetailsButton->bounds();
    const plat::View* from = label ? static_cast<const plat::View*>(label.get()) : m_moreDetailsButton.get();
    // Exclusion paths are in the text view's own coordinates, so the label's origin is converted
    // first. The rectangle keeps the label's size but starts 10 points lower: an origin at y = 44
    // excludes from 54 down.
    plat::Point origin = m_summaryTextView->convertPointFrom(bounds.origin, from);
    plat::Rect excluded { origin.x, origin.y + 10, bounds.size.width, bounds.size.height };
    m_summaryTextView->setExclusionPaths({ plat::BezierPath::rect(excluded) });
}

void NBLookingAheadViewController::viewDidLayoutSubviews()
{
    // Setting frames and forcing layout below can lead back into this method. The flag lets such a
    // nested pass skip the sizing and go straight to the base class.
    if (m_summaryTextView && !m_resizing) {
        m_resizing = true;
        auto frame = m_summaryTextView->frame();
        m_summaryTextView->setFrame({ frame.origin.x, frame.origin.y, frame.size.width, textViewHeight() });
        if (m_moreDetailsBottomVerticalConstraint)
            m_moreDetailsBottomVerticalConstraint->setConstant(moreDetailsBottomForContentSize(nb_applicationContentSize()));
        double titleHeight = m_titleLabel ? m_titleLabel->frame().size.height : TitleHeight;
        // With a line height of 20 this is 85 + (30 + 9) + 20 = 144. A card still at the nib's 147
        // then shrinks, and the delegate receives a height change of -3; once the heights agree,
        // it is not told again.
        double wanted = textViewHeight() + (titleHeight + textGap) + bottomMargin;
        auto viewFrame = view()->frame();
        if (wanted != viewFrame.size.height) {
            double delta = wanted - viewFrame.size.height;
            view()->setFrame({ viewFrame.origin.x, viewFrame.origin.y, viewFrame.size.width, wanted });
            if (auto delegate = resizeDelegate())
                delegate->viewControllerDidResize(shared_from_this(), { 0, delta });
        }
        // The subviews must settle at the new height before the link is placed, because its
        // position is measured from the view's bottom and the text's right edge.
        view()->layoutIfNeeded();
        layoutMoreDetailsButton();
        updateExclusionPathOnSummaryTextView();
        m_resizing = false;
    }
    NBStripViewCellViewController::viewDidLayoutSubviews();
}

NBServiceList NBLookingAheadViewController::dataRetrievalServices()
{
    return nb_dailyForecastServicesForUserLocation(userLocation(), ForecastDuration);
}

void NBLookingAheadViewController::dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    // A failed service keeps the headline shown.
    (void)error;
    // Without a record from any service the text stays as it is. A record whose text is missing or
    // empty does replace it, with the "- -" placeholder.
    auto summary = nb_newestRecordOfServices<NBDailyForecastService, NBForecastSummary>(services);
    if (!summary)
        return;
    if (m_summaryTextView)
        m_summaryTextView->setText(summary->text() && !summary->text()->empty() ? *summary->text() : NoHeadline);
    updateFonts();
}

// The title is what the user drags to move the card; this is null until the nib has set it.
std::shared_ptr<plat::View> NBLookingAheadViewController::reorderHandle() const
{
    return m_titleLabel;
}

void NBLookingAheadViewController::moreDetailsPressed()
{
    // The factory is held weakly and may be gone. Without it, a presenter or a pager, the press
    // does nothing.
    auto factory = lfsPagingViewControllerFactory();
    auto presenter = presentationController();
    if (!factory || !presenter)
        return;
    if (auto pager = factory->genericPagingViewControllerWithUserLocation(userLocation()))
        presenter->overlayViewController(std::move(pager), PresentationType, PresentationOptions);
}

void NBLookingAheadViewController::summaryTextViewTouchChanged(plat::GestureRecognizer& recognizer)
{
    // The flag belongs to one touch, so a new one clears it. The drag test follows at once, so a
    // finger landing while the page is already being dragged counts as scrolling from its start.
    if (recognizer.state() == plat::GestureRecognizer::State::Began)
        m_summaryTouchScrolls = false;
    // A finger that the page (or the pager) follows is scrolling, not touching the text: from then
    // on to its lift the link stays unlit and nothing opens, wherever it lifts.
    if (!m_summaryTouchScrolls && m_summaryTextView && isScrollViewAroundDragging(*m_summaryTextView)) {
        m_summaryTouchScrolls = true;
        if (m_moreDetailsButton)
            m_moreDetailsButton->setHighlighted(false);
    }
    // Once the flag is set the end of the touch is not passed on either, which is why the
    // highlight is cleared above.
    if (!m_summaryTouchScrolls)
        summaryTextViewTouchReceived(recognizer.state(), recognizer.locationInView(m_summaryTextView.get()));
}

void NBLookingAheadViewController::summaryTextViewTouchReceived(plat::GestureRecognizer::State state, plat::Point locationInTextView)
{
    using State = plat::GestureRecognizer::State;
    switch (state) {
    case State::Began:
        if (m_moreDetailsButton)
            m_moreDetailsButton->setHighlighted(true);
        break;
    case State::Ended:
    case State::Cancelled:
    case State::Failed:
        if (m_moreDetailsButton)
            m_moreDetailsButton->setHighlighted(false);
        // Where the finger lifts decides, not its path: it may leave the text and come back. With
        // text 290 by 85, a lift at (100, 40) opens the pager and one at (100, 120) just clears
        // the highlight.
        if (m_summaryTextView && m_summaryTextView->bounds().contains(locationInTextView))
            moreDetailsPressed();
        break;
    // Movement changes nothing, so the link stays lit while the finger wanders.
    default:
        break;
    }
}
