// The analytics queue: held back until a bridge has started, then every event
// reaches the attribution side in arrival order (and the bridge while Ready);
// string parameters cut at 99 UTF-16 units; user properties once per run;
// ad revenue reported at once.
#include "services/Analytics.h"

#include <gtest/gtest.h>

#include "ServicesTestApp.h"
#include "engine/app/Version.h"
#include "services/AdjustWrapper.h"

namespace {

using namespace ServicesTest;
using Pelor::HyperCasual::AdjustWrapper;
using Pelor::HyperCasual::Analytics;

// Feeds events, user properties and revenue into the analytics object and reads what came out on
// both sides, the attribution records and a recording bridge. SetUp starts the wrapper first and
// hands its pointer to the analytics object. The bridge is created but not attached, so events
// added at that point wait in the queue. A test attaches it with SetFirebase and calls
// ManualUpdate to let the queue drain.
struct AnalyticsTest : ServicesApp {
    AdjustWrapper* adjust = nullptr;
    std::unique_ptr<Analytics> analytics;
    std::shared_ptr<RecordingBridge> bridge = std::make_shared<RecordingBridge>();
    void SetUp() override {
        ServicesApp::SetUp();
        adjust = Engine::GameObject::Create("Kit")->AddComponent<AdjustWrapper>();
        adjust->ManualStart();
        analytics = std::make_unique<Analytics>(adjust);
    }
};

TEST_F(AnalyticsTest, WithoutABridgeTheStartOfRunEventsStayQueued) {
    // The argument marks a first run and puts pl_first_open ahead of pl_session_start; with false
    // the session event is queued alone.
    analytics->Initialize(true);
    for (int i = 0; i < 5; ++i) analytics->ManualUpdate();
    EXPECT_EQ(analytics->QueuedCount(), 2u);
    EXPECT_TRUE(Records().empty());
    // Sizes and names are asserted in order, so indexing the queue stays within its two entries.
    ASSERT_EQ(analytics->Queue()[0].CustomName(), "pl_first_open");
    ASSERT_EQ(analytics->Queue()[1].CustomName(), "pl_session_start");
    for (const auto& e : analytics->Queue()) {
        ASSERT_EQ(e.Parameters().size(), 1u);
        EXPECT_EQ(e.Parameters()[0].CustomName(), "version");
        EXPECT_EQ(e.Parameters()[0].StringValue(), Engine::ApplicationVersion());
    }
}

TEST_F(AnalyticsTest, ABridgeStillInitialisingHoldsTheQueueUntilItHasStarted) {
    bridge->initializing = true;
    analytics->SetFirebase(bridge);
    analytics->Initialize(false);
    // A bridge is attached, but its initializing flag is set, so the update sends nothing.
    // Clearing the flag is enough for the next update to drain the queue.
    analytics->ManualUpdate();
    EXPECT_EQ(analytics->QueuedCount(), 1u);
    bridge->initializing = false;
    analytics->ManualUpdate();
    EXPECT_EQ(analytics->QueuedCount(), 0u);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"pl_session_start"}));
}

// Ready or not, the attribution side gets every event in arrival order; the bridge only while Ready.
class AnalyticsBridgeReady : public AnalyticsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AnalyticsBridgeReady, EveryQueuedEventReachesAttributionInOrder) {
    bridge->ready = GetParam();
    analytics->Initialize(true);
    analytics->AddEvent(Analytics::EventType::LevelStart, {Analytics::Param("level_index", 0)});
    analytics->AddEvent(Analytics::EventType::AppOpen, {});
    // Four events are already waiting when the bridge arrives, two from Initialize and two added
    // here. A single update sends them all.
    analytics->SetFirebase(bridge);
    analytics->ManualUpdate();
    EXPECT_EQ(analytics->QueuedCount(), 0u);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"pl_first_open", "pl_session_start", "level_start", "app_open"}));
    // The recording bridge notes custom events by name and typed ones as a number sign with the
    // type's value, so level start reads #1 and app open #0.
    if (GetParam())
        EXPECT_EQ(bridge->events, (std::vector<std::string>{"pl_first_open", "pl_session_start", "#1", "#0"}));
    else
        EXPECT_TRUE(bridge->events.empty());
}

