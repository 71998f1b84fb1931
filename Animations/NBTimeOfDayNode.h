#pragma once

class NBTimeOfDayData;

/// A sky the location node can hold: it shows the day or the night of the model it is given.
/// Made at the scene's size by its own factory.
class NBTimeOfDayNode {
public:
    virtual ~NBTimeOfDayNode() = default;
    /// Shows the sky of `data`; none counts as night.
    virtual void setAnimationData(const NBTimeOfDayData* data) = 0;
};

/// The blur level a weather layer may be told about; the scene blurs with its filter instead, so
/// the level is only passed on.
class NBAnimationNode {
public:
    virtual ~NBAnimationNode() = default;
    virtual int blur() const = 0;
    virtual void setBlur(int blur) = 0;
};
