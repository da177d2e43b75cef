#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"

using namespace Engine;

namespace {
struct Listener {
    std::vector<std::string>* out;
    std::string name;
    void OnValue(int v) { out->push_back(name + std::to_string(v)); }
};
}  // namespace

TEST(Event, OrderRemovalOfLastSubscriptionAndChangesDuringARaise) {
    std::vector<std::string> out;
    Event<int> e;
    e.Invoke(1);  // empty: nothing
    Listener a{&out, "a"}, b{&out, "b"};
    e.Subscribe(&a, &Listener::OnValue);
    e.Subscribe(&b, &Listener::OnValue);
    e.Subscribe(&a, &Listener::OnValue);
    e.Invoke(1);
    EXPECT_EQ(out, (std::vector<std::string>{"a1", "b1", "a1"}));
    out.clear();
    e.Unsubscribe(&a, &Listener::OnValue);  // removes the last of a's two
    e.Invoke(2);
    EXPECT_EQ(out, (std::vector<std::string>{"a2", "b2"}));
    out.clear();

    // A handler that removes b and adds c during the raise: b still runs this time,
    // c only from the next raise.
    Listener c{&out, "c"};
    EventToken t = e.Subscribe([&](int v) {
        e.Unsubscribe(&b, &Listener::OnValue);
        e.Subscribe(&c, &Listener::OnValue);
    });
    e.Invoke(3);
    EXPECT_EQ(out, (std::vector<std::string>{"a3", "b3"}));
    out.clear();
    e.Unsubscribe(t);
    e.Invoke(4);
    EXPECT_EQ(out, (std::vector<std::string>{"a4", "c4"}));
}
