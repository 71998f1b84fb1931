#pragma once

#include <memory>

class NBAppDelegate;
class NBComponentFactory;

/// Installs the definitions of this library (the analytics tracker and its card-strip listener)
/// into the app's component factory; the start-up controller runs it, after the cards' own
/// installation, before the factory builds anything.
void installNecessaryEvils(NBComponentFactory& factory);

/// The app as it launches: a start-up controller that installs the cards' definitions and then
/// this library's, with the first-launch flow reporting to the tracker they install. The one
/// composition the app, its checks and its tools start from.
std::shared_ptr<NBAppDelegate> makeAppDelegate();
