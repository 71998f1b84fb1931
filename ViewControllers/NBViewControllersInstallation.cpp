#include "ViewControllers/NBViewControllersInstallation.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"

void installViewControllers(NBComponentFactory& factory)
{
    // Each card kind sets its definition on the card assembly here as its class joins the app.
    (void)factory.assembly<NBStripViewCellViewControllerAssembly>();
}
