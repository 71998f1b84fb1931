// screen-text-contrast: the app as Targets/veldrin builds it, with one difference: each screenshot
// of a script also writes, beside its PNG, a table of every text on the screen (FILE.texts.tsv)
// with its contrast against what lies right round its letters in that very frame (the presenter
// hands over the frame it wrote, so the PNG is the app's own, byte for byte). It takes the app's
// command line, so tests/Screens/play-screens.sh plays the screen scripts with it in place of the
// app:
//   play-screens.sh build/bin/screen-text-contrast build/bin/weather-service OUT [SCRIPT...]
// then `sort -t$'\t' -k5 -g OUT/*.texts.tsv` lists the weakest first; the screen-script run
// checks the tables of the scripts that ask for it against the floors (check-text-contrast.sh).
//
// The texts come from the layer tree: every label (a button's title too), text field and segmented
// control's titles that is shown, not hidden, not transparent and not clipped away; and every
// glyph an image view draws in its tint, its image filling it (the bars' buttons), as "(glyph)". A
// label drawn in several colours gives a row per colour with the characters of that colour (the
// daily card's "35°/" and its fainter low "22°"). A text's letters are where its own drawing
// (drawn again alone, without its halo or shadow) covers a pixel at least half; their colour is
// read off the frame, so a translucent text or one faded with its view counts as it shows. The
// colour column gives the text's colour and the alpha it shows at: its own alpha times its views',
// and where a container's mask fades its letters (a strip fading its cards out at its edges), times
// that mask's alpha over most of them. The ground is the ring of pixels one to two points out from
// the letters, as tests/Support/TextContrast.h reckons it: the contrast column is against its worst
// part (each letter pixel against the ring within a letter's reach of it; what the weakest quarter
// of them read at), so a text that lies partly on a bright ground reads at that part; of a text a
// container's edge fades only partly out, the letters the edge leaves whole are read. The last
// column is against the median of the whole ring, what a text on one ground reads at. The column before it is the contrast against what lies beyond (the median of
// the pixels six to eight points out from the text's rectangle: the panel or the sky past any
// halo). A text whose letters on the frame are not the colour its view gives them (something lies
// over it, or it moves), on average or in a third of their pixels, is marked "covered", as is one a
// third of whose letters lie under a view of an opaque colour drawn after it (an open strip), or
// under the view of a controller presented after it, whatever that view's colour: the share sheet
// and its dimming, a form sheet's window, an overlay of the app's presenter (the alerts).

#include "AppShell/Launch/NBAppDelegate.h"
#include "AppShell/Launch/NBClientSettings.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "NBKit/Tiles/NBTileServiceSettings.h"
#include "NecessaryEvils/Branding/NBAdAndBrandingViewController.h"
#include "NecessaryEvils/NBNecessaryEvilsInstallation.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/FormSheetController.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/Presenter.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBPresentationController.h"
#include "tests/Support/TextContrast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <typeinfo>
#include <unordered_set>
#include <vector>

namespace {

using veldrin::test::contrastRatio;

// A container's mask (a strip's fading edges): how a point of the screen maps into the container,
// and the mask's alpha, a pixel a point, from where the mask lies in the container.
struct EdgeMask {
    plat::AffineTransform fromScreen;
    plat::Point origin;
    std::shared_ptr<const plat::Image> alpha;
};

// One text to measure: its drawing alone (an image of `bounds` at the screen's scale), where that
// lands on the screen, the colour its view gives it and how opaque the views above make it.
struct Text {
    std::string kind;
    std::string where;
    std::string text;
    plat::Color color;
    // The size of its type (points): the largest font of a label's characters of its colour.
    double size { 0 };
    double alpha { 1 };
    std::shared_ptr<const plat::Image> drawing;
    // Whether the drawing lies pixel for pixel on the frame's pixels (the view is not scaled): its
    // pixel (0, 0) is the frame's pixel under the view's origin.
    bool aligned { false };
    plat::Rect bounds;
    plat::Rect onScreen;
    plat::Rect visible;
    // The masks of the containers above it (a strip fading its cards out at its edges).
    std::vector<EdgeMask> masks;
    // How many of the screen's covers (`collect`) were drawn before it, under it: the ones after
    // lie over it.
    std::size_t coversUnder { 0 };
};

// How opaque the containers' `masks` leave the point `at` of the screen.
double maskedAlpha(const std::vector<EdgeMask>& masks, plat::Point at)
{
    double alpha = 1;
    for (const auto& mask : masks) {
        const plat::Point in = mask.fromScreen.apply(at) - mask.origin;
        const int x = int(std::floor(in.x)), y = int(std::floor(in.y));
        if (mask.alpha && x >= 0 && y >= 0 && x < mask.alpha->pixelWidth() && y < mask.alpha->pixelHeight())
            alpha *= mask.alpha->pixelColor(x, y).alpha;
    }
    return alpha;
}

// A letter shown at least this opaque is shown whole; a text faded below it is faded on purpose,
// as check-text-contrast.sh reckons it.
constexpr double WholeAlpha = 0.85;

// Something drawn over the texts drawn before it (`collect`): a view of an opaque colour, or the
// view of a presented controller, where it shows at least half opaque through the containers'
// masks above it (an overlay's fading top leaves what lies there in sight).
struct Cover {
    plat::Rect shown;
    double alpha { 1 };
    std::vector<EdgeMask> masks;

