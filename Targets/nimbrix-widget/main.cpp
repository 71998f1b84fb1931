// NimbrixWidget: current conditions, today and the minute-precipitation panel, in the Today-view
// stand-in.

#include "Widgets/NBWidgetMain.h"
#include "Widgets/NimbrixWidget/TodayViewController.h"

int main(int argc, char** argv)
{
    return nb_widgetMain(argc, argv, {
        .programName = "nimbrix-widget",
        .storyboardName = TodayViewController::StoryboardName,
        .registerStoryboard = TodayViewController::registerStoryboard,
        .displayNameKey = "NimbrixWidget_DisplayName",
        .summary = "The Today widget of current conditions, today and the minute-by-minute precipitation.",
    });
}
