#pragma once

#include "UIToolkit/NBPresentationController.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "Locations/Search/NBSearchViewControllerDelegate.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBSearchField.h"
#include "tests/Locations/FakeWeatherLocations.h"
#include "tests/Locations/LocationsTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace veldrin::test {

/// The presenter as the search screen sees it: presenting adds the overlay's view to the host,
/// dismissing tells the overlay and takes it away at once. Records the calls.
class RecordingPresenter final : public NBPresentationController
    , public std::enable_shared_from_this<RecordingPresenter> {
public:
    explicit RecordingPresenter(std::shared_ptr<plat::View> host)
        : m_host(std::move(host))
    {
    }

    std::vector<std::string> calls;

    void overlayViewController(std::shared_ptr<NBPresentableViewController> overlay, int type, unsigned options,
        std::function<void()> completion) override
    {
        calls.push_back("present " + std::to_string(type) + " " + std::to_string(options));
        m_stack.push_back(overlay);
        m_completions.push_back(std::move(completion));
        m_host->addSubview(overlay->view());
        overlay->setPresentationController(weak_from_this());
    }
    void dismissViewController() override
    {
        calls.push_back("dismiss");
        if (m_stack.empty())
            return;
        auto overlay = m_stack.back();
        overlay->viewControllerWillBeDismissed();
        overlay->view()->removeFromSuperview();
        overlay->setPresentationController({});
        m_stack.pop_back();
        auto completion = std::move(m_completions.back());
        m_completions.pop_back();
        if (completion)
            completion();
    }
    void dismissViewControllerWithManualCleanup() override { dismissViewController(); }
    void setDelegate(std::weak_ptr<NBPresentationControllerDelegate>) override { }
    void setBrandingView(std::weak_ptr<plat::View>) override { }
    void setAlertView(std::weak_ptr<plat::View>) override { }
    const std::vector<std::shared_ptr<NBPresentableViewController>>& presentedStack() const override { return m_stack; }

private:
    std::shared_ptr<plat::View> m_host;
    std::vector<std::shared_ptr<NBPresentableViewController>> m_stack;
    std::vector<std::function<void()>> m_completions;
};

/// A fresh container, the locations controller over a fake weather service, a key window of the
/// phone's size and a presenter over it. `present` shows a search screen with a behaviour.
class SearchScreenTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        service = std::make_unique<FakeWeatherLocations>();
        controller = NBUserLocationsController::create();
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        presenter = std::make_shared<RecordingPresenter>(window);
    }

    void TearDown() override
    {
        for (auto& alert : plat::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        if (auto field = plat::TextField::currentFirstResponder())
            field->resignFirstResponder();
        screen.reset();
        presenter.reset();
        window.reset();
        controller.reset();
        plat::Application::shared().resetForTesting();
        LocationsTest::TearDown();
        service.reset();
    }

    void present(std::shared_ptr<NBSearchViewControllerDelegate> behaviour)
    {
        screen = NBSearchViewController::create();
        screen->setUserLocationsController(controller);
        screen->setDelegate(std::move(behaviour));
        presenter->overlayViewController(screen, NBPresentationController::Fade, 77, {});
        screen->view()->layoutIfNeeded();
    }

    /// Typed keys and the return key, as the keyboard sends them; the user first taps the field
    /// when the keyboard went away.
    void type(const std::string& text)
    {
        screen->searchTextField()->becomeFirstResponder();
        screen->searchTextField()->insertText(text);
    }
    void pressReturn()
    {
        screen->searchTextField()->becomeFirstResponder();
        screen->searchTextField()->pressReturn();
    }

    std::shared_ptr<plat::TableView> table() const
    {
        auto table = screen->tableView();
        table->layoutIfNeeded();
        return table;
    }
    /// The reuse identifiers of the rows on screen.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> identifiers;
        for (auto& cell : table()->visibleCells())
            identifiers.push_back(cell->reuseIdentifier());
        return identifiers;
    }
    /// Taps the middle of a row through the window.
    void tapRow(std::size_t row)
    {
        auto rows = table();
        const plat::Point point = rows->convertPointTo(rows->rectForRowAtIndexPath({ row, 0 }).center(), nullptr);
        plat::TouchScript::tap(window, point);
        advance(0.1);
    }
    /// Title and message of the one alert on screen; empty when none.
    static std::pair<std::string, std::string> shownAlert()
    {
        auto alerts = plat::AlertView::visibleAlerts();
        if (alerts.empty())
            return {};
        return { alerts.back()->title().value_or(""), alerts.back()->message().value_or("") };
    }

    std::unique_ptr<FakeWeatherLocations> service;
    std::shared_ptr<NBUserLocationsController> controller;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<RecordingPresenter> presenter;
    std::shared_ptr<NBSearchViewController> screen;
};

}