    bool hides(plat::Point at) const { return shown.contains(at) && (masks.empty() ? alpha : alpha * maskedAlpha(masks, at)) >= 0.5; }
};

// The views of the controllers presented over the screen: each modally presented controller's
// (the share sheet, the mail composer), a form sheet's window, and each overlay the app's
// presenter shows (the alerts, the search): what was drawn before them lies under them.
std::unordered_set<const plat::View*> presentedViews()
{
    std::unordered_set<const plat::View*> presented;
    if (auto sheet = plat::FormSheetController::presentedFormSheet(); sheet && sheet->window())
        presented.insert(sheet->window().get());
    std::shared_ptr<NBPresentationController> presenter;
    std::function<void(const plat::View&)> walk = [&](const plat::View& view) {
        if (const auto controller = view.viewController(); controller && controller->isViewLoaded() && controller->view().get() == &view) {
            if (controller->presentingViewController())
                presented.insert(&view);
            // The ad bar knows the app's presenter, on the phone and on the tablet.
            if (const auto* bar = dynamic_cast<const NBAdAndBrandingViewController*>(controller.get()); bar && !presenter)
                presenter = bar->presentationController();
        }
        for (const auto& subview : view.subviews())
            walk(*subview);
    };
    for (const auto& window : plat::Window::windows())
        walk(*window);
    if (presenter) {
        for (const auto& overlay : presenter->presentedStack()) {
            if (overlay && overlay->isViewLoaded())
                presented.insert(overlay->view().get());
        }
    }
    return presented;
}

struct Measure {
    double ratio { 1 };
    // The opacity the containers' masks leave most of its letters at: a text a strip has faded out
    // at its edge shows faded.
    double fade { 1 };
    double whole { 1 };
    double beyond { 1 };
    int letters { 0 };
    bool covered { false };
};

std::string className(const plat::View& view)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(view).name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : typeid(view).name();
    std::free(name);
    return result;
}

std::string hex(const plat::Color& c)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x@%.2f", int(std::lround(c.red * 255)), int(std::lround(c.green * 255)), int(std::lround(c.blue * 255)), c.alpha);
    return buffer;
}

std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// The drawing `draw` makes in a view of `size`, moved by `shift` (points) so that it falls on the
// pixels the view's drawing covers on the frame, a view at a fraction of a pixel too.
std::shared_ptr<const plat::Image> drawAlone(plat::Size size, plat::Point shift, const std::function<void(plat::GraphicsContext&)>& draw)
{
    if (size.width < 1 || size.height < 1)
        return nullptr;
    const double scale = plat::Screen::mainScale();
    auto context = plat::GraphicsContext::create({ size.width + 1 / scale, size.height + 1 / scale }, scale);
    context->translate(shift.x, shift.y);
    draw(*context);
    return context->takeImage();
}

// How far past a whole pixel a view's origin lies on the screen, in points; none for a view whose
// drawing the screen scales.
std::optional<plat::Point> pixelShift(const plat::View& view, const plat::Rect& onScreen)
{
    if (std::abs(onScreen.width() - view.bounds().width()) > 0.01 || std::abs(onScreen.height() - view.bounds().height()) > 0.01)
        return std::nullopt;
    const double scale = plat::Screen::mainScale();
    const double x = onScreen.minX() * scale, y = onScreen.minY() * scale;
    return plat::Point { (x - std::floor(x)) / scale, (y - std::floor(y)) / scale };
}

