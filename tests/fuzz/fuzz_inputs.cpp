// A seeded mutation fuzzer for the readers of outside data: object templates and
// settings assets (through the asset layer, as a level load reads them), stored
// settings and scripted input. Each round takes a file of the corpus, mutates it and
// hands it to its reader; the reader must answer with a result or an error: a crash,
// a hang or a sanitizer report fails the run. The run is bounded by time and by
// rounds and repeatable by its seed; the input of the round in progress is kept in
// the output folder, so whatever stops the run leaves its reproducer behind.
//
//   fuzz_inputs --corpus DIR [--seconds S] [--rounds N] [--seed N] [--out DIR] [--replay FILE KIND]
//
// The corpus has one folder per reader: template/ (object templates), asset/
// (settings assets and materials), settings/ (stored settings files), input/
// (scripted input).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/storage/StoredSettings.h"

namespace fs = std::filesystem;

namespace {

struct Seed {
    std::string kind;  // template, asset, settings, input
    std::string name;  // file name (keeps the extension the reader expects)
    std::string text;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Pieces that make readers take their rarer paths: structure, references, extreme numbers.
const char* const kTokens[] = {
    "{", "}", "[", "]", "\"", ",", ":", "null", "true", "0", "-1", "1e39", "-1e39", "1e-45", "99999999999",
    "4294967297", "\"NaN\"", "\"Infinity\"", "\"\"", "{\"ref\": 1}", "{\"ref\": 99}", "\"template\": \"Prefabs/Wall\"",
    "\"children\": [{}]", "\"components\": [{\"type\": \"Rigidbody\"}]", "\n", "\r\n", "\t", "#", "\\u0000", "\xff",
    " slider ", " pointer down ", " touch 1 began ", " key down ", "%", "50%", "-",
};

std::string Mutate(std::string text, std::mt19937_64& rng) {
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    const int count = 1 + int(rng() % 4);
    for (int m = 0; m < count; ++m) {
        const size_t at = pick(text.size() + 1);
        switch (rng() % 7) {
            case 0:  // flip bits of a byte
                if (!text.empty()) text[pick(text.size())] ^= char(1u << (rng() % 8));
                break;
            case 1: {  // delete a range
                const size_t n = std::min(text.size() - std::min(at, text.size()), size_t(1 + rng() % 64));
                text.erase(std::min(at, text.size()), n);
                break;
            }
            case 2: {  // copy a range elsewhere, sometimes many times
                if (text.empty()) break;
                const size_t from = pick(text.size());
                const std::string piece = text.substr(from, 1 + rng() % 256);
                const int times = rng() % 8 == 0 ? int(1 + rng() % 2000) : 1;
                std::string repeated;
                for (int i = 0; i < times && repeated.size() < (1u << 20); ++i) repeated += piece;
                text.insert(at, repeated);
                break;
            }
            case 3:  // a token
                text.insert(at, kTokens[pick(std::size(kTokens))]);
                break;
            case 4: {  // nest a value deeply
                const size_t depth = 1 + rng() % 400;
                const bool array = rng() % 2 == 0;
                std::string open, close;
                for (size_t i = 0; i < depth; ++i) {
                    open += array ? "[" : "{\"k\":";
                    close += array ? "]" : "}";
                }
                text.insert(at, open + "1" + close);
                break;
            }
            case 5: {  // replace a number with an extreme one
                const size_t digit = text.find_first_of("0123456789", at);
                if (digit == std::string::npos) break;
                size_t end = text.find_first_not_of("0123456789.eE+-", digit);
                if (end == std::string::npos) end = text.size();
                const char* extremes[] = {"1e39", "-1e39", "0", "-0", "1e308", "2147483648", "-2147483649", "0.0000001"};
                text.replace(digit, end - digit, extremes[pick(std::size(extremes))]);
                break;
            }
            default:  // truncate
                text.resize(std::min(text.size(), at));
                break;
        }
    }
    return text;
}

fs::path g_current;  // the round in progress, for the alarm's message

void OnAlarm(int) {
    const std::string message = "fuzz_inputs: a reader hangs on " + g_current.string() + "\n";
    (void)!::write(2, message.data(), message.size());
    ::_exit(3);
}

// One reader: false when it misbehaved in a way the sanitizers do not catch.
class Readers {
public:
    explicit Readers(const fs::path& work) : work_(work) {
        fs::create_directories(work_ / "assets" / "Fuzz");
        fs::create_directories(work_ / "data");
        // A copy of the game's assets, so templates find the prefabs and materials they name.
        fs::copy(MERCURY_SOURCE_DIR "/assets", work_ / "assets", fs::copy_options::recursive | fs::copy_options::skip_existing);
        Engine::AppSettings s;
        s.headless = true;
        s.subsystems = {"none"};
        s.dataDir = (work_ / "data").string();
        std::string error;
        if (!app_.Initialize(s, error)) {
            std::fprintf(stderr, "fuzz_inputs: cannot start the engine: %s\n", error.c_str());
            std::exit(2);
        }
        Engine::Assets::SetRoot((work_ / "assets").string());
    }
    ~Readers() {
        app_.Shutdown();
        Engine::Assets::SetRoot("");
    }

