// The attribution wrapper: token events and their suppression, the engagement
// tick with its carried remainder, the generic-event mapping (names, keys, value
// texts independent of the process locale), the attribution text form; and the
// key classes behind it.
#include "services/AdjustWrapper.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ostream>
#include <regex>

#include "ServicesTestApp.h"
#include "services/AdKeys.h"

namespace {

using namespace ServicesTest;
using Pelor::HyperCasual::AdjustWrapper;
using Pelor::HyperCasual::Analytics;

// A German locale (',' as the decimal separator): an installed one, else one
// compiled into the build tree with localedef (setup-deps installs the sources).
bool SetGermanLocale() {
    // setlocale returns null and changes nothing when a name is not installed, so the spellings
    // can be tried in turn.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (std::setlocale(LC_ALL, name)) return true;
    const std::string dir = std::string(MERCURY_BINARY_DIR) + "/test-locales";
    const std::string target = dir + "/de_DE.utf8";
    // The locale is compiled only when its LC_NUMERIC file is missing, so later runs reuse the
    // result in the build tree.
    const std::string command = "mkdir -p '" + dir + "' && { test -f '" + target + "/LC_NUMERIC' || localedef -i de_DE -f UTF-8 '" +
                                target + "' >/dev/null 2>&1; }";
    if (std::system(command.c_str()) != 0) return false;
    // glibc looks for locales in LOCPATH when it is set. The variable outlives this function, so
    // the caller has to unset it.
    setenv("LOCPATH", dir.c_str(), 1);
    // The directory ends in utf8 and the request in UTF-8; glibc normalises the codeset name, so
    // both mean the same locale.
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

// The wrapper is not made in SetUp: a test first chooses its keys, then calls Make, which starts
// the wrapper directly instead of waiting for an engine frame. Frame likewise sets the clock and
// calls the wrapper's step by hand, which gives exact control over the time added.
struct AdjustWrapperTest : ServicesApp {
    AdjustWrapper* adjust = nullptr;
    void Make() {
        adjust = Engine::GameObject::Create("CpiKit")->AddComponent<AdjustWrapper>();
        adjust->ManualStart();
    }
    // One frame of `dt` seconds, then the wrapper's frame step.
    void Frame(float dt) {
        Engine::TimeDriver::BeginFrame(dt);
        adjust->ManualUpdate();
    }
};

TEST_F(AdjustWrapperTest, ShippedKeysSuppressEveryTokenEventButGenericEventsAreTracked) {
    Make();
    adjust->OnLevelStart();
    adjust->OnLevelEnd(true);
    // Frame time is capped by the engine; the cap is raised so that the full 31 seconds count and
    // pass the 30-second engagement interval.
    Engine::Time::SetMaximumDeltaTime(1000);
    Frame(31);
    // The level and engagement tokens in the shipped keys are empty strings, and a token event
    // with an empty token is dropped. The session record below is a separate kind and still
    // appears.
    EXPECT_TRUE(Records().empty());
    ASSERT_EQ(Records("session").size(), 1u);
    EXPECT_EQ(Records("session")[0]["app_token"], adjust->Keys()->AdjustAppToken().value());

    adjust->SendEvent(Analytics::Event(Analytics::EventType::LevelEnd, {}));
    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    // Unlike token events, a generic event goes out even though its token is empty.
    EXPECT_EQ(records[0]["event_token"], "");
    // nlohmann's default objects sort their keys, so this comparison says nothing about the order
    // sent. That is why the order is checked on the raw record text afterwards.
    EXPECT_EQ(records[0]["callback_params"].dump(),
              nlohmann::json({{"adid", Client().DeviceId()}, {"event_name", "level_end"}}).dump());
    // The parameters keep their order: the name first, then the device id.
    EXPECT_LT(Client().PendingRecords().back().find("event_name"), Client().PendingRecords().back().find("adid"));
}

TEST_F(AdjustWrapperTest, TokenEventsInOrderWithLoopOnlyWhenLooped) {
    // The token keys must be in place before Make, because starting the wrapper already sends the
    // session token.
    UseKeysWithTokens();
    Make();
    adjust->OnLevelStart();
    adjust->OnLevelEnd(false);
    adjust->OnLevelEnd(true);
    // A level end that was not looped gives one token; a looped one gives the end token followed
    // by the loop token.
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"session", "start", "end", "end", "loop"}));
    for (const auto& r : Records()) EXPECT_TRUE(r["callback_params"].empty());
}