// A label's text with only the runs of one colour showing, without text shadows: the letters of
// that colour, laid out as the label lays them out.
plat::AttributedString onlyColor(const plat::AttributedString& text, const plat::Color& color)
{
    plat::AttributedString copy = text;
    for (const auto& run : text.runs()) {
        plat::TextAttributes attributes = run.attributes;
        attributes.shadow.reset();
        // The letters only: a run's backdrop is the ground they are read against.
        attributes.backgroundColor.reset();
        // Opaque, so the letters' whole strokes cover their pixels whatever the text's alpha.
        attributes.foregroundColor = attributes.foregroundColor == color ? color.withAlpha(1) : plat::Color::clear();
        copy.setAttributes(attributes, run.range);
    }
    return copy;
}

// The characters of a label's text drawn in `color` (runs without a colour of their own are in
// the label's).
std::string charactersOfColor(const plat::AttributedString& text, const plat::Color& color, const plat::Color& labelColor)
{
    std::string characters;
    for (const auto& run : text.runs()) {
        if (run.attributes.foregroundColor.value_or(labelColor) == color)
            characters += text.string().substr(run.range.location, run.range.length);
    }
    return characters;
}

// The size of the largest type of a label's characters drawn in `color`.
double sizeOfColor(const plat::AttributedString& text, const plat::Color& color, const plat::Label& label)
{
    double size = 0;
    for (const auto& run : text.runs()) {
        if (run.attributes.foregroundColor.value_or(label.textColor()) == color)
            size = std::max(size, run.attributes.font.value_or(label.font()).pointSize());
    }
    return size > 0 ? size : label.font().pointSize();
}

// Where a text is, as the views above it tell.
struct Where {
    std::string identifier;
    std::string productClass;
    std::string name() const { return identifier.empty() ? productClass : identifier; }
};

