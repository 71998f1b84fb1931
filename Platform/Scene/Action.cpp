/*
 * Builds immutable action descriptions and plays them on a node. The factories fill an action's
 * fields, and a tree of actions is flattened depth first into an array of steps, each with its own
 * progress. Each frame, `advance` starts at a step and recurses through its nested steps, passing
 * down the elapsed time. A step that finishes hands back the time it did not use, which the next
 * step in a sequence or the next pass of a repeat spends in the same frame; a negative answer
 * means still running. Actions are only read during a run, so all changing state stays in the
 * steps.
 */
#include "Platform/Scene/Action.h"

#include "Platform/Foundation/Random.h"
#include "Platform/Scene/ActionRun.h"
#include "Platform/Scene/Node.h"
#include "Platform/Scene/SpriteNode.h"
#include "Platform/Scene/Texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat {

namespace {

double sceneActionLerp(double from, double to, double fraction)
{
    return from + (to - from) * fraction;
}

}

// The constructor is private, so `std::make_shared` could not reach it; the macro expands inside
// Action's own members, where `new` may. The pointer is to a non-const Action so that a factory
// can fill the fields before returning it as const.
#define VELDRIN_NEW_ACTION(kind) std::shared_ptr<Action>(new Action(Action::Kind::kind))

std::shared_ptr<const Action> Action::moveTo(Point point, TimeInterval duration)
{
    auto a = VELDRIN_NEW_ACTION(MoveTo);
    a->m_point = point;
    a->m_duration = duration;
    return a;
}

std::shared_ptr<const Action> Action::moveBy(Size delta, TimeInterval duration)
{
    auto a = VELDRIN_NEW_ACTION(MoveBy);
    // The change shares `m_point` with the targets and scale factors of other kinds; `m_kind`
    // decides how it is read.
    a->m_point = { delta.width, delta.height };
    a->m_duration = duration;
    return a;
}

std::shared_ptr<const Action> Action::fadeAlphaTo(double alpha, TimeInterval duration)
{
    auto a = VELDRIN_NEW_ACTION(FadeAlphaTo);
    a->m_value = alpha;
    a->m_duration = duration;
    return a;
}

std::shared_ptr<const Action> Action::scaleBy(double factor, TimeInterval duration)
{
    return scaleXBy(factor, factor, duration);
}

std::shared_ptr<const Action> Action::scaleXBy(double x, double y, TimeInterval duration)
{
    auto a = VELDRIN_NEW_ACTION(ScaleBy);
    a->m_point = { x, y };
    a->m_duration = duration;
    return a;
}

std::shared_ptr<const Action> Action::scaleTo(double scale, TimeInterval duration)
{
    auto a = VELDRIN_NEW_ACTION(ScaleTo);
    a->m_point = { scale, scale };
    a->m_duration = duration;
    return a;
}

std::shared_ptr<const Action> Action::rotateByAngle(double radians, TimeInterval duration)
{
    auto a = VELDRIN_NEW_ACTION(RotateBy);
    a->m_value = radians;
    a->m_duration = duration;
    return a;
}

std::shared_ptr<const Action> Action::colorize(Color color, double blendFactor, TimeInterval duration)
{
    auto a = VELDRIN_NEW_ACTION(Colorize);
    a->m_color = color;
    a->m_value = blendFactor;
    a->m_duration = duration;
    return a;
}

std::shared_ptr<const Action> Action::waitForDuration(TimeInterval duration)
{
    auto a = VELDRIN_NEW_ACTION(Wait);
    a->m_duration = duration;
    return a;
}

std::shared_ptr<const Action> Action::waitForDuration(TimeInterval duration, TimeInterval range)
{
    auto a = VELDRIN_NEW_ACTION(Wait);
    a->m_duration = duration;
    a->m_range = range;
    return a;
}

std::shared_ptr<const Action> Action::sequence(std::vector<std::shared_ptr<const Action>> actions)
{
    auto a = VELDRIN_NEW_ACTION(Sequence);
    // Nulls are dropped here because `duration`, `reversedAction` and the run layout dereference
    // children without a check. The order of the rest is kept.
    std::erase(actions, nullptr);
    a->m_children = std::move(actions);
    return a;
}

std::shared_ptr<const Action> Action::group(std::vector<std::shared_ptr<const Action>> actions)
{
    auto a = VELDRIN_NEW_ACTION(Group);
    std::erase(actions, nullptr);
    a->m_children = std::move(actions);
    return a;
}

