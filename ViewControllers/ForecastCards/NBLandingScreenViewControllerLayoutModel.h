#pragma once

/// The height the landing card had to itself; kept in memory only, and not read by the card.
class NBLandingScreenViewControllerLayoutModel {
public:
    float availableHeight() const { return m_availableHeight; }
    void setAvailableHeight(float height) { m_availableHeight = height; }

    bool operator==(const NBLandingScreenViewControllerLayoutModel&) const = default;

private:
    float m_availableHeight { 0 };
};
