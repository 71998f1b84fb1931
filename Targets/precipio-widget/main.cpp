// PrecipioWidget: the minute-precipitation panel, in the Today-view stand-in.

#include "Widgets/NBWidgetMain.h"
#include "Widgets/PrecipioWidget/NBPrecipioTodayViewController.h"

// Only describes the widget to nb_widgetMain, which gets the command line untouched and whose
// result is the exit status. The storyboard's name and registration come from the same controller
// class.
int main(int argc, char** argv)
{
    return nb_widgetMain(argc, argv, {
        .programName = "precipio-widget",
        .storyboardName = NBPrecipioTodayViewController::StoryboardName,
        .registerStoryboard = NBPrecipioTodayViewController::registerStoryboard,
        .displayNameKey = "PrecipioWidget_DisplayName",
        .summary = "The Today widget of the minute-by-minute precipitation forecast.",
    });
}
