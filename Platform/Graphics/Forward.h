/*
 * Declares the graphics types by name, so a header can refer to them without including their
 * definitions.
 */
#pragma once

namespace plat {

struct Point;
struct Size;
struct Rect;
struct EdgeInsets;
struct AffineTransform;
struct Color;
class BezierPath;
class Gradient;
class Image;
class GraphicsContext;
class Font;
class AttributedString;
struct TextAttributes;
struct ParagraphStyle;
class TextLayout;
struct Shadow;
struct ShadowShade;

}
