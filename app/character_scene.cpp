#include "app/character_scene.h"

#include "core/not_built.h"

CharacterScene* pgCharacterScene = nullptr;

void CharacterScene::Step() {
    NotBuiltYet("character scene steps");
}
