#include "core/SaveData.h"

#include "engine/core/Log.h"
#include "engine/storage/StoredSettings.h"

namespace SaveDataWrapper::SaveDataDetail {

std::string ReadText(std::string_view key) { return Engine::StoredSettings::Instance().GetString(key, ""); }

void WriteText(std::string_view key, std::string_view text) {
    Engine::StoredSettings& settings = Engine::StoredSettings::Instance();
    settings.SetString(key, text);
    // Written by the store's background writer, so a level load never waits for the
    // disk; it logs an error naming the file when it cannot write, the value stays in
    // memory and the next save tries again. The application waits for it at exit.
    settings.SaveInBackground();
}

void DeleteKey(std::string_view key) { Engine::StoredSettings::Instance().DeleteKey(key); }

void KeepUnreadable(std::string_view key, std::string_view text, std::string_view error) {
    Engine::StoredSettings& settings = Engine::StoredSettings::Instance();
    // The first free backup key, or the one that already holds this very text.
    const std::string base = std::string(key) + ".corrupt";
    std::string backup = base;
    for (int n = 2; settings.HasKey(backup) && settings.GetString(backup) != text; ++n)
        backup = base + "." + std::to_string(n);
    settings.SetString(backup, text);
    settings.Save();
    Engine::Log::Warning("[SaveDataUtilities.TryLoad] the text stored under \"" + std::string(key) +
                         "\" is not valid save data (" + std::string(error) + "); kept it under \"" + backup +
                         "\" and starting from new data");
}

void LogExists() { Engine::Log::Info("[SaveDataWrapper.Load] exists data"); }

void LogCreated() { Engine::Log::Info("[SaveDataWrapper.Load] not exists data and create data"); }

}  // namespace SaveDataWrapper::SaveDataDetail
