/*
 * Assembles the pager around one data source, shared by the generic base and this class. The
 * opening layout model goes into that source before the controller is constructed, and the veil
 * colour is applied once the view loads.
 */
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsPagingViewController.h"

#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDataSource.h"

#include "Platform/UI/View.h"
#include "UIToolkit/NBSkyTextHalo.h"

namespace {

// Hands the same pointer back, so the call can feed the constructor's argument. A null source
// passes through and the model is dropped.
std::shared_ptr<NBDailyDetailsDataSource> receivingModel(std::shared_ptr<NBDailyDetailsDataSource> dataSource,
    std::optional<NBDailyDetailsViewControllerLayoutModel> model)
{
    if (dataSource)
        dataSource->setInitialLayoutModel(std::move(model));
    return dataSource;
}

}

std::shared_ptr<NBDailyDetailsPagingViewController> NBDailyDetailsPagingViewController::create(std::shared_ptr<NBStripViewController> stripViewController,
    std::shared_ptr<NBDailyDetailsDataSource> dailyDetailsDataSource, std::shared_ptr<NBUserLocation> userLocation,
    std::optional<NBDailyDetailsViewControllerLayoutModel> initialLayoutModel)
{
    auto dataSource = receivingModel(std::move(dailyDetailsDataSource), std::move(initialLayoutModel));
    // The constructor is private, which rules out std::make_shared here.
    return std::shared_ptr<NBDailyDetailsPagingViewController>(
        new NBDailyDetailsPagingViewController(std::move(stripViewController), std::move(dataSource), std::move(userLocation)));
}

// The base is initialised before the member, so it takes a copy of the data source and the member
// then moves the parameter.
NBDailyDetailsPagingViewController::NBDailyDetailsPagingViewController(std::shared_ptr<NBStripViewController> stripViewController,
    std::shared_ptr<NBDailyDetailsDataSource> dailyDetailsDataSource, std::shared_ptr<NBUserLocation> userLocation)
    : NBGenericPagingViewController(std::move(stripViewController), std::move(userLocation), dailyDetailsDataSource)
    , m_dailyDetailsDataSource(std::move(dailyDetailsDataSource))
{
}

NBDailyDetailsPagingViewController::~NBDailyDetailsPagingViewController() = default;

void NBDailyDetailsPagingViewController::viewDidLoad()
{
    NBGenericPagingViewController::viewDidLoad();
    view()->setBackgroundColor(NBSkyTextHalo::OverlayVeil);
}