INSTANTIATE_TEST_SUITE_P(Bridge, AnalyticsBridgeReady, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ready" : "NotReady"; });

// An error text, possibly absent, and the argument that should go out for it.
struct CutCase {
    const char* name;
    std::optional<std::string> message;
    std::string sent;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class AnalyticsErrorArg : public AnalyticsTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(AnalyticsErrorArg, ErrorEventSendsTheMessageCutTo99Units) {
    analytics->SetFirebase(bridge);
    // No ManualUpdate follows: with a bridge attached that is not initialising, the event has gone
    // out by the time the call returns.
    analytics->AddErrorEvent(GetParam().message);
    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["callback_params"]["event_name"], "pl_error");
    EXPECT_EQ(records[0]["callback_params"]["arg"], GetParam().sent);
}

const std::string k150(150, 'x');
// 97 ASCII characters, then a character outside the basic plane (two UTF-16 units).
const std::string k97Emoji = std::string(97, 'a') + "\xF0\x9F\x98\x80" + "b";
// 98 letters plus two units for the emoji make 100, and a cut at 99 would fall between the two
// halves of the pair. The whole character is dropped and 98 letters remain.
const std::string k98Emoji = std::string(98, 'a') + "\xF0\x9F\x98\x80";

// The limit counts UTF-16 units, not bytes. In the 97-letter text the emoji fills units 98 and 99
// and is kept, although the UTF-8 text is then 101 bytes long, and the final b is cut. An accented
// letter takes two bytes but counts as one unit. An absent message is sent as an empty string.
INSTANTIATE_TEST_SUITE_P(Cases, AnalyticsErrorArg,
                         ::testing::Values(CutCase{"Chars150", k150, std::string(99, 'x')},
                                           CutCase{"Absent", std::nullopt, ""},
                                           CutCase{"Chars98Unchanged", std::string(98, 'y'), std::string(98, 'y')},
                                           CutCase{"Chars99", std::string(99, 'z'), std::string(99, 'z')},
                                           CutCase{"PairFitsAt98And99", k97Emoji, std::string(97, 'a') + "\xF0\x9F\x98\x80"},
                                           CutCase{"PairNotSplitAt99", k98Emoji, std::string(98, 'a')},
                                           CutCase{"TwoByteCharsCountOne", std::string("\xC3\xA9") + "x",
                                                   std::string("\xC3\xA9") + "x"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalyticsTest, UserPropertiesGoOutOncePerRun) {
    analytics->SetUserProperty({{"country", "DE"}});
    EXPECT_EQ(bridge->userProperties, 0);  // no bridge yet: kept
    bridge->ready = true;
    analytics->SetFirebase(bridge);
    analytics->ManualUpdate();
    // This call comes after the first set has gone out, so it must have no effect: one record
    // remains, with the first country.
    analytics->SetUserProperty({{"country", "FR"}, {"tier", "b"}});
    analytics->ManualUpdate();
    EXPECT_EQ(bridge->userProperties, 1);
    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["callback_params"]["event_name"], "user_properties");
    EXPECT_EQ(records[0]["callback_params"]["country"], "DE");
}

TEST_F(AnalyticsTest, RevenueIsReportedAtOnceWhileTheQueueIsHeldBack) {
    // The first argument becomes the placement of the queued pl_revenue event. The last one
    // becomes the placement in the ad revenue record, so the two outputs carry different
    // placements for the same sale.
    analytics->AddRevenueEvent("shop", 0.25, "net", "unit-1", "banner");
    EXPECT_EQ(analytics->QueuedCount(), 1u);
    EXPECT_EQ(analytics->Queue()[0].CustomName(), "pl_revenue");
    // This record has its own kind and is there before any bridge is attached, while the analytics
    // event is still waiting in the queue.
    auto revenue = Records("ad_revenue");
    ASSERT_EQ(revenue.size(), 1u);
    EXPECT_EQ(revenue[0]["source"], "applovin_max_sdk");
    EXPECT_EQ(revenue[0]["revenue"], 0.25);
    EXPECT_EQ(revenue[0]["currency"], "USD");
    EXPECT_EQ(revenue[0]["ad_network"], "net");
    EXPECT_EQ(revenue[0]["ad_unit"], "unit-1");
    EXPECT_EQ(revenue[0]["placement"], "banner");
    analytics->SetFirebase(bridge);
    analytics->ManualUpdate();
    auto events = Records();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["callback_params"]["placement"], "shop");
    // As a callback parameter the amount is text with eighteen decimals; in the revenue record
    // above it is a number.
    EXPECT_EQ(events[0]["callback_params"]["revenue"], "0.250000000000000000");
}

}  // namespace
