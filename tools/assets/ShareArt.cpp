// The share sheet's activity glyphs: white pictograms in a 30-point square, shown as templates on
// the sheet's tiles (white on the coloured share tiles, grey on the light action tiles). Plain
// pictures of what each activity does, not any service's own mark.

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <numbers>

using plat::BezierPath;
using plat::GraphicsContext;
using plat::Point;
using plat::Rect;

namespace assets {

namespace {

constexpr double shareGlyphSide = 30;
constexpr double shareGlyphWeight = 2;

void strokeShareGlyph(GraphicsContext& context, const BezierPath& path, double weight = shareGlyphWeight)
{
    GraphicsContext::StateSaver saver(context);
    context.setStrokeColor(plat::Color::white());
    context.setLineWidth(weight);
    context.setLineCap(plat::LineCap::Round);
    context.setLineJoin(plat::LineJoin::Round);
    context.stroke(path);
}

void fillShareGlyph(GraphicsContext& context, const BezierPath& path)
{
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    context.fill(path);
}

/// Clears what lies under `shape` (and its outline), so a shape drawn over another hides it.
void clearUnder(GraphicsContext& context, const BezierPath& shape)
{
    GraphicsContext::StateSaver saver(context);
    context.setBlendMode(plat::BlendMode::Clear);
    context.fill(shape);
    context.setLineWidth(shareGlyphWeight * 2);
    context.setStrokeColor(plat::Color::white());
    context.stroke(shape);
}

// A speech bubble with its tail at the lower left: a message.
void drawShareMessage(GraphicsContext& context)
{
    BezierPath bubble = BezierPath::oval({ 2, 4, 26, 19 });
    BezierPath tail;
    tail.moveTo({ 7, 18 });
    tail.quadCurveTo({ 3, 27 }, { 7, 24 });
    tail.quadCurveTo({ 13, 21 }, { 9, 26 });
    tail.close();
    fillShareGlyph(context, bubble);
    fillShareGlyph(context, tail);
}

// An envelope with its flap folded in: mail.
void drawShareMail(GraphicsContext& context)
{
    strokeShareGlyph(context, BezierPath::roundedRect({ 3, 7, 24, 17 }, 2));
    BezierPath flap;
    flap.moveTo({ 4, 8.5 });
    flap.lineTo({ 15, 17 });
    flap.lineTo({ 26, 8.5 });
    strokeShareGlyph(context, flap);
}

// A small bird in flight: a short post.
void drawShareShortPost(GraphicsContext& context)
{
    BezierPath bird;
    bird.moveTo({ 4, 17 });
    bird.quadCurveTo({ 13, 23 }, { 7, 22 });
    bird.quadCurveTo({ 22, 17 }, { 19, 24 });
    bird.quadCurveTo({ 25, 8 }, { 24, 12 });
    bird.lineTo({ 28, 6 });
    bird.lineTo({ 24, 7 });
    bird.quadCurveTo({ 17, 9 }, { 20, 5 });
    bird.quadCurveTo({ 4, 17 }, { 8, 17 });
    bird.close();
    fillShareGlyph(context, bird);
    // The wing, raised.
    BezierPath wing;
    wing.moveTo({ 9, 15 });
    wing.quadCurveTo({ 5, 6 }, { 4, 11 });
    wing.quadCurveTo({ 15, 12 }, { 10, 8 });
    wing.close();
    fillShareGlyph(context, wing);
}

// Two people side by side: friends.
void drawShareFriends(GraphicsContext& context)
{
    fillShareGlyph(context, BezierPath::oval({ 5, 6, 8, 8 }));
    fillShareGlyph(context, BezierPath::oval({ 17, 6, 8, 8 }));
    BezierPath shoulders = BezierPath::roundedRect({ 2, 16, 14, 10 }, 5);
    shoulders.append(BezierPath::roundedRect({ 14, 16, 14, 10 }, 5));
    fillShareGlyph(context, shoulders);
}

// An arrow down into a tray: keep the picture.
void drawShareSave(GraphicsContext& context)
{
    BezierPath arrow;
    arrow.moveTo({ 15, 3 });
    arrow.lineTo({ 15, 18 });
    arrow.moveTo({ 9, 12 });
    arrow.lineTo({ 15, 18 });
    arrow.lineTo({ 21, 12 });
    strokeShareGlyph(context, arrow);
    BezierPath tray;
    tray.moveTo({ 4, 18 });
    tray.lineTo({ 4, 26 });
    tray.lineTo({ 26, 26 });
    tray.lineTo({ 26, 18 });
    strokeShareGlyph(context, tray);
}

// A person in a card: a contact.
void drawShareContact(GraphicsContext& context)
{
    strokeShareGlyph(context, BezierPath::roundedRect({ 4, 3, 22, 24 }, 3));
    fillShareGlyph(context, BezierPath::oval({ 11, 7, 8, 8 }));
    BezierPath shoulders;
    shoulders.moveTo({ 8, 23 });
    shoulders.addArc({ 15, 23 }, 7, std::numbers::pi, 0, true);
    shoulders.close();
    fillShareGlyph(context, shoulders);
}

// Two sheets, one over the other: copy.
void drawShareCopy(GraphicsContext& context)
{
    strokeShareGlyph(context, BezierPath::roundedRect({ 5, 3, 15, 18 }, 2));
    BezierPath front = BezierPath::roundedRect({ 10, 9, 15, 18 }, 2);
    clearUnder(context, front);
    strokeShareGlyph(context, front);
}

// A printer with a sheet coming out: print.
void drawSharePrint(GraphicsContext& context)
{
    strokeShareGlyph(context, BezierPath::rect({ 9, 3, 12, 7 }));
    strokeShareGlyph(context, BezierPath::roundedRect({ 3, 10, 24, 11 }, 2));
    BezierPath sheet = BezierPath::rect({ 9, 17, 12, 10 });
    clearUnder(context, sheet);
    strokeShareGlyph(context, sheet);
    BezierPath lines;
    lines.moveTo({ 12, 21 });
    lines.lineTo({ 18, 21 });
    lines.moveTo({ 12, 24 });
    lines.lineTo({ 18, 24 });
    strokeShareGlyph(context, lines, 1.25);
}

}

std::vector<Asset> shareAssets()
{
    const plat::Size size { shareGlyphSide, shareGlyphSide };
    // Named after the activities as the share sheet names them ("ShareActivity_" and the name).
    return {
        { "ShareActivity_message", size, drawShareMessage, true },
        { "ShareActivity_mail", size, drawShareMail, true },
        { "ShareActivity_postToTwitter", size, drawShareShortPost, true },
        { "ShareActivity_postToFacebook", size, drawShareFriends, true },
        { "ShareActivity_saveToCameraRoll", size, drawShareSave, true },
        { "ShareActivity_assignToContact", size, drawShareContact, true },
        { "ShareActivity_copyToPasteboard", size, drawShareCopy, true },
        { "ShareActivity_print", size, drawSharePrint, true },
    };
}

}
