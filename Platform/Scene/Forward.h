#pragma once

namespace plat {

class Action;
class LabelNode;
class Node;
class Scene;
class SceneView;
class SpriteNode;
class Texture;
class TextureAtlas;

}
