/*
 * Keeps a UI text in step with the current level's number, writing it only on a change.
 */
#include "game/SceneExtras.h"

#include "engine/ui/Text.h"
#include "game/LevelManager.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(LevelNumberLabel);

void LevelNumberLabel::Reflect(Engine::Reflection::TypeBuilder<LevelNumberLabel>& b) {
    b.Field("_levelManager", &LevelNumberLabel::_levelManager).Field("_text", &LevelNumberLabel::_text);
}

std::string LevelNumberLabel::LabelFor(int levelIndex) { return "Level " + std::to_string(levelIndex + 1); }

void LevelNumberLabel::Update() {
    LevelManager* lm = _levelManager.Get();
    Engine::Text* text = _text.Get();
    // The shown index starts at -1, so index 0 is written too. While a reference is missing it
    // stays unchanged, and the text is filled in later.
    if (!lm || !text || lm->CurrentLevelIndex() == _shownIndex) return;
    _shownIndex = lm->CurrentLevelIndex();
    text->SetText(LabelFor(_shownIndex));
}

}  // namespace Game
