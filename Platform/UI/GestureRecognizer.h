#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/TargetAction.h"

#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace plat {

class GestureRecognizer;
class Touch;
class View;

/// Optional say over a recognizer: whether it may begin, whether it may recognize alongside
/// another, and whether it sees a touch at all.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& other)
    {
        (void)other;
        return false;
    }
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
};

/// Turns touch sequences on a view (and its descendants) into a gesture, through a state machine:
/// Possible → Began → Changed … → Ended (or Cancelled), or Possible → Failed; discrete gestures go
/// Possible → Ended ("recognized"). Actions run on Began, Changed, Ended and Cancelled.
///
/// Coordination: when a recognizer begins or recognizes, the other recognizers on the same
/// touches that may not recognize alongside it (the delegate's `shouldRecognizeSimultaneously`,
/// asked both ways) fail; with `cancelsTouchesInView` the touched view gets `touchesCancelled`.
/// A recognizer that requires another to fail waits for that one to fail first.
///
/// Subclasses override the touch methods and `reset`, and call `setState`. Main thread only.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    static constexpr State Recognized = State::Ended;
    using Action = std::function<void(GestureRecognizer&)>;

    virtual ~GestureRecognizer();

    /// Adds an action on behalf of `owner`: the recognizer keeps the owner weakly and runs the
    /// action only while the owner lives, so a screen that owns the recognizer's view may name
    /// itself here without keeping itself alive. `action` is a member function of the owner, or a
    /// callable taking `(Owner&, GestureRecognizer&)` or `(Owner&)` that holds no strong
    /// reference of its own. Screens add their actions this way and no other (so they create
    /// recognizers without an action and add it here).
    template<typename Owner, detail::OwnerAction<Owner, GestureRecognizer> Function>
    void addTarget(std::weak_ptr<Owner> owner, Function action)
    {
        addTarget(detail::whileOwnerLives<GestureRecognizer>(std::move(owner), std::move(action)));
    }
    template<typename Owner, detail::OwnerAction<Owner, GestureRecognizer> Function>
    void addTarget(const std::shared_ptr<Owner>& owner, Function action)
    {
        addTarget(std::weak_ptr<Owner>(owner), std::move(action));
    }
    /// Adds an action that belongs to no one (a view's own recognizer, tests). Whatever the action
    /// captures lives as long as this recognizer: an action that captures the owner of the
    /// recognizer's view keeps that owner alive.
    void addTarget(Action action) { m_actions.push_back(std::move(action)); }
    void removeAllTargets() { m_actions.clear(); }

    State state() const { return m_state; }
    std::shared_ptr<View> view() const { return m_view.lock(); }

    bool isEnabled() const { return m_enabled; }
    /// Turning a recognizer off ends a gesture in progress (Cancelled) and ignores its touches.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool value) { m_cancelsTouchesInView = value; }
    bool delaysTouchesEnded() const { return m_delaysTouchesEnded; }
    void setDelaysTouchesEnded(bool value) { m_delaysTouchesEnded = value; }
    std::weak_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }
    /// This recognizer recognizes only once `other` has failed.
    void requireGestureRecognizerToFail(std::shared_ptr<GestureRecognizer> other) { m_requiredToFail.push_back(other); }

    /// The centroid of the touches (the last one's place after they lift), in `view`'s coordinates;
    /// null means window coordinates.
    Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return m_touches.size(); }
    const std::vector<std::shared_ptr<Touch>>& touches() const { return m_touches; }

    // For subclasses.
    virtual void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) { }
    virtual void touchesMoved(const std::vector<std::shared_ptr<Touch>>&) { }
    virtual void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) { }
    virtual void touchesCancelled(const std::vector<std::shared_ptr<Touch>>&) { setState(State::Cancelled); }
    /// Back to the start, after a gesture ends or fails.
    virtual void reset() { }
    /// A recognizer still Possible when its last touch lifts fails, unless this says it waits for
    /// more touches (a double tap between its taps).
    virtual bool waitsForMoreTouches() const { return false; }
    /// Moves the state machine; runs the actions and the coordination described above.
    void setState(State state);

    // Event delivery (the window).
    void attach(std::weak_ptr<View> view) { m_view = std::move(view); }
    void deliverBegan(const std::shared_ptr<Touch>&);
    void deliverMoved(const std::shared_ptr<Touch>&);
    void deliverEnded(const std::shared_ptr<Touch>&, bool cancelled);
    /// Whether the recognizer takes part for `touch` (enabled, delegate agrees, not finished).
    bool accepts(const Touch&);
    /// True once a recognizer has begun or recognized with `cancelsTouchesInView`.
    bool hasTakenTouches() const { return m_tookTouches; }

protected:
    GestureRecognizer() = default;

private:
    bool maySimultaneously(GestureRecognizer& other);
    void fire();
    void resetIfFinished();
    void applyState(State state);
    void otherFailed();

    std::weak_ptr<View> m_view;
    std::vector<Action> m_actions;
    std::vector<std::shared_ptr<Touch>> m_touches;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    std::vector<std::weak_ptr<GestureRecognizer>> m_requiredToFail;
    std::vector<std::weak_ptr<GestureRecognizer>> m_waitingOnMe;
    std::optional<State> m_pendingState;
    Point m_lastLocation;
    State m_state { State::Possible };
    bool m_enabled { true };
    bool m_cancelsTouchesInView { true };
    bool m_delaysTouchesEnded { true };
    bool m_tookTouches { false };
};

}