std::shared_ptr<const Action> Action::repeat(std::shared_ptr<const Action> action, unsigned count)
{
    auto a = VELDRIN_NEW_ACTION(Repeat);
    // A null action leaves the repeat without a child. Its `duration` is then 0, and a run
    // finishes it at once with no time used.
    if (action)
        a->m_children.push_back(std::move(action));
    a->m_count = count;
    return a;
}

std::shared_ptr<const Action> Action::repeatForever(std::shared_ptr<const Action> action)
{
    auto a = VELDRIN_NEW_ACTION(RepeatForever);
    if (action)
        a->m_children.push_back(std::move(action));
    return a;
}

std::shared_ptr<const Action> Action::runBlock(std::function<void()> block)
{
    auto a = VELDRIN_NEW_ACTION(RunBlock);
    a->m_block = std::move(block);
    return a;
}

std::shared_ptr<const Action> Action::removeFromParent()
{
    return VELDRIN_NEW_ACTION(RemoveFromParent);
}

std::shared_ptr<const Action> Action::animateWithTextures(std::vector<std::shared_ptr<Texture>> textures, TimeInterval timePerFrame,
    bool resize, bool restore)
{
    auto a = VELDRIN_NEW_ACTION(AnimateTextures);
    a->m_textures = std::move(textures);
    // Holds the time of one frame, not of the whole animation; `duration` and the run multiply it
    // by the number of textures.
    a->m_duration = timePerFrame;
    a->m_flagA = resize;
    a->m_flagB = restore;
    return a;
}

std::shared_ptr<const Action> Action::followPath(std::vector<Point> path, bool asOffset, bool orientToPath, TimeInterval duration)
{
    auto a = VELDRIN_NEW_ACTION(FollowPath);
    a->m_path = std::move(path);
    a->m_flagA = asOffset;
    a->m_flagB = orientToPath;
    a->m_duration = duration;
    return a;
}

#undef VELDRIN_NEW_ACTION

std::vector<Point> Action::arcPath(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    // The sign of the sweep sets the direction, so whole turns are added or taken until it fits:
    // from 0 to π/2 clockwise, π/2 becomes -3π/2. A sweep already in the right direction is kept
    // even beyond one turn, and equal angles give a sweep of 0.
    double sweep = endAngle - startAngle;
    const double turn = 2 * std::numbers::pi;
    if (clockwise) {
        while (sweep > 0)
            sweep -= turn;
    } else {
        while (sweep < 0)
            sweep += turn;
    }
    // One segment for each π/32 of sweep, rounded up, so a quarter turn gives 16 segments and 17
    // points. The minimum of 2 also keeps the division by `steps` below valid when the sweep is 0.
    int steps = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 32))));
    std::vector<Point> points;
    points.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        // Each angle is worked out from the start rather than added up, so rounding does not build
        // up along the arc. `sweep * i` comes first and is a double, so the division is not an
        // integer one.
        double angle = startAngle + sweep * i / steps;
        points.push_back({ center.x + radius * std::cos(angle), center.y + radius * std::sin(angle) });
    }
    return points;
}

TimeInterval Action::duration() const
{
    switch (m_kind) {
    case Kind::Sequence: {
        TimeInterval total = 0;
        // A negative duration finishes at once in a run, so it counts as 0 here and does not
        // shorten the sum.
        for (auto& child : m_children)
            total += std::max(0.0, child->duration());
        return total;
    }
    case Kind::Group: {
        TimeInterval longest = 0;
        for (auto& child : m_children)
            longest = std::max(longest, child->duration());
        return longest;
    }
    case Kind::Repeat:
        return m_children.empty() ? 0 : m_children.front()->duration() * m_count;
    case Kind::RepeatForever:
        return Infinite;
    case Kind::RunBlock:
    case Kind::RemoveFromParent:
        return 0;
    case Kind::AnimateTextures:
        return m_duration * static_cast<double>(m_textures.size());
    default:
        return m_duration;
    }
}

