#pragma once

/// The debug controller as the side menu sees it: whether its hidden debug section may show.
class NBDebugEnabling {
public:
    virtual ~NBDebugEnabling() = default;
    virtual bool isEnabled() const = 0;
};
