#pragma once

// Forward declarations of the UI module, for headers that only pass these types around.

namespace plat {

class Animation;
class PropertyAnimation;
class BasicAnimation;
class KeyframeAnimation;
class SpringAnimation;
class TransitionAnimation;
class Layer;
class ShapeLayer;
class GradientLayer;
class TextLayer;
class Transaction;
class DisplayLink;
class View;
class Window;
class Application;
class ViewController;
class Touch;
class GestureRecognizer;
class Control;

}
