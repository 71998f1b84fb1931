/*
 * Names the module's classes and structs without defining them, so a header can declare pointers,
 * references and `std::shared_ptr` members of them without pulling in their headers. Code that
 * creates one, calls its methods or derives from it needs the full definition.
 */
#pragma once

// Forward declarations of the UI module, for headers that only pass these types around.

namespace plat {

class ActivityIndicatorView;
class AlertView;
class AlertViewDelegate;
class Animation;
class Application;
class ApplicationDelegate;
class BasicAnimation;
class Button;
class CompletionGroup;
class Control;
class Device;
class DisplayLink;
class DrawerController;
class DrawerControllerDelegate;
class GestureRecognizer;
class GestureRecognizerDelegate;
class GradientLayer;
class ImageView;
class InterfaceObject;
class KeyframeAnimation;
class Label;
class Layer;
class LayerDelegate;
class LayerRenderer;
class LayoutConstraint;
class LongPressGestureRecognizer;
class NavigationController;
class Nib;
class NibAwakable;
class NibRegistry;
class PageControl;
class PanGestureRecognizer;
class Presenter;
class PropertyAnimation;
class Screen;
class ScreenRenderer;
class ScriptRunner;
class ScrollView;
class ScrollViewDelegate;
class ShapeLayer;
class SpringAnimation;
class Storyboard;
class StoryboardSceneContext;
class SwipeGestureRecognizer;
class TapGestureRecognizer;
class TextField;
class TextFieldDelegate;
class TextLayer;
class TimingFunction;
class Touch;
class TouchScript;
class Transaction;
class TransitionAnimation;
class View;
class ViewController;
class Window;
// Kept as `struct` to agree with the definitions: the language accepts a mismatch with `class`,
// but some compilers warn and the Microsoft ABI encodes the two differently in symbol names.
struct EmbedSegue;
struct StoryboardDefinition;
struct StoryboardScene;

}
