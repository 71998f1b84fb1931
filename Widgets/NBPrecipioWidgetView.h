#pragma once

#include "Platform/UI/InterfaceObject.h"
#include "Platform/UI/NibAwakable.h"
#include "Platform/UI/View.h"

#include <memory>

class NBPrecipioForecast;
class NBPrecipioWidgetViewDelegate;
class NBUserLocation;
namespace plat {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
}

/// The minute-precipitation panel both widgets show: "Precipio", the street address the forecast
/// is for, a small icon of the first precipitation expected and the forecast's phrase. A touch
/// anywhere on it goes to the delegate. It only displays: its controller decides when it is shown
/// and feeds it.
///
/// Made from the nib "NBPrecipioWidgetView" (`NibName`) with the widget's controller as owner;
/// the panel is the nib's first top-level object. Main thread only.
class NBPrecipioWidgetView final : public plat::View
    , public plat::NibAwakable {
public:
    static constexpr const char* NibName = "NBPrecipioWidgetView";
    /// The icon's width when there is precipitation to show.
    static constexpr double IconWidth = 23;
    /// The height the nib gives the panel.
    static constexpr double NibHeight = 60;

    /// Registers the nib (once; later calls do nothing).
    static void registerNib();
    /// Loads the nib for `owner` and answers its panel.
    static std::shared_ptr<NBPrecipioWidgetView> loadFromNib(plat::InterfaceObject owner = {});

    using plat::View::View;

    std::shared_ptr<NBPrecipioWidgetViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBPrecipioWidgetViewDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<plat::Label>& streetAddressLabel() const { return m_streetAddressLabel; }
    const std::shared_ptr<plat::ImageView>& precipioIconImageView() const { return m_precipioIconImageView; }
    const std::shared_ptr<plat::Label>& precipioSummaryLabel() const { return m_precipioSummaryLabel; }
    const std::shared_ptr<plat::LayoutConstraint>& precipioIconWidthConstraint() const { return m_precipioIconWidthConstraint; }
    /// The panel's touch target.
    const std::shared_ptr<plat::Button>& button() const { return m_button; }

    void awakeFromNib() override;

    /// The address line: "for " and the placemark's preferred name (": " and the name when the
    /// device's language is not English); "--" without a placemark or a name.
    void configureForUserLocation(const NBUserLocation* userLocation);
    /// None: no icon and "--", the icon's image left as it was. An empty forecast (the service's
    /// answer where the minute forecast is not offered): no icon and a line saying so. Otherwise
    /// the phrase, and the small icon of the first minute with precipitation unless the forecast is
    /// all dry.
    void configureForPrecipioForecast(const NBPrecipioForecast* forecast);

    /// Tells the delegate.
    void goToPrecipio();

    void layoutSubviews() override;

private:
    friend struct NBPrecipioWidgetViewNib;

    std::weak_ptr<NBPrecipioWidgetViewDelegate> m_delegate;
    std::shared_ptr<plat::Label> m_titleLabel;
    std::shared_ptr<plat::Label> m_streetAddressLabel;
    std::shared_ptr<plat::ImageView> m_precipioIconImageView;
    std::shared_ptr<plat::Label> m_precipioSummaryLabel;
    std::shared_ptr<plat::LayoutConstraint> m_precipioIconWidthConstraint;
    std::shared_ptr<plat::Button> m_button;
};