// Works on a copy, so this action and runs using it are untouched. The copy shares its children
// with the original at first; the container kinds replace those pointers with reversed children,
// recursively.
std::shared_ptr<const Action> Action::reversedAction() const
{
    auto copy = std::shared_ptr<Action>(new Action(*this));
    switch (m_kind) {
    case Kind::MoveBy:
        copy->m_point = { -m_point.x, -m_point.y };
        break;
    case Kind::ScaleBy:
        // The inverse of a factor is its reciprocal, so 2 becomes 0.5. A factor of 0 has none and
        // stays 0, which avoids a division by zero.
        copy->m_point = { m_point.x != 0 ? 1 / m_point.x : 0, m_point.y != 0 ? 1 / m_point.y : 0 };
        break;
    case Kind::RotateBy:
        copy->m_value = -m_value;
        break;
    case Kind::Sequence:
        copy->m_children.clear();
        // Both the order and each child are reversed: move by 10 then turn by 1 becomes turn by -1
        // then move by -10.
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
            copy->m_children.push_back((*it)->reversedAction());
        break;
    case Kind::Group:
    case Kind::Repeat:
    case Kind::RepeatForever:
        for (auto& child : copy->m_children)
            child = child->reversedAction();
        break;
    case Kind::AnimateTextures:
        std::ranges::reverse(copy->m_textures);
        break;
    case Kind::FollowPath:
        std::ranges::reverse(copy->m_path);
        break;
    default:
        break;
    }
    return copy;
}

// Running.

namespace {

// A step that lasts a while: starts once, then applies its fraction each frame.
template<typename Start, typename Apply>
double advanceTimedStep(ActionState& state, double duration, double elapsed, Start&& start, Apply&& apply)
{
    // The duration is taken only on the first call and later arguments are ignored. A wait with a
    // range relies on this to keep the length it drew. `start` must run before the first `apply`,
    // which reads what it saved.
    if (!state.started) {
        state.started = true;
        state.duration = duration;
        start();
    }
    // Written as a negation so that NaN also finishes at once. No time was used, so all of it is
    // handed on.
    if (!(state.duration > 0)) {
        apply(1.0);
        return elapsed;
    }
    state.elapsed += elapsed;
    // The last call gets exactly 1, however far the frame overshot. With a duration of 1, 0.9
    // already elapsed and a frame of 0.25, the step ends and about 0.15 is left over. A leftover
    // here is never negative, which leaves -1 free to mean still running.
    if (state.elapsed >= state.duration) {
        apply(1.0);
        return state.elapsed - state.duration;
    }
    apply(state.elapsed / state.duration);
    return -1;
}

// `lengths[i]` is the distance along the path from its first point to point i, so it never
// decreases and can be searched. The path must not be empty. With a single point `angle` is left
// as the caller set it.
Point pointAlongPath(const std::vector<Point>& path, const std::vector<double>& lengths, double distance, double* angle)
{
    if (path.size() == 1 || lengths.empty())
        return path.front();
    // Finds the first point at or beyond the distance, which ends the segment wanted. For lengths
    // 0, 5, 11 and distance 8 that is point 2, and t is (8 - 5) / 6 = 0.5. Distance 0 finds point
    // 0, so the place is raised to 1 to have a point before it.
    auto it = std::ranges::lower_bound(lengths, distance);
    std::size_t segment = std::min<std::size_t>(std::max<std::ptrdiff_t>(it - lengths.begin(), 1), path.size() - 1);
    Point a = path[segment - 1], b = path[segment];
    double from = lengths[segment - 1], to = lengths[segment];
    // Two equal neighbouring points make a segment of no length; t is then 1 rather than a
    // division by zero.
    double t = to > from ? std::clamp((distance - from) / (to - from), 0.0, 1.0) : 1.0;
    if (angle)
        *angle = std::atan2(b.y - a.y, b.x - a.x);
    return { sceneActionLerp(a.x, b.x, t), sceneActionLerp(a.y, b.y, t) };
}

}

namespace {

// Counts the action itself and everything nested in it. An action used twice in the tree counts
// twice, as each use gets its own step.
std::size_t sceneActionStepCount(const Action& action)
{
    std::size_t count = 1;
    for (auto& child : action.actions())
        count += sceneActionStepCount(*child);
    return count;
}

// A nested step done with, or a repeat's pass: back to new steps for the next time round.
void sceneActionResetSteps(ActionStep* steps, std::uint32_t from, std::uint32_t to)
{
    // A fresh state also releases the extras, such as a saved texture or path lengths.
    for (std::uint32_t i = from; i < to; ++i)
        steps[i].state = ActionState {};
}

}

std::vector<ActionStep> ActionRunner::layOut(const Action& root)
{
    std::vector<ActionStep> steps;
    steps.reserve(sceneActionStepCount(root));
    // The lambda takes itself as a parameter because it cannot name itself to recurse. `end` is
    // filled in only after the children are added, since their number is not known before. A
    // sequence of a move, a group of two and a wait takes places 0 to 5: the sequence ends at 6,
    // the move at 2, the group at 5.
    auto add = [&steps](auto& self, const Action& action) -> void {
        const auto at = static_cast<std::uint32_t>(steps.size());
        steps.push_back({ action.m_kind, 0, action.m_count, action.m_duration, action.m_value, action.m_point, action.m_color, &action, {} });
        for (auto& child : action.m_children)
            self(self, *child);
        steps[at].end = static_cast<std::uint32_t>(steps.size());
    };
    add(add, root);
    return steps;
}

