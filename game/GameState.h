#pragma once
// The game's states (Main::GameState). None is the initial state and, for the
// state machine, the value that means "no change pending"; the game never asks for it.
#include <array>
#include <string>

namespace Utilities {
template <class T>
class StateMachine;
class InputController;
}  // namespace Utilities

namespace Game {

enum class GameState : int { None = 0, Loading = 1, Playing = 2, Completed = 3, Failed = 4 };

constexpr std::array<GameState, 5> EnumValues(GameState) {
    return {GameState::None, GameState::Loading, GameState::Playing, GameState::Completed, GameState::Failed};
}

// The enumeration name ("None", "Loading", ...).
const char* GameStateName(GameState state);

using GameStateMachine = Utilities::StateMachine<GameState>;

}  // namespace Game
