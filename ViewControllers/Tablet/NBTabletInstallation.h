#pragma once

class NBComponentFactory;

namespace plat {
struct StoryboardDefinition;
}

/// The tablet's screens join the app: the button bar as the navigation assembly's singleton, the
/// swipe navigation and its animator as per-request definitions of the navigation assembly, the
/// hourly and daily graphs, the placeholder and the now screen (also the minute overlay's factory) as per-request screens of the view-controller
/// assembly, each given the locations controller (the placeholder also the location list), and
/// the nib of the daily graph's half-day panel. The bar, the graphs and the now screen take the
/// refresh coordinator as their refresh delegate from their making. The factory must outlive what it builds.
void installTabletViewControllers(NBComponentFactory& factory);

/// Adds the scenes of the tablet storyboard that these screens own ("NBHourlyForecastGraphViewController",
/// "NBDailyGraphViewController", "NBEmptyMockupViewController", and the root "NowViewController"), each made through the factory's
/// definitions, to the storyboard that registers "Main-iPad".
void addTabletGraphScenes(plat::StoryboardDefinition& storyboard, NBComponentFactory& factory);
