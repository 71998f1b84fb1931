#pragma once

class NBComponentFactory;

/// Installs the easter eggs' definitions: the one switchboard of the controller assembly, made
/// with `enabled` off (nothing in the app switches it on) and given the presenter and the
/// locations controller, and the card strips' easter-egg listener that holds it. Called once,
/// before the factory builds anything.
void installEasterEggs(NBComponentFactory& factory);
