#pragma once
// The save-data store: one model object kept as compact JSON text in the
// stored settings under one fixed key, "SAVE_DATA_KEY". The game's model holds
// the index of the level to play, stored as {"LevelIndex":3}.
//
// SaveData<T>::Load() always returns a store with a model: the stored one when
// the key holds one, a fresh default model (saved at once) otherwise. Stored
// text that does not read as a model (malformed JSON, or a member of the wrong
// type) is not lost: it is copied to a backup key ("SAVE_DATA_KEY.corrupt", or
// "SAVE_DATA_KEY.corrupt.2" and so on when that one holds other text) with a
// warning, and the store starts from a fresh model.
//
// A model T is a class with a public no-argument constructor whose fields are
// declared with ENGINE_JSON_RECORD (a derived class without its own declaration
// is stored as its base). Main thread only; saving is synchronous.
#include <string>
#include <string_view>
#include <utility>

#include "engine/storage/JsonRecord.h"

namespace SaveDataWrapper {

namespace SaveDataDetail {
// Stored-settings access, kept out of this header.
std::string ReadText(std::string_view key);
// Stores the text and writes the stored settings to disk at once.
void WriteText(std::string_view key, std::string_view text);
void DeleteKey(std::string_view key);
// Keeps text that did not read as a model under a backup key and warns.
void KeepUnreadable(std::string_view key, std::string_view text, std::string_view error);
void LogExists();
void LogCreated();
}  // namespace SaveDataDetail

template <class T>
class SaveDataUtilities {
public:
    // Reads the text under saveDataKey (empty when absent) and parses it into a
    // new T handed out through data. False when no model resulted: empty text,
    // or unreadable text (which is then kept under a backup key).
    static bool TryLoad(std::string_view saveDataKey, T& data) {
        const std::string text = SaveDataDetail::ReadText(saveDataKey);
        Engine::JsonRecordResult<T> result = Engine::JsonRecord::FromJson<T>(text);
        if (result.IsError()) {
            SaveDataDetail::KeepUnreadable(saveDataKey, text, result.error);
            return false;
        }
        if (!result.HasRecord()) return false;
        data = std::move(*result.record);
        return true;
    }

    // Stores the compact JSON text of content and flushes the stored settings.
    static void Save(std::string_view saveDataKey, const T& content) {
        SaveDataDetail::WriteText(saveDataKey, Engine::JsonRecord::ToJson(content));
    }

    static void Delete(std::string_view saveDataKey) { SaveDataDetail::DeleteKey(saveDataKey); }
};

template <class T>
class SaveData {
public:
    // One key for every SaveData<T>, whatever T is.
    static constexpr const char* SAVE_DATA_KEY = "SAVE_DATA_KEY";

    explicit SaveData(T saveDataModel) : _saveDataModel(std::move(saveDataModel)) {}

    // Loads the stored model, or creates, saves and returns a fresh one.
    static SaveData Load() {
        T model{};
        if (SaveDataUtilities<T>::TryLoad(SAVE_DATA_KEY, model)) {
            SaveDataDetail::LogExists();
            return SaveData(std::move(model));
        }
        SaveDataDetail::LogCreated();
        SaveData created{T{}};
        created.Save();
        return created;
    }

    // Replaces the stored text with this model and flushes it to disk.
    void Save() const { SaveDataUtilities<T>::Save(SAVE_DATA_KEY, _saveDataModel); }

    // Removes the stored model (the game never calls it).
    static void Delete() { SaveDataUtilities<T>::Delete(SAVE_DATA_KEY); }

    // Calls the model's Log() when it has one.
    void Log() {
        if constexpr (requires(T& m) { m.Log(); }) _saveDataModel.Log();
    }

    T& SaveDataModel() { return _saveDataModel; }
    const T& SaveDataModel() const { return _saveDataModel; }

private:
    T _saveDataModel;
};

// The game's model: the index of the level to play.
class SaveDataModelBase {
public:
    virtual ~SaveDataModelBase() = default;
    // Overridable hook; writes nothing in the base.
    virtual void Log() {}

    int LevelIndex = 0;
};
ENGINE_JSON_RECORD(SaveDataModelBase, LevelIndex)

class SaveDataModel : public SaveDataModelBase {};

}  // namespace SaveDataWrapper
