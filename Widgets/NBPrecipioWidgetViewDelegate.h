#pragma once

class NBPrecipioWidgetView;

/// The controller of a minute-precipitation panel: told when the panel is touched.
class NBPrecipioWidgetViewDelegate {
public:
    virtual ~NBPrecipioWidgetViewDelegate() = default;
    virtual void precipioWidgetViewWasPressed(NBPrecipioWidgetView& view) = 0;
};
