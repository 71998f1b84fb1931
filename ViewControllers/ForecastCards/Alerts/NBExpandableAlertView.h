#pragma once

#include "AppShell/Navigation/NBAlertBanner.h"
#include "NBKit/Model/NBAlert.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/NibAwakable.h"
#include "Platform/UI/View.h"

#include <memory>
#include <optional>

class NBExpandableAlertViewDelegate;
namespace plat {
class Button;
class Label;
class LayoutConstraint;
class PanGestureRecognizer;
class Tween;
}

/// The main screen's severe-weather banner: a tab at the right edge showing the active location's
/// first alert in capitals, either expanded (the whole title) or collapsed (a 20-point tab).
///
/// Its width is the title's width plus the `viewWidth` constant, kept between 20 and 235 points;
/// the constant is the one number that expanding and dragging change: 25 expanded, minus the
/// title's width collapsed. The right edge stays where the owner put it, so the banner grows to
/// the left. `setExpanded` always animates (0.3 s: the title's alpha and a tween of the constant)
/// and tells no one; a drag tells the delegate once when it ends, cancelled or not: a flick faster
/// than 400 points per second decides by its direction, a slower one by which side of the
/// superview's middle the finger left (exactly on the middle collapses). A tap tells the delegate.
/// Made from the nib "NBExpandableAlertView". Main thread only.
class NBExpandableAlertView : public plat::View
    , public plat::NibAwakable
    , public NBAlertBanner {
public:
    static constexpr const char* ClassName = "NBExpandableAlertView";
    static constexpr double ExpandedConstant = 25;
    static constexpr double InitialConstant = 60;
    static constexpr double MinimumWidth = 20;
    static constexpr double MaximumWidth = 235;
    static constexpr double Height = 30;
    static constexpr double MaximumLabelWidth = 200;
    static constexpr double LabelInset = 12;
    static constexpr double AnimationDuration = 0.3;
    static constexpr double FlickSpeed = 400;

    /// Registers the nib; the app calls it at start-up so the main screen can load the banner.
    static void registerNib();
    /// The banner from its nib.
    static std::shared_ptr<NBExpandableAlertView> create();
    explicit NBExpandableAlertView(const plat::Rect& frame = {});
    ~NBExpandableAlertView() override;

    const std::optional<NBAlert>& alert() const { return m_alert; }
    std::shared_ptr<NBExpandableAlertViewDelegate> delegate() const { return m_delegate.lock(); }
    const std::shared_ptr<plat::LayoutConstraint>& viewWidth() const { return m_viewWidth; }
    /// The title's width as laid out (at most 200 points).
    double labelWidth() const;
    /// The width the constant asks for, within the minimum and maximum.
    double bannerWidth() const;

    // NBAlertBanner
    void setAlert(const NBAlert* alert) override;
    void setExpanded(bool expanded) override;
    bool isExpanded() const override { return m_expanded; }
    void setDelegate(std::weak_ptr<NBExpandableAlertViewDelegate> delegate) override { m_delegate = std::move(delegate); }

    /// Whether a drag released with horizontal velocity `vx` at `x` leaves the banner expanded.
    static bool expandsAfterDrag(double vx, double x, double middleX);

    // Actions.
    void alertButtonPressed();
    void tapGestureRecognized(plat::GestureRecognizer& recognizer);
    void panGestureRecognized(plat::PanGestureRecognizer& recognizer);
    /// One step of a drag in the superview's coordinates: `dx` since the last step, the velocity
    /// and the finger's x with the superview's middle.
    void dragStep(plat::GestureRecognizer::State state, double dx, double vx, double x, double middleX);

    const std::shared_ptr<plat::Button>& alertButton() const { return m_alertButton; }
    const std::shared_ptr<plat::Label>& alertTextLabel() const { return m_alertTextLabel; }
    const std::shared_ptr<plat::View>& roundedCornersView() const { return m_roundedCornersView; }

    void awakeFromNib() override;
    void layoutSubviews() override;

private:
    /// Applies the constant: the banner's width changes, its right edge stays.
    void layoutBanner();
    void setConstant(double constant);

    std::optional<NBAlert> m_alert;
    bool m_expanded { false };
    std::weak_ptr<NBExpandableAlertViewDelegate> m_delegate;
    std::shared_ptr<plat::LayoutConstraint> m_viewWidth;
    std::shared_ptr<plat::Tween> m_tween;
    std::shared_ptr<plat::Button> m_alertButton;
    std::shared_ptr<plat::Label> m_alertTextLabel;
    std::shared_ptr<plat::View> m_roundedCornersView;
};