    void Feed(const Seed& seed, const std::string& text) {
        if (seed.kind == "template") Template(seed, text);
        else if (seed.kind == "asset") Asset(seed, text);
        else if (seed.kind == "settings") Settings(text);
        else if (seed.kind == "input") Input(text);
    }

private:
    void Template(const Seed& seed, const std::string& text) {
        const fs::path file = work_ / "assets" / "Fuzz" / seed.name;
        WriteFile(file, text);
        Engine::Assets::UnloadAll();
        Engine::Scene& scene = app_.ResetScene("Fuzz");
        // Built under an inactive parent: the loader and the field reflection are what
        // is fuzzed here, not the components' start-up.
        Engine::GameObject* parent = scene.CreateGameObject("Parent");
        parent->SetActive(false);
        Engine::InstantiateOptions options;
        options.parent = parent->transform();
        std::string error;
        auto tmpl = Engine::Assets::TryLoad<Engine::Template>("Fuzz/" + fs::path(seed.name).stem().string(), error);
        if (tmpl) Engine::TryInstantiate(*tmpl, options, error);
        Engine::GameObject::DestroyImmediate(parent);
    }

    void Asset(const Seed& seed, const std::string& text) {
        const fs::path file = work_ / "assets" / "Fuzz" / seed.name;
        WriteFile(file, text);
        Engine::Assets::UnloadAll();
        std::string error;
        const std::string path = "Fuzz/" + fs::path(seed.name).stem().string();
        if (fs::path(seed.name).extension() == ".json")
            Engine::Assets::detail::LoadScriptable(nullptr, path, error);
        else if (fs::path(seed.name).extension() == ".mat")
            Engine::Assets::TryLoad<Engine::Material>(path, error);
        fs::remove(file);
    }

    void Settings(const std::string& text) {
        const fs::path dir = work_ / "settings";
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteFile(dir / "settings.json", text);
        Engine::StoredSettings settings(dir);
        (void)settings.GetString("SAVE_DATA_KEY");
        settings.SetString("SAVE_DATA_KEY", "{\"LevelIndex\":1}");
        settings.Save();
        if (Engine::StoredSettings(dir).GetString("SAVE_DATA_KEY") != "{\"LevelIndex\":1}") {
            std::fprintf(stderr, "fuzz_inputs: a saved value did not read back (%s)\n", g_current.c_str());
            std::exit(1);
        }
    }

    void Input(const std::string& text) {
        Engine::ScriptedInput script;
        std::string error;
        script.LoadText(text, "fuzz.txt", error);
    }

    fs::path work_;
    Engine::Application app_;
};

}  // namespace

int main(int argc, char** argv) {
    fs::path corpus, out = fs::temp_directory_path() / ("mercury-fuzz-" + std::to_string(::getpid()));
    double seconds = 30;
    long long rounds = -1;
    unsigned long long seedValue = 1;
    std::string replayFile, replayKind;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "fuzz_inputs: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--corpus") corpus = next();
        else if (a == "--seconds") seconds = std::atof(next().c_str());
        else if (a == "--rounds") rounds = std::atoll(next().c_str());
        else if (a == "--seed") seedValue = std::strtoull(next().c_str(), nullptr, 10);
        else if (a == "--out") out = next();
        else if (a == "--replay") {
            replayFile = next();
            replayKind = next();
        } else {
            std::fprintf(stderr, "fuzz_inputs: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    Engine::Log::SetStderrEnabled(false);
    fs::create_directories(out);
    Readers readers(out / "work");

    if (!replayFile.empty()) {
        Seed s{replayKind, fs::path(replayFile).filename().string(), ReadFile(replayFile)};
        readers.Feed(s, s.text);
        std::printf("fuzz_inputs: %s read without a fault\n", replayFile.c_str());
        return 0;
    }

    std::vector<Seed> seeds;
    for (const char* kind : {"template", "asset", "settings", "input"}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(corpus / kind, ec))
            if (e.is_regular_file()) seeds.push_back({kind, e.path().filename().string(), ReadFile(e.path())});
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "fuzz_inputs: no corpus files under %s\n", corpus.c_str());
        return 2;
    }

    ::signal(SIGALRM, OnAlarm);
    std::mt19937_64 rng(seedValue);
    const auto start = std::chrono::steady_clock::now();
    long long done = 0;
    std::vector<long long> perKind(4, 0);
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    while ((rounds < 0 || done < rounds) && elapsed() < seconds) {
        const Seed& seed = seeds[size_t(rng() % seeds.size())];
        // Each round starts from the seed file itself now and then, so the readers'
        // ordinary paths stay covered too.
        const std::string text = done % 16 == 0 ? seed.text : Mutate(seed.text, rng);
        g_current = out / ("current-" + seed.kind + "-" + seed.name);
        WriteFile(g_current, text);
        ::alarm(20);  // far above any reader's time on legal input of this size
        readers.Feed(seed, text);
        ::alarm(0);
        ++done;
        for (int k = 0; k < 4; ++k)
            if (seed.kind == std::vector<std::string>{"template", "asset", "settings", "input"}[size_t(k)]) ++perKind[k];
    }
    fs::remove(g_current);
    std::printf("fuzz_inputs: %lld rounds in %.0f s (templates %lld, assets %lld, stored settings %lld, scripted input "
                "%lld), seed %llu: no crash, hang or sanitizer report\n",
                done, elapsed(), perKind[0], perKind[1], perKind[2], perKind[3], seedValue);
    fs::remove_all(out);
    return 0;
}
