#pragma once
// The player's records beyond the save's level index, kept under a stored-settings
// key of their own ("Mercury.LevelRecords") so that "SAVE_DATA_KEY" stays exactly
// the save of the level to play:
//
//   {"Reached":5,"Levels":[{"Cleared":true,"BestSeconds":12.5},...]}
//
// Reached is the furthest level the player has come to (the level after the last
// clear in play order). The save's index alone cannot say that: after the last level
// the list wraps and the save points at level 0 again, yet every level stays cleared.
// The level select unlocks every level up to max(Reached, saved index).
//
// Text under the key that does not read (a corrupt value) is kept under a backup key
// with a warning, as the save data does, and the records start empty.
#include <string>
#include <vector>

#include "engine/storage/JsonRecord.h"

namespace Game {

struct LevelRecord {
    bool Cleared = false;
    float BestSeconds = 0;  // 0: no time yet
};
ENGINE_JSON_RECORD(LevelRecord, Cleared, BestSeconds)

struct LevelRecordsModel {
    int Reached = 0;
    std::vector<LevelRecord> Levels;
};
ENGINE_JSON_RECORD(LevelRecordsModel, Reached, Levels)

class LevelRecords {
public:
    static constexpr const char* KEY = "Mercury.LevelRecords";

    // Reads the stored records (empty ones when there are none).
    static LevelRecords Load();

    // The furthest level open to the player: the records' or the saved index,
    // whichever is further, within [0, levelCount - 1].
    int Reached(int savedIndex, int levelCount) const;
    bool IsCleared(int levelIndex) const;
    // 0 when the level has no time yet.
    float BestSeconds(int levelIndex) const;

    // A clear of `levelIndex` in `seconds`: marks it cleared, keeps the better time,
    // opens the next level and writes the records. True when the time is a new best.
    bool RecordClear(int levelIndex, float seconds, int levelCount);

    const LevelRecordsModel& Model() const { return _model; }

private:
    LevelRecord& At(int levelIndex);
    void Save() const;

    LevelRecordsModel _model;
};

}  // namespace Game
