#pragma once
// The level checker behind `mercury --check-level Levels/NAME`: it builds a level
// template without playing it and reports every problem a designer has to mend,
// each with the file and the JSON pointer of the object or field at fault:
//   - what the template loader rejects (malformed JSON, unknown types or fields,
//     bad references; the loader stops at the first, so that one is reported);
//   - no Level component on the root, a time limit that is not above 0;
//   - a missing goal (no goal anchor named, or no goal zone);
//   - a goal anchor that lies outside the stage, not below the player's start, or
//     out of the camera's view when the camera has followed the player there;
//   - no player spawner, or more than one; blob spawners outside the stage or
//     inside a solid piece;
//   - zones whose trigger boxes overlap (which one wins is then up to chance);
//   - hints for the built-in player outside the stage.
// "The stage" is the box around every solid collider of the level (floors, walls,
// basin): nothing the player can reach lies outside it.
#include <string>
#include <vector>

namespace Game {

struct LevelProblem {
    std::string pointer;  // JSON pointer into the level file ("" for the whole file)
    std::string message;
};

struct LevelCheckResult {
    std::string display;  // the file as named in messages
    std::vector<LevelProblem> problems;
    // Set when the file did not build: the loader's own message (file and pointer).
    std::string loadError;
    bool ok() const { return problems.empty() && loadError.empty(); }
    // One line a problem: "FILE: POINTER: message" (the loader's message as it is).
    std::vector<std::string> Lines() const;
};

// Checks `target`: a resource path under the asset root ("Levels/Level01") or the
// path of a .json file. Builds the level in the active scene (which needs the
// physics subsystem for collider bounds) and destroys it again.
LevelCheckResult CheckLevel(const std::string& target);

}  // namespace Game