// A step's first nested step is at `at + 1`, and the `end` of one sibling is the place of the
// next. The caller must pass the same array every frame, as the progress lives in it.
double ActionRunner::advance(ActionStep* steps, std::uint32_t at, Node& node, double elapsed)
{
    using Kind = Action::Kind;
    const ActionStep& step = steps[at];
    ActionState& state = steps[at].state;
    switch (step.kind) {
    case Kind::MoveTo:
        return advanceTimedStep(state, step.duration, elapsed, [&] { state.start = node.position(); },
            [&](double f) { node.setPosition({ sceneActionLerp(state.start.x, step.point.x, f), sceneActionLerp(state.start.y, step.point.y, f) }); });
    case Kind::MoveBy:
        return advanceTimedStep(state, step.duration, elapsed, [] { }, [&](double f) {
            // Adds only the share gained since the last frame to wherever the node is now, so
            // other movement is kept. For a change of 100, fractions 0.25 and then 0.6 add 25 and
            // then 35.
            double change = f - state.lastFraction;
            state.lastFraction = f;
            Point p = node.position();
            node.setPosition({ p.x + step.point.x * change, p.y + step.point.y * change });
        });
    case Kind::FadeAlphaTo:
        return advanceTimedStep(state, step.duration, elapsed, [&] { state.startA = node.alpha(); },
            [&](double f) { node.setAlpha(sceneActionLerp(state.startA, step.value, f)); });
    case Kind::ScaleBy:
    case Kind::ScaleTo:
        return advanceTimedStep(state, step.duration, elapsed, [&] {
                state.startA = node.xScale();
                state.startB = node.yScale();
                // `state.start` holds the target scales here, not a starting value. They are fixed
                // when the step starts: a scale of 2 with factor 3 heads for 6 and shows 4
                // halfway.
                if (step.kind == Kind::ScaleBy)
                    state.start = { state.startA * step.point.x, state.startB * step.point.y };
                else
                    state.start = step.point; },
            [&](double f) {
                node.setXScale(sceneActionLerp(state.startA, state.start.x, f));
                node.setYScale(sceneActionLerp(state.startB, state.start.y, f));
            });
    case Kind::RotateBy:
        return advanceTimedStep(state, step.duration, elapsed, [] { }, [&](double f) {
            double change = f - state.lastFraction;
            state.lastFraction = f;
            node.setZRotation(node.zRotation() + step.value * change);
        });
    case Kind::Colorize: {
        // Whether the node is a sprite is found once, when the step starts.
        if (!state.started)
            state.sprite = dynamic_cast<SpriteNode*>(&node) != nullptr;
        // On a node that is not a sprite nothing is tinted, but the step still takes its full
        // duration, so the timing of a sequence does not change.
        auto* sprite = state.sprite ? static_cast<SpriteNode*>(&node) : nullptr;
        return advanceTimedStep(state, step.duration, elapsed, [&] {
                if (sprite) {
                    state.startColor = sprite->color();
                    state.startA = sprite->colorBlendFactor();
                } },
            [&](double f) {
                if (!sprite)
                    return;
                const Color& to = step.color;
                const Color& from = state.startColor;
                sprite->setColor({ sceneActionLerp(from.red, to.red, f), sceneActionLerp(from.green, to.green, f),
                    sceneActionLerp(from.blue, to.blue, f), sceneActionLerp(from.alpha, to.alpha, f) });
                sprite->setColorBlendFactor(sceneActionLerp(state.startA, step.value, f));
            });
    }
    case Kind::Wait: {
        double duration = step.duration;
        // Must be tested before `advanceTimedStep`, which sets `started`. The draw thus happens
        // once per pass: duration 2 and range 1 give between 1.5 and 2.5.
        if (!state.started && step.action->m_range != 0)
            duration = std::max(0.0, step.duration + step.action->m_range * (random::uniform() - 0.5));
        return advanceTimedStep(state, duration, elapsed, [] { }, [](double) { });
    }
    case Kind::Sequence: {
        // Index 0 can mean not begun because a nested step is never at place 0; the root or an
        // outer step is.
        auto child = state.index ? static_cast<std::uint32_t>(state.index) : at + 1;
        while (child < step.end) {
            double left = advance(steps, child, node, elapsed);
            if (left < 0) {
                state.index = child;
                return -1;
            }
            // The next step gets only the time the finished one left. With steps of 0.3 and 0.5
            // and a frame of 0.4, the second starts in the same frame with about 0.1.
            elapsed = left;
            const std::uint32_t next = steps[child].end;
            sceneActionResetSteps(steps, child, next);
            child = next;
        }
        state.index = child;
        return elapsed;
    }
    case Kind::Group: {
        bool running = false;
        double leftover = elapsed;
        for (std::uint32_t child = at + 1; child < step.end; child = steps[child].end) {
            // Finished children are skipped but not reset, since a reset would clear this flag and
            // run them again. A repeat around the group resets them for its next pass.
            if (steps[child].state.finished)
                continue;
            double left = advance(steps, child, node, elapsed);
            if (left < 0)
                running = true;
            else {
                steps[child].state.finished = true;
                // The group ends with its last child, so the smallest leftover among those
                // finishing in this frame is the one to hand on.
                leftover = std::min(leftover, left);
            }
        }
        return running ? -1 : leftover;
    }
    case Kind::Repeat:
    case Kind::RepeatForever: {
        const std::uint32_t child = at + 1;
        if (child >= step.end)
            return elapsed;
        bool forever = step.kind == Kind::RepeatForever;
        while (forever || state.index < step.count) {
            double before = elapsed;
            double left = advance(steps, child, node, elapsed);
            if (left < 0)
                return -1;
            ++state.index;
            // Resets the nested steps only; the repeat's own state holds the count of passes and
            // must survive.
            sceneActionResetSteps(steps, child, step.end);
            elapsed = left;
            // A pass that takes no time runs once a frame, not endlessly within one.
            if (left >= before && (forever || state.index < step.count))
                return -1;
        }
        return elapsed;
    }
    case Kind::RunBlock:
        if (step.action->m_block)
            step.action->m_block();
        return elapsed;
    case Kind::RemoveFromParent: {
        // Keeps the node alive through the call, in case its parent held the last other strong
        // reference.
        auto protector = node.shared_from_this();
        node.removeFromParent();
        return elapsed;
    }
    case Kind::AnimateTextures: {
        auto* sprite = dynamic_cast<SpriteNode*>(&node);
        const Action& action = *step.action;
        const auto& textures = action.m_textures;
        // Unlike a tint, this takes no time at all on a node that is not a sprite.
        if (!sprite || textures.empty())
            return elapsed;
        double perFrame = action.m_duration;
        return advanceTimedStep(state, perFrame * static_cast<double>(textures.size()), elapsed, [&] {
                state.extras().savedTexture = sprite->texture();
                state.extras().savedSize = sprite->size(); },
            [&](double f) {
                if (f >= 1 && action.m_flagB) {
                    sprite->setTexture(state.extras().savedTexture);
                    sprite->setSize(state.extras().savedSize);
                    return;
                }
                // Dividing the elapsed time by the frame time gives the texture: 0.25 at 0.1 each
                // shows index 2. The cap guards against rounding past the last one.
                std::size_t index = f >= 1 || !(perFrame > 0) ? textures.size() - 1
                                                               : std::min(textures.size() - 1, static_cast<std::size_t>(state.elapsed / perFrame));
                sprite->setTexture(textures[index]);
                if (action.m_flagA && textures[index])
                    sprite->setSize(textures[index]->size());
            });
    }
    case Kind::FollowPath: {
        const Action& action = *step.action;
        const auto& path = action.m_path;
        if (path.empty())
            return elapsed;
        return advanceTimedStep(state, action.m_duration, elapsed, [&] {
                // The starting position is needed for offset paths. Running lengths are measured
                // once per pass, so equal fractions of time cover equal distances however the
                // points are spaced.
                state.start = node.position();
                auto& lengths = state.extras().lengths;
                lengths.assign(1, 0.0);
                for (std::size_t i = 1; i < path.size(); ++i)
                    lengths.push_back(lengths.back() + std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y)); },
            [&](double f) {
                // Begins as the present rotation, so a path of one point, which has no direction,
                // leaves the node's turn as it is.
                double angle = node.zRotation();
                const auto& lengths = state.extras().lengths;
                Point p = pointAlongPath(path, lengths, f * lengths.back(), action.m_flagB ? &angle : nullptr);
                node.setPosition(action.m_flagA ? Point { state.start.x + p.x, state.start.y + p.y } : p);
                if (action.m_flagB)
                    node.setZRotation(angle);
            });
    }
    }
    return elapsed;
}

}