// Gathers the texts under `view` in the order they are drawn, and the covers: where a view of an
// opaque colour, shown wholly opaque, neither scaled nor under a mask, hides what was drawn before
// it (inside its rounded corners), and where one of the `presented` views lies over what was drawn
// before it, whatever its colour. A text under an opaque strip can show no letters of its own
// colour, or only ones that happen to match the strip's (white under a white strip), and one under
// the share sheet's panel reads at the panel's: it is covered, not read at 1:1.
void collect(const plat::View& view, const plat::Rect& clip, double alpha, const Where& where, std::vector<EdgeMask> masks, std::vector<Text>& texts,
    std::vector<Cover>& covers, const std::unordered_set<const plat::View*>& presented)
{
    if (view.isHidden() || view.alpha() < 0.01 || view.layer()->opacity() < 0.01)
        return;
    alpha *= view.alpha();
    if (const auto& mask = view.layer()->mask())
        masks.push_back({ view.layer()->transformToRoot().inverted(), mask->frame().origin, plat::LayerRenderer::snapshot(*mask, 1) });
    const plat::Rect onScreen = view.convertRectTo(view.bounds(), nullptr);
    plat::Rect inside = clip;
    if (view.clipsToBounds())
        inside = inside.intersection(onScreen);
    // Where a text is: the accessibility identifier nearest above it (a card's is its class name),
    // else the nearest view of the app's own class above it (the banner, a bar's title button).
    Where here = where;
    if (!view.accessibilityIdentifier().empty())
        here.identifier = view.accessibilityIdentifier();
    else if (const std::string name = className(view); !name.starts_with("plat::"))
        here.productClass = name;
    const auto aligned = pixelShift(view, onScreen);
    const plat::Point shift = aligned.value_or(plat::Point {});
    if (const auto background = view.backgroundColor(); background && background->alpha >= 0.99 && alpha >= 0.99 && masks.empty() && aligned) {
        const double corner = view.layer()->cornerRadius();
        if (const plat::Rect shown = inside.intersection(onScreen).insetBy(corner, corner); !shown.isEmpty())
            covers.push_back({ shown });
    } else if (presented.contains(&view)) {
        if (const plat::Rect shown = clip.intersection(onScreen); !shown.isEmpty())
            covers.push_back({ shown, alpha, masks });
    }
    auto add = [&](std::string kind, std::string text, plat::Color color, double size, std::shared_ptr<const plat::Image> drawing) {
        const plat::Rect visible = inside.intersection(onScreen);
        if (!drawing || visible.isEmpty() || text.empty() || color.alpha <= 0)
            return;
        texts.push_back({ std::move(kind), here.name(), oneLine(std::move(text)), color, size, alpha, std::move(drawing), aligned.has_value(), view.bounds(), onScreen, visible,
            masks, covers.size() });
    };
    if (auto* label = dynamic_cast<const plat::Label*>(&view); label && !label->text().empty()) {
        const plat::AttributedString shown = label->displayedText();
        std::vector<plat::Color> colors;
        for (const auto& run : shown.runs()) {
            plat::Color color = run.attributes.foregroundColor.value_or(label->textColor());
            if (std::find(colors.begin(), colors.end(), color) == colors.end())
                colors.push_back(color);
        }
        const plat::Rect rect = label->textRectForBounds(label->bounds());
        for (const auto& color : colors) {
            auto drawing = drawAlone(label->bounds().size, shift, [&](plat::GraphicsContext& context) {
                plat::TextLayout layout(onlyColor(shown, color), { .width = rect.width(), .maximumNumberOfLines = label->numberOfLines(), .height = rect.height() });
                const double y = rect.y() + std::max(0.0, (rect.height() - layout.size().height) / 2);
                layout.draw(context, { rect.x(), y });
            });
            add(className(view), colors.size() > 1 ? charactersOfColor(shown, color, label->textColor()) : label->text(), color, sizeOfColor(shown, color, *label), drawing);
        }
    } else if (auto* field = dynamic_cast<const plat::TextField*>(&view)) {
        const bool placeholder = field->text().empty();
        // The field's own drawing, without the halo a subclass may give its text: the base's.
        auto drawing = drawAlone(field->bounds().size, shift, [&](plat::GraphicsContext& context) {
            auto& plain = *const_cast<plat::TextField*>(field);
            if (placeholder)
                plain.plat::TextField::drawPlaceholderInRect(plain.placeholderRectForBounds(plain.bounds()), context);
            else
                plain.plat::TextField::drawTextInRect(plain.isEditing() ? plain.editingRectForBounds(plain.bounds()) : plain.textRectForBounds(plain.bounds()), context);
        });
        add(className(view), placeholder ? field->placeholder().value_or("") : field->text(), placeholder ? plat::Color::fromWhite(0.7) : field->textColor(), field->font().pointSize(), drawing);
    } else if (auto* icon = dynamic_cast<const plat::ImageView*>(&view); icon && icon->image()
               && icon->image()->renderingMode() == plat::ImageRenderingMode::AlwaysTemplate
               && std::abs(icon->image()->size().width - icon->bounds().width()) < 1 && std::abs(icon->image()->size().height - icon->bounds().height()) < 1) {
        // A glyph drawn in its view's tint (a bar button's image) reads as text does: its shape is
        // the image's, filling its view.
        auto drawing = drawAlone(icon->bounds().size, shift, [&](plat::GraphicsContext& context) { context.drawImage(*icon->image(), icon->bounds()); });
        add("icon " + className(view), icon->accessibilityIdentifier().empty() ? "(glyph)" : icon->accessibilityIdentifier(), icon->tintColor(), icon->bounds().height(), drawing);
    } else if (auto* control = dynamic_cast<const plat::SegmentedControl*>(&view)) {
        const double width = control->bounds().width() / double(std::max<std::size_t>(1, control->numberOfSegments()));
        for (std::size_t segment = 0; segment < control->numberOfSegments(); ++segment) {
            const auto state = control->selectedSegmentIndex() == segment ? plat::SegmentedControl::TitleState::Selected : plat::SegmentedControl::TitleState::Normal;
            plat::TextAttributes attributes = control->titleTextAttributes(state);
            attributes.paragraphStyle = plat::ParagraphStyle { .alignment = plat::TextAlignment::Center };
            attributes.shadow.reset();
            const plat::Color color = attributes.foregroundColor.value_or(plat::Color::black());
            attributes.foregroundColor = color.withAlpha(1);
            auto drawing = drawAlone(control->bounds().size, shift, [&](plat::GraphicsContext& context) {
                plat::TextLayout layout(plat::AttributedString(control->titleForSegment(segment), attributes), { .width = width, .maximumNumberOfLines = 1 });
                layout.draw(context, { width * double(segment), (control->bounds().height() - layout.size().height) / 2 });
            });
            add(className(view), control->titleForSegment(segment), color, attributes.font.value_or(plat::Font::system(17)).pointSize(), drawing);
        }
    }
    for (const auto& subview : view.subviews())
        collect(*subview, inside, alpha, here, masks, texts, covers, presented);
}

