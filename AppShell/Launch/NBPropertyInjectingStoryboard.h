#pragma once

#include <memory>
#include <string_view>

namespace plat {
class Storyboard;
}

/// Opens the app's storyboards bound to the default component factory: every view controller the
/// storyboard makes — the one asked for, the scenes it embeds and the controllers a navigation
/// controller among them holds — has the properties its class declares for injection filled
/// before the caller gets it. The app's storyboards ("Main", "NBSearchViewController") are
/// registered on first use. Main thread only.
namespace NBPropertyInjectingStoryboard {

/// None when no storyboard has that name (logged).
std::shared_ptr<plat::Storyboard> storyboardWithName(std::string_view name);

}
