/*
 * Holds the player's progress in memory: Load reads the stored model, the queries answer from it,
 * and RecordClear updates it and saves it whole. A level without a record reads as uncleared, with
 * best time 0.
 */
#include "game/LevelRecords.h"

#include <algorithm>

#include "core/SaveData.h"

namespace Game {

LevelRecords LevelRecords::Load() {
    LevelRecords records;
    // Absent text gives no model and leaves the empty records; unreadable text is kept
    // under a backup key by TryLoad itself.
    SaveDataWrapper::SaveDataUtilities<LevelRecordsModel>::TryLoad(KEY, records._model);
    records._model.Reached = std::max(0, records._model.Reached);
    return records;
}

int LevelRecords::Reached(int savedIndex, int levelCount) const {
    if (levelCount <= 0) return 0;
    // The clamp keeps a longer list's progress in range: reached 3, saved index 7 and 5 levels
    // give 4.
    return std::clamp(std::max(_model.Reached, savedIndex), 0, levelCount - 1);
}

bool LevelRecords::IsCleared(int levelIndex) const {
    return levelIndex >= 0 && levelIndex < int(_model.Levels.size()) && _model.Levels[levelIndex].Cleared;
}

float LevelRecords::BestSeconds(int levelIndex) const {
    if (levelIndex < 0 || levelIndex >= int(_model.Levels.size())) return 0;
    return _model.Levels[levelIndex].BestSeconds;
}

// Grows the list to fit; callers must rule out negative indices first.
LevelRecord& LevelRecords::At(int levelIndex) {
    if (int(_model.Levels.size()) <= levelIndex) _model.Levels.resize(levelIndex + 1);
    return _model.Levels[levelIndex];
}

bool LevelRecords::RecordClear(int levelIndex, float seconds, int levelCount) {
    if (levelIndex < 0) return false;
    LevelRecord& r = At(levelIndex);
    r.Cleared = true;
    // A stored 0 means no time yet, so the first positive time is a best.
    const bool best = seconds > 0 && (r.BestSeconds <= 0 || seconds < r.BestSeconds);
    if (best) r.BestSeconds = seconds;
    // Replaying an earlier level never lowers Reached; clearing the last of 5 levels gives min(5,
    // 4) = 4.
    if (levelCount > 0) _model.Reached = std::max(_model.Reached, std::min(levelIndex + 1, levelCount - 1));
    Save();
    return best;
}

void LevelRecords::Save() const { SaveDataWrapper::SaveDataUtilities<LevelRecordsModel>::Save(KEY, _model); }

}  // namespace Game