// How `text` reads on `frame`, where `over` are the covers drawn over it.
Measure measure(const plat::Image& frame, const Text& text, std::span<const Cover> over)
{
    const double scale = frame.scale();
    const int x0 = std::max(0, int(std::floor(text.visible.minX() * scale))), y0 = std::max(0, int(std::floor(text.visible.minY() * scale)));
    const int x1 = std::min(frame.pixelWidth(), int(std::ceil(text.visible.maxX() * scale)));
    const int y1 = std::min(frame.pixelHeight(), int(std::ceil(text.visible.maxY() * scale)));
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0)
        return {};
    // How much of a frame pixel the text's own drawing covers.
    auto coverage = [&](int x, int y) {
        int dx, dy;
        if (text.aligned) {
            dx = x0 + x - int(std::floor(text.onScreen.minX() * scale));
            dy = y0 + y - int(std::floor(text.onScreen.minY() * scale));
        } else {
            const double px = ((x0 + x + 0.5) / scale - text.onScreen.minX()) / text.onScreen.width() * text.bounds.width();
            const double py = ((y0 + y + 0.5) / scale - text.onScreen.minY()) / text.onScreen.height() * text.bounds.height();
            dx = int(std::floor(px * text.drawing->scale())), dy = int(std::floor(py * text.drawing->scale()));
        }
        if (dx < 0 || dy < 0 || dx >= text.drawing->pixelWidth() || dy >= text.drawing->pixelHeight())
            return 0.0;
        return ((text.drawing->pixel(dx, dy) >> 24) & 0xff) / 255.0;
    };
    // The covers that reach the text's pixels at all.
    std::vector<const Cover*> covers;
    for (const Cover& cover : over) {
        if (cover.shown.maxX() >= x0 / scale && cover.shown.minX() <= x1 / scale && cover.shown.maxY() >= y0 / scale && cover.shown.minY() <= y1 / scale)
            covers.push_back(&cover);
    }
    veldrin::test::LetterPixels pixels { w, h, scale, std::vector<char>(std::size_t(w) * std::size_t(h), 0) };
    std::vector<double> cores;
    std::vector<plat::Color> coreColors;
    double red = 0, green = 0, blue = 0;
    int letters = 0, hidden = 0;
    // How opaque the containers' masks leave each letter pixel, and the letters they leave whole.
    std::vector<double> fades;
    std::vector<char> whole(std::size_t(w) * std::size_t(h), 0);
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double covered = coverage(x, y);
            if (covered < 0.5)
                continue;
            pixels.letter[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 1;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            ++letters;
            const plat::Point at { (x0 + x + 0.5) / scale, (y0 + y + 0.5) / scale };
            const double masked = text.masks.empty() ? 1 : maskedAlpha(text.masks, at);
            fades.push_back(masked);
            whole[std::size_t(y) * std::size_t(w) + std::size_t(x)] = masked >= WholeAlpha;
            if (std::any_of(covers.begin(), covers.end(), [&](const Cover* cover) { return cover->hides(at); }))
                ++hidden;
            if (covered >= 0.9) {
                const plat::Color c = frame.pixelColor(x0 + x, y0 + y);
                cores.push_back(veldrin::test::pixelLuminance(frame, x0 + x, y0 + y));
                coreColors.push_back(c);
                red += c.red, green += c.green, blue += c.blue;
            }
        }
    }
    if (cores.empty())
        return {};
    // Only the letters and the ring round them are read further: the piece of the rectangle that
    // holds them (a wide label's letters fill little of it).
    const int margin = pixels.ringReach();
    const int px0 = std::max(0, left - margin), py0 = std::max(0, top - margin);
    const int pw = std::min(w, right + margin + 1) - px0, ph = std::min(h, bottom + margin + 1) - py0;
    veldrin::test::LetterPixels piece { pw, ph, scale, std::vector<char>(std::size_t(pw) * std::size_t(ph), 0) };
    std::vector<char> pieceWhole(piece.letter.size(), 0);
    for (int y = 0; y < ph; ++y) {
        const std::size_t from = std::size_t(py0 + y) * std::size_t(w) + std::size_t(px0), to = std::size_t(y) * std::size_t(pw);
        std::copy_n(pixels.letter.begin() + std::ptrdiff_t(from), pw, piece.letter.begin() + std::ptrdiff_t(to));
        std::copy_n(whole.begin() + std::ptrdiff_t(from), pw, pieceWhole.begin() + std::ptrdiff_t(to));
    }
    const int ox = x0 + px0, oy = y0 + py0;
    const std::vector<char> ring = piece.ring();
    double gr = 0, gg = 0, gb = 0;
    int grounds = 0;
    for (int y = 0; y < ph; ++y) {
        for (int x = 0; x < pw; ++x) {
            if (!ring[std::size_t(y) * std::size_t(pw) + std::size_t(x)])
                continue;
            const plat::Color c = frame.pixelColor(ox + x, oy + y);
            gr += c.red, gg += c.green, gb += c.blue;
            ++grounds;
        }
    }
    if (!grounds)
        return {};
    auto median = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    const double core = median(cores);
    const double fade = median(fades);
    // A text partly faded out at a container's edge reads at the letters the edge leaves whole.
    const bool partlyFaded = fade >= WholeAlpha && std::any_of(fades.begin(), fades.end(), [](double f) { return f < WholeAlpha; });
    const veldrin::test::LetterContrast contrast = veldrin::test::letterContrast(piece, ring, core, text.size,
        [&](int x, int y) { return veldrin::test::pixelLuminance(frame, ox + x, oy + y); }, partlyFaded ? pieceWhole : std::vector<char> {});
    // Beyond the letters' halo: the ring six to eight points out from the text's rectangle.
    std::vector<double> far;
    {
        const plat::Rect outer = text.visible.insetBy(-8, -8), inner = text.visible.insetBy(-6, -6);
        const int fx0 = std::max(0, int(std::floor(outer.minX() * scale))), fy0 = std::max(0, int(std::floor(outer.minY() * scale)));
        const int fx1 = std::min(frame.pixelWidth(), int(std::ceil(outer.maxX() * scale)));
        const int fy1 = std::min(frame.pixelHeight(), int(std::ceil(outer.maxY() * scale)));
        // The pixels whose centres the inner rectangle holds lie in a run of columns across a run
        // of rows: only the band round them is read.
        auto inside = [](double at, double from, double to) { return at >= from && at < to; };
        int innerX0 = fx1, innerX1 = fx1;
        for (int x = fx0; x < fx1; ++x) {
            if (inside((x + 0.5) / scale, inner.minX(), inner.maxX())) {
                innerX0 = std::min(innerX0, x);
                innerX1 = x + 1;
            }
        }
        if (innerX0 == fx1 || inner.isNull())
            innerX0 = innerX1 = fx1;
        for (int y = fy0; y < fy1; ++y) {
            const bool crossesInner = inside((y + 0.5) / scale, inner.minY(), inner.maxY());
            for (int x = fx0; x < fx1; ++x) {
                if (crossesInner && x == innerX0)
                    x = innerX1;
                if (x < fx1)
                    far.push_back(veldrin::test::pixelLuminance(frame, x, y));
            }
        }
    }
    const double n = double(cores.size()), m = double(grounds);
    // The colour the letters should show: the text's, as opaque as the views make it, over the ground.
    const double a = text.color.alpha * text.alpha;
    const double er = text.color.red * a + gr / m * (1 - a), eg = text.color.green * a + gg / m * (1 - a), eb = text.color.blue * a + gb / m * (1 - a);
    auto distance = [&](double r, double g, double b) { return std::sqrt((r - er) * (r - er) + (g - eg) * (g - eg) + (b - eb) * (b - eb)); };
    const double off = distance(red / n, green / n, blue / n);
    // A text partly under something else (scrolled under the ad bar, say) can still average out
    // near its colour; a third of its letters' cores far off it is covered too, as is a text a
    // third of whose letters lie under a cover, whatever colour they show.
    const auto farOff = std::count_if(coreColors.begin(), coreColors.end(), [&](const plat::Color& c) { return distance(c.red, c.green, c.blue) > 0.3; });
    const bool covered = off > 0.2 || double(farOff) > n / 3 || double(hidden) > double(letters) / 3;
    return { contrast.worst, fade, contrast.whole, far.empty() ? 0 : contrastRatio(core, median(far)), letters, covered };
}

