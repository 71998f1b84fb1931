#pragma once

class NBComponentFactory;

/// Installs the definitions of this library's cards and overlays into the app's component
/// factory; the start-up controller calls it before the factory builds anything.
void installViewControllers(NBComponentFactory& factory);
