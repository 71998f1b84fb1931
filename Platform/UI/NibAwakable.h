#pragma once

namespace plat {

/// An object that wants to hear when the nib or storyboard that made it has set all its outlets.
/// View controllers are such objects; a view class opts in by deriving from this too.
class NibAwakable {
public:
    virtual ~NibAwakable() = default;
    /// Runs once, after the builder made every object of the nib or scene and connected them.
    virtual void awakeFromNib() { }
};

}
