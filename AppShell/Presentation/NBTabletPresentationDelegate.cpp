#include "AppShell/Presentation/NBTabletPresentationDelegate.h"

#include "Platform/UI/ViewController.h"

std::shared_ptr<NBTabletPresentationDelegate> NBTabletPresentationDelegate::create(std::weak_ptr<plat::ViewController> rootViewController)
{
    return std::shared_ptr<NBTabletPresentationDelegate>(new NBTabletPresentationDelegate(std::move(rootViewController)));
}
