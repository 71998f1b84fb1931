#pragma once

#include <memory>

class NBPageStripViewControllerDataSource;
class NBUserLocation;

/// What the main page strip's data source tells the main screen of paging: a page of another
/// location starts to show, and the strip has come to rest on a location. Both do nothing unless
/// overridden. Main thread only.
class NBPageStripViewControllerDataSourceDelegate {
public:
    virtual ~NBPageStripViewControllerDataSourceDelegate() = default;

    virtual void isTransitioningToLocation(NBPageStripViewControllerDataSource&, const std::shared_ptr<NBUserLocation>&) { }
    virtual void transitionedToLocation(NBPageStripViewControllerDataSource&, const std::shared_ptr<NBUserLocation>&) { }
};
