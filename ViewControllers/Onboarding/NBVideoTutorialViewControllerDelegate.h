#pragma once

class NBVideoTutorialViewController;

/// Told when the user leaves the video tour; the delegate removes the tour.
class NBVideoTutorialViewControllerDelegate {
public:
    virtual ~NBVideoTutorialViewControllerDelegate() = default;
    /// `page` is the 1-based page on display when the user left.
    virtual void videoTutorialViewControllerDidFinish(NBVideoTutorialViewController& tour, int page) = 0;
};