void report(const std::filesystem::path& png, const plat::Image& frame)
{
    std::vector<Text> texts;
    std::vector<Cover> covers;
    const auto presented = presentedViews();
    for (const auto& window : plat::Window::windows())
        collect(*window, plat::Screen::mainBounds(), 1, {}, {}, texts, covers, presented);
    std::ofstream out(png.string() + ".texts.tsv");
    for (const auto& text : texts) {
        const Measure m = measure(frame, text, std::span(covers).subspan(text.coversUnder));
        if (!m.letters)
            continue;
        char ratio[16];
        std::snprintf(ratio, sizeof ratio, "%.2f", m.ratio);
        char rect[64];
        std::snprintf(rect, sizeof rect, "%.0f,%.0f %.0fx%.0f", text.visible.minX(), text.visible.minY(), text.visible.width(), text.visible.height());
        out << png.filename().string() << '\t' << text.kind << '\t' << text.where << '\t' << text.text << '\t' << ratio << '\t'
            << hex(text.color.withAlpha(text.color.alpha * text.alpha * m.fade))
            << '\t' << rect << '\t' << (m.covered ? "covered" : "");
        char beyond[16];
        std::snprintf(beyond, sizeof beyond, "%.2f", m.beyond);
        char whole[16];
        std::snprintf(whole, sizeof whole, "%.2f", m.whole);
        out << '\t' << beyond << '\t' << whole << '\n';
    }
}

