#pragma once

#include "Animations/Quorlith/NBCloudTypes.h"
#include "Platform/Scene/SpriteNode.h"

#include <memory>

class NBCloudBank;

/// One drifting cloud: a sprite that, once its tier has placed it, needs no further care. Its
/// whole future is one chain of actions built by `loadActions`: drift to the far edge of its band
/// (`cloudBox`), then forever jump back to the entry edge at a new height and size and drift
/// across again, fading, growing and tinting as its codes say (`NBCloudTypes`). Every value in the
/// chain is drawn when it is built; only the entry height and the size are drawn again at each
/// pass's start (`reset`).
///
/// Entry and exit lie half of the widest the cloud can get (its scale's largest random size,
/// grown) beyond the band's ends, so where the band reaches the screen's edge a pass starts and
/// ends out of sight, and the jump back never shows.
///
/// Main thread only.
class NBCloud : public plat::SpriteNode {
public:
    static std::shared_ptr<NBCloud> create(std::shared_ptr<plat::Texture> texture = nullptr);
    /// A cloud without texture, its codes from the description.
    static std::shared_ptr<NBCloud> fromDictionaryRepresentation(const NBCloudDictionary&);
    /// None leaves the cloud as it is.
    void updateWithDictionaryRepresentation(const NBCloudDictionary*);
    NBCloudDictionary dictionaryRepresentation() const;

    const char* kindName() const override { return "NBCloud"; }

    int cloudSpeed() const { return m_cloudSpeed; }
    void setCloudSpeed(int code) { m_cloudSpeed = code; }
    int cloudScale() const { return m_cloudScale; }
    void setCloudScale(int code) { m_cloudScale = code; }
    const plat::Rect& cloudBox() const { return m_cloudBox; }
    void setCloudBox(const plat::Rect& box) { m_cloudBox = box; }
    int cloudTransparency() const { return m_cloudTransparency; }
    void setCloudTransparency(int code) { m_cloudTransparency = code; }
    int cloudGrowth() const { return m_cloudGrowth; }
    void setCloudGrowth(int code) { m_cloudGrowth = code; }
    int cloudFade() const { return m_cloudFade; }
    void setCloudFade(int code) { m_cloudFade = code; }
    int cloudBlend() const { return m_cloudBlend; }
    void setCloudBlend(int code) { m_cloudBlend = code; }
    /// Held for the scene's code; never run.
    const std::shared_ptr<const plat::Action>& terminalAction() const { return m_terminalAction; }
    void setTerminalAction(std::shared_ptr<const plat::Action> action) { m_terminalAction = std::move(action); }

    /// First showing: a random size about the scale code's, invisible, then the chain.
    void appear();
    /// Replaces the whole chain and starts it again from where the cloud stands.
    void loadActions();
    /// Start of a pass: new size, to a new entry point; invisible for the fading-in kinds.
    void reset();
    /// Lets the cloud go: its actions stop, it disappears and leaves its parent now, and the bank
    /// is told.
    void returnToBank(const std::shared_ptr<NBCloudBank>& bank);

    /// Seconds from here to a freshly drawn exit point, and from an entry point to an exit point,
    /// at the speed code's speed (±10 %); infinite for a cloud that does not move.
    float exitTime();
    float transitTime();
    /// A point past the band's far end (near end for `entryPoint`) at a random height in it.
    plat::Point exitPoint() const;
    plat::Point entryPoint() const;

    /// Whether a code fades in at each pass's start (the pass starts invisible).
    static bool isFadeInKind(int fadeCode) { return fadeCode == 1 || fadeCode == 2 || fadeCode == 4; }

protected:
    NBCloud() = default;

private:
    double travelWidth() const;
    bool entersFromRight() const { return m_cloudSpeed < 6; }
    std::shared_ptr<const plat::Action> passGroup(float time);

    std::shared_ptr<const plat::Action> m_terminalAction;
    int m_cloudSpeed { 0 };
    int m_cloudScale { 0 };
    plat::Rect m_cloudBox;
    int m_cloudTransparency { 0 };
    int m_cloudGrowth { 0 };
    int m_cloudFade { 0 };
    int m_cloudBlend { 0 };
};
