#pragma once

class NBComponentFactory;

/// Installs the definitions of this library (the analytics tracker and its card-strip listener)
/// into the app's component factory; the start-up controller runs it, after the cards' own
/// installation, before the factory builds anything.
void installNecessaryEvils(NBComponentFactory& factory);