// One run of the engagement timer: the frame lengths in seconds, the number of events they should
// cause and the time left over afterwards.
struct TickCase {
    const char* name;
    std::vector<float> frames;
    int events;
    float remainder;
};

class AdjustWrapperEngagement : public AdjustWrapperTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(AdjustWrapperEngagement, AtMostOneEngagementEventPerFrameAndTheRemainderCarries) {
    UseKeysWithTokens();
    Make();
    Engine::Time::SetMaximumDeltaTime(1000);
    for (float dt : GetParam().frames) Frame(dt);
    int engage = 0;
    // The session token is in the list as well, so the engagement tokens are counted by name.
    for (const auto& t : Tokens()) engage += t == "engage";
    EXPECT_EQ(engage, GetParam().events);
    EXPECT_FLOAT_EQ(adjust->time, GetParam().remainder);
}

// With a 30-second interval, a single 65-second frame sends one event and leaves 35. A second such
// frame makes 35 + 65 = 100, sends one more and leaves 70, so a backlog is not sent all at once.
// Reaching exactly 30 (10 + 20) is enough to fire, and 12 + 12 + 12 = 36 leaves 6.
INSTANTIATE_TEST_SUITE_P(Cases, AdjustWrapperEngagement,
                         ::testing::Values(TickCase{"OneLongFrame", {65}, 1, 35}, TickCase{"TwoLongFrames", {65, 65}, 2, 70},
                                           TickCase{"JustBelow", {29.5f}, 0, 29.5f},
                                           TickCase{"ExactlyTheInterval", {10, 20}, 1, 0},
                                           TickCase{"ShortFramesAddUp", {12, 12, 12}, 1, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// One parameter given to a custom event, with the callback key and text it should turn into.
struct ParamCase {
    const char* name;
    Analytics::Param param;
    const char* key;    // nullptr: nothing added
    const char* value;
};

// GoogleTest finds these overloads by argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class AdjustWrapperParam : public AdjustWrapperTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(AdjustWrapperParam, EachParameterBecomesOneCallbackParameter) {
    // A locale with a decimal comma must not change the texts.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The text is copied because a later setlocale call may overwrite the buffer the pointer
    // refers to.
    std::string saved = old ? old : "C";
    ASSERT_TRUE(SetGermanLocale());
    char comma[16];
    // snprintf follows the process locale, so this records whether the comma was really in use
    // while the event was sent. Without that proof the test could pass under a locale that changes
    // nothing.
    std::snprintf(comma, sizeof comma, "%.1f", 0.5);
    Make();
    adjust->SendEvent(Analytics::Event("custom_event", {GetParam().param}));
    // The locale is restored before the checks, so a failed assertion that leaves the test early
    // cannot carry the German locale into later tests.
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");
    EXPECT_STREQ(comma, "0,5");  // the locale was in force
    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    const auto& params = records[0]["callback_params"];
    EXPECT_EQ(params["event_name"], "custom_event");
    if (!GetParam().key) {
        // The two entries are the event name and the device id, which are present without any
        // parameter.
        EXPECT_EQ(params.size(), 2u) << params.dump();
    } else {
        // Presence is asserted before the lookup, so a missing key ends the test with the whole
        // parameter set in the message.
        ASSERT_TRUE(params.contains(GetParam().key)) << params.dump();
        EXPECT_EQ(params[GetParam().key], GetParam().value);
    }
}

// Floating values are written with eighteen decimals, which makes the binary value visible: the
// double nearest to 0.1 ends in 006. Integers and strings pass as plain text. Typed parameters
// take their key from the type, while a custom parameter with a missing or empty name has no
// usable key and is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustWrapperParam,
    ::testing::Values(
        ParamCase{"FloatHalf", Analytics::Param("f", 0.5), "f", "0.500000000000000000"},
        ParamCase{"FloatTenth", Analytics::Param("f", 0.1), "f", "0.100000000000000006"},
        ParamCase{"FloatNegative", Analytics::Param("f", -2.25), "f", "-2.250000000000000000"},
        ParamCase{"Int", Analytics::Param("level_index", int64_t(-42)), "level_index", "-42"},
        ParamCase{"String", Analytics::Param("s", "text"), "s", "text"},
        ParamCase{"LevelName", Analytics::Param(Analytics::ParamType::LevelName, "Level01"), "level_name", "Level01"},
        ParamCase{"Index", Analytics::Param(Analytics::ParamType::Index, int64_t(7)), "index", "7"},
        ParamCase{"CustomWithoutName", Analytics::Param(Analytics::ParamType::Custom, int64_t(1)), nullptr, nullptr},
        ParamCase{"CustomEmptyName", Analytics::Param(std::string(), int64_t(1)), nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdjustWrapperTest, EventNamesByType) {
    Make();
    adjust->SendEvent(Analytics::Event(Analytics::EventType::AppOpen, {}));
    adjust->SendEvent(Analytics::Event(Analytics::EventType::LevelStart, {}));
    adjust->SendEvent(Analytics::Event(Analytics::EventType::LevelEnd, {}));
    adjust->SendEvent(Analytics::Event("pl_x", {}));
    adjust->SendEvent(Analytics::Event(Analytics::EventType::Custom, {}));  // no custom name
    // The value 9 has no name in the mapping. The event is still sent, with an empty name, just
    // like the custom event without one.
    adjust->SendEvent(Analytics::Event(static_cast<Analytics::EventType>(9), {}));
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"app_open", "level_start", "level_end", "pl_x", "", ""}));
}

