#pragma once

#include "Platform/Graphics/Geometry.h"

#include <string>

namespace plat {

enum class UserInterfaceIdiom { Phone, Pad };

/// What the device tells about itself. Configuration with the defaults of the phone the app was
/// designed for; a tablet configuration is one call away. Read anywhere on the main thread.
class Device {
public:
    struct Configuration {
        UserInterfaceIdiom idiom { UserInterfaceIdiom::Phone };
        /// "Family<generation>,<n>".
        std::string model { "iPhone7,2" };
        std::string systemVersion { "8.1" };
        std::string systemName { "iOS" };
        std::string name { "Veldrin" };
        Size screenSize { 320, 568 };
        double screenScale { 2 };
        /// Whether a mail account is set up, so the mail composer can send (off by default: the
        /// share sheet then offers no mail).
        bool hasMailAccount { false };

        static Configuration phone() { return {}; }
        static Configuration tablet()
        {
            Configuration c;
            c.idiom = UserInterfaceIdiom::Pad;
            c.model = "iPad4,1";
            c.screenSize = { 1024, 768 };
            return c;
        }
    };

    static const Device& current();
    static void configure(Configuration);

    UserInterfaceIdiom userInterfaceIdiom() const { return m_configuration.idiom; }
    const std::string& model() const { return m_configuration.model; }
    const std::string& systemVersion() const { return m_configuration.systemVersion; }
    /// The system version as a number ("8.1" → 8.1).
    double systemVersionNumber() const;
    const std::string& systemName() const { return m_configuration.systemName; }
    const std::string& name() const { return m_configuration.name; }
    Rect screenBounds() const { return { { 0, 0 }, m_configuration.screenSize }; }
    double screenScale() const { return m_configuration.screenScale; }
    bool hasMailAccount() const { return m_configuration.hasMailAccount; }
    const Configuration& configuration() const { return m_configuration; }

    /// How the viewer looks at the screen, as the motion sensors tell it: horizontal and vertical,
    /// each from -1 to 1 (values beyond are clamped); (0, 0), the device held straight, until set.
    /// Motion effects (`View::addMotionEffect`) follow it at layout.
    Point viewerOffset() const { return m_viewerOffset; }
    static void setViewerOffset(Point offset);

private:
    Configuration m_configuration;
    Point m_viewerOffset;
};

}
