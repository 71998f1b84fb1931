/*
 * Names the scene types so headers can refer to them without including them.
 */
#pragma once

namespace plat {

class Action;
class EmitterNode;
class LabelNode;
class Node;
class PhysicsBody;
class PhysicsJoint;
class PhysicsWorld;
class Scene;
class SceneView;
class SpriteNode;
class Texture;
class TextureAtlas;

}
