#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "AppShell/Refresh/NBRefreshController.h"

std::shared_ptr<NBPresentationController> NBStripViewCellViewControllerAssembly::cardPresentationController()
{
    return collaborator<NBNavigationAssembly>().presentationController();
}

std::weak_ptr<NBRefreshDelegate> NBStripViewCellViewControllerAssembly::cardRefreshDelegate()
{
    return collaborator<NBNavigationAssembly>().refreshController();
}