TEST_F(AdjustWrapperTest, UserPropertiesAreOneGenericEventWithThePairsInOrder) {
    UseKeysWithTokens();
    Make();
    // The pairs are given as b before a, the reverse of alphabetical order, so that any sorting on
    // the way would show.
    adjust->SendUserProperty({{{"b", "2"}, {"a", "1"}}});
    auto records = Records();
    ASSERT_EQ(records.size(), 2u);  // session token, then the properties
    EXPECT_EQ(records[1]["event_token"], "generic");
    EXPECT_EQ(records[1]["callback_params"]["event_name"], "user_properties");
    // The order is read from the raw text, since the parsed object would return its keys sorted.
    const std::string text = Client().PendingRecords().back();
    EXPECT_LT(text.find("\"b\":\"2\""), text.find("\"a\":\"1\""));
}

TEST_F(AdjustWrapperTest, AttributionIsStoredAndItsTextFormLogged) {
    Make();
    Engine::AttributionData data;
    data.adid = "abc";
    data.network = "Organic";
    data.trackerToken = "tt";
    adjust->OnAttributionChanged(data);
    ASSERT_TRUE(adjust->Attribution());
    // The heading is compared letter for letter, including its unusual spelling. A cost amount
    // that was not set in the data prints as 0, while text fields left unset print as nothing
    // after the colon.
    const std::string expected =
        "[AttributeionInfo]\n\tAdId: abc\n\tNetwork: Organic\n\tAdGroup: \n\tCampaign: \n\tCreative: \n"
        "\tClickLabel: \n\tTrackerName: \n\tTrackerToken: tt\n\tCostType: \n\tCostAmount: 0\n\tCostCurrency: \n";
    EXPECT_EQ(adjust->Attribution()->ToString(), expected);
    EXPECT_TRUE(log->sink().Contains(expected));
    data.costAmount = 1.5;
    // A second call replaces the stored attribution, so the text now carries the new amount.
    adjust->OnAttributionChanged(data);
    EXPECT_NE(adjust->Attribution()->ToString().find("\tCostAmount: 1.5\n"), std::string::npos);
    // Absent values print nothing.
    Pelor::HyperCasual::AdjustWrapper::AttributionInfo empty;
    // The first 28 characters run through the heading, the AdId line and the tab of the next one.
    // A line break directly after the colon and space proves that an absent value leaves no
    // placeholder.
    EXPECT_EQ(empty.ToString().substr(0, 28), "[AttributeionInfo]\n\tAdId: \n\t");
}

