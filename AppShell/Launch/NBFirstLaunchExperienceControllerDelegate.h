#pragma once

namespace plat {
class ViewController;
}

/// Told when the user has finished the first-launch flow (the flow, which lives above the shell,
/// passes itself as a plain view controller). Adopted by the start-up controller.
class NBFirstLaunchExperienceControllerDelegate {
public:
    virtual ~NBFirstLaunchExperienceControllerDelegate() = default;
    virtual void firstLaunchExperienceControllerDidFinish(plat::ViewController& flow) = 0;
};
