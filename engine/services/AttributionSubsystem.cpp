// Makes the process-wide attribution client when the application starts (with
// the endpoint of --attribution-endpoint, else of the stored setting
// "Engine.Attribution.Endpoint", else none), hands the worker's results to the
// main thread at the start of every frame, and stops the client at the end.
#include "engine/app/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/services/AttributionClient.h"
#include "engine/storage/StoredSettings.h"

namespace Engine {

namespace {

CommandLineOption optEndpoint("--attribution-endpoint", "URL",
                              "deliver attribution records to this http(s) URL (default: the stored setting "
                              "Engine.Attribution.Endpoint; none keeps them in the data directory)");

class AttributionSubsystem : public Subsystem {
public:
    const char* Name() const override { return "AttributionSubsystem"; }

    bool Initialize(Application& app, std::string& error) override {
        AttributionClientOptions options;
        options.directory = StoredSettings::Instance().Directory();
        if (auto url = CommandLine::Get("--attribution-endpoint")) {
            std::string why;
            if (!AttributionClient::ValidEndpoint(*url, why)) {
                error = "--attribution-endpoint: " + why;
                return false;
            }
            options.endpoint = *url;
        } else {
            std::string stored = StoredSettings::Instance().GetString(AttributionClient::ENDPOINT_KEY);
            std::string why;
            if (!stored.empty() && !AttributionClient::ValidEndpoint(stored, why))
                Log::Warning(std::string("[Attribution] the stored setting ") + AttributionClient::ENDPOINT_KEY + ": " +
                             why + "; records are kept in the data directory");
            else
                options.endpoint = stored;
        }
        AttributionClient::ResetInstance(std::move(options));
        return true;
    }

    void BeginFrame() override { AttributionClient::Instance().DispatchMainThread(); }

    void Shutdown() override {
        AttributionClient::Instance().DispatchMainThread();
        AttributionClient::ShutdownInstance();
    }
};

}  // namespace

// Before input (0): results of the previous frame are seen by this frame's game code.
ENGINE_SUBSYSTEM(AttributionSubsystem, -100);

}  // namespace Engine