// ---- key classes ----

TEST_F(ServicesApp, AdKeysFindTheDerivedClassAndItsSettingsAsset) {
    // The factory returns a pointer to the base type; the cast shows that the derived class was
    // found and created.
    auto keys = Pelor::AdKeys::Instantiate();
    ASSERT_TRUE(std::dynamic_pointer_cast<Pelor::AdKeysPrototype>(keys));
    const auto token = keys->AdjustAppToken();
    ASSERT_TRUE(token);
    EXPECT_TRUE(std::regex_match(*token, std::regex("[a-z0-9]{12}"))) << *token;
    // These ten keys are present but empty. An optional holding an empty string differs from an
    // absent one, and the comparison keeps the two apart.
    for (auto key : {keys->MaxSdkKey(), keys->MaxInterstitialAdUnitId(), keys->MaxRewardedAdUnitId(),
                     keys->MaxBannerAdUnitId(), keys->AdjustEngagementEventToken(), keys->AdjustGenericEventToken(),
                     keys->AdjustLevelEndEventToken(), keys->AdjustLevelLoopEventToken(),
                     keys->AdjustLevelStartEventToken(), keys->AdjustSessionStartEventToken()})
        EXPECT_EQ(key, std::optional<std::string>(""));
    EXPECT_TRUE(log->sink().Messages(Engine::LogLevel::Error).empty());
}

TEST_F(ServicesApp, AdKeysWithoutADerivedClassLogTheLineAndAnswerAbsent) {
    // The list of candidate types holds just the base class, so the search for a derived one must
    // fail. The caller still gets a usable object, whose keys answer absent, and not a null
    // pointer.
    auto keys = Pelor::AdKeys::InstantiateDerivative({&Engine::Reflection::TypeInfoOf<Pelor::AdKeys>()});
    ASSERT_TRUE(keys);
    EXPECT_FALSE(std::dynamic_pointer_cast<Pelor::AdKeysPrototype>(keys));
    EXPECT_FALSE(keys->AdjustAppToken());
    EXPECT_FALSE(keys->AdjustSessionStartEventToken());
    EXPECT_EQ(log->sink().Messages(Engine::LogLevel::Error), (std::vector<std::string>{"AdKeys の派生クラスが見当たりません。"}));
}

TEST_F(ServicesApp, AdKeysWithoutTheirAssetKeepDefaultsAndNameTheFile) {
    // The asset root is pointed at a directory without the settings asset. The derived class is
    // still found, so its keys hold the empty default instead of being absent.
    fs::create_directories(assets);
    Engine::Assets::SetRoot(assets.string());
    auto keys = Pelor::AdKeys::Instantiate();
    ASSERT_TRUE(std::dynamic_pointer_cast<Pelor::AdKeysPrototype>(keys));
    EXPECT_EQ(keys->AdjustAppToken(), std::optional<std::string>(""));
    auto errors = log->sink().Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Settings/AdKeysPrototype"), std::string::npos) << errors[0];
}

}  // namespace