int usage(const std::string& message)
{
    std::fprintf(stderr, "screen-text-contrast: %s\n", message.c_str());
    return 2;
}

}

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    auto options = plat::Presenter::parseArguments(arguments, &error);
    if (!options || !options->script)
        return usage(options ? "plays a script (--script FILE)" : error);
    std::optional<std::string> home, service, tiles, location;
    for (std::size_t i = 0; i + 1 < arguments.size(); i += 2) {
        const std::string& argument = arguments[i];
        std::optional<std::string>* target = argument == "--home" ? &home
            : argument == "--service"                           ? &service
            : argument == "--tiles"                             ? &tiles
            : argument == "--location"                          ? &location
                                                                : nullptr;
        if (!target)
            return usage("unknown option " + argument);
        *target = arguments[i + 1];
    }
    if (!plat::Container::setCurrentIfWritable(home ? std::filesystem::path(*home) : plat::Container::defaultHome("veldrin"), "veldrin", &error))
        return usage(error);
    if (service)
        NBServiceSettings::setBaseURL(*service);
    if (tiles)
        NBTileServiceSettings::setBaseURL(*tiles);
    NBClientSettings::applyDeviceSettings();
    if (location) {
        auto coordinate = plat::LocationSimulator::parseCoordinate(*location);
        if (!coordinate)
            return usage("--location wants LAT,LON");
        plat::LocationSimulator::shared().setFixedPosition(*coordinate);
    }
    options->handlers["location"] = [](const plat::ScriptRunner::Command& command) {
        if (auto coordinate = plat::LocationSimulator::parseCoordinate(command.arguments.at(0) + "," + command.arguments.at(1)))
            plat::LocationSimulator::shared().setPosition(*coordinate);
    };
    options->handlers["push"] = [](const plat::ScriptRunner::Command& command) { plat::PushClient::shared()->receiveNotificationJSON(command.arguments.at(0)); };
    // Every screenshot the presenter writes, the script's and the final one, with its own frame.
    options->screenshotWritten = [](const std::filesystem::path& png, const plat::Image& frame) { report(png, frame); };
    int status = plat::Presenter::run(*options, [] { plat::Application::shared().setDelegate(makeAppDelegate()); });
    if (!plat::Application::shared().shutDown())
        return 1;
    return status;
}
