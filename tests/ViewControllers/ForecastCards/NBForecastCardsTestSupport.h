#pragma once

// Helpers several cards' tests share. The cards' test files are compiled in batches, so a helper
// two files need lives here once rather than in each file's anonymous namespace.

#include "NBKit/Cache/NBEntity.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/View.h"
#include "UIToolkit/NBColor.h"
#include "tests/Support/SkyBearer.h"

#include <memory>
#include <string>
#include <vector>

namespace veldrin::test {

inline constexpr double OneHour = 3600;

inline plat::Date at(double secondsSince1970) { return plat::Date::fromTimeIntervalSince1970(secondsSince1970); }

/// What a label shows, styled or plain.
inline std::string labelText(const plat::Label& label)
{
    return label.attributedText() ? label.attributedText()->string() : label.text();
}

/// A finished daily service with the days as its answer.
inline std::shared_ptr<NBNetworkService> answeredDays(std::vector<NBDailyForecast> days)
{
    auto service = NBDailyForecastService::serviceWithLocationKey("K", 25);
    NBForecastSummary summary;
    summary.setDailyForecasts(std::move(days));
    service->setResult(NBEntity::make(summary));
    return service;
}

/// A daily service that could not reach the server.
inline std::shared_ptr<NBNetworkService> failedDays()
{
    auto service = NBDailyForecastService::serviceWithLocationKey("K", 25);
    service->setError(plat::Error::make("NBNetworkService", 2, "cannot connect"));
    return service;
}

/// A card's view drawn as it lies on the clear day sky, the lightest the scene shows, with the
/// app's tint: the picture, and where a view of the card lies in it.
struct CardOverTheDaySky {
    std::shared_ptr<SkyBearer> page;
    std::shared_ptr<plat::View> sky;
    std::shared_ptr<const plat::Image> picture;

    plat::Rect rectOf(const plat::View& view) const { return view.convertRectTo(view.bounds(), sky.get()); }
};

inline CardOverTheDaySky drawnOverTheDaySky(const std::shared_ptr<plat::View>& cardView)
{
    // A page that bears the day sky, which tells the card's texts as it places the card.
    auto page = SkyBearer::create(NBSky::Day);
    auto sky = page->view();
    sky->setFrame(cardView->bounds());
    sky->setBackgroundColor(NBColor::daySkyColor());
    sky->setTintColor(NBColor::appTintColor());
    sky->addSubview(cardView);
    nb_skyDidChange(*cardView);
    sky->layoutIfNeeded();
    auto picture = plat::LayerRenderer(sky->bounds().size, 2).render(*sky->layer());
    return { std::move(page), std::move(sky), std::move(picture) };
}

}
