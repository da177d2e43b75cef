#pragma once
// Multicast callback lists. Handlers run in subscription order; raising an empty
// list does nothing. Changes made while the list is being raised take effect from
// the next raise: a handler added during a raise is not called by it, a handler
// removed during a raise is still called by it.
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace Engine {

using EventToken = uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Adds a handler; the token removes exactly this subscription.
    EventToken Subscribe(Handler handler) { return Add(std::move(handler), nullptr, nullptr); }

    // Adds a handler identified by (owner, key) — typically an object and one of its
    // member functions — so that Unsubscribe(owner, key) can find it again.
    EventToken Subscribe(const void* owner, const void* key, Handler handler) {
        return Add(std::move(handler), owner, key);
    }
    template <class C>
    EventToken Subscribe(C* owner, void (C::*method)(Args...)) {
        return Add([owner, method](Args... a) { (owner->*method)(std::forward<Args>(a)...); }, owner,
                   MethodKey(method));
    }

    void Unsubscribe(EventToken token) {
        for (auto& e : entries_)
            if (e.token == token && e.removed == kAlive) {
                Remove(e);
                return;
            }
    }
    // Removes the LAST subscription made with this (owner, key).
    void Unsubscribe(const void* owner, const void* key) {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (it->owner == owner && it->key == key && it->removed == kAlive && owner) {
                Remove(*it);
                return;
            }
    }
    template <class C>
    void Unsubscribe(C* owner, void (C::*method)(Args...)) {
        Unsubscribe(owner, MethodKey(method));
    }
    // Removes every subscription of an owner.
    void UnsubscribeAll(const void* owner) {
        for (auto& e : entries_)
            if (e.owner == owner && e.removed == kAlive) Remove(e);
    }
    void Clear() {
        for (auto& e : entries_)
            if (e.removed == kAlive) Remove(e);
    }

    void Invoke(Args... args) {
        if (entries_.empty()) return;
        const uint64_t raise = ++serial_;
        ++depth_;
        // Entries added during this raise are appended past `count` and skipped.
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            if (entries_[i].added >= raise || entries_[i].removed < raise) continue;
            // A deque keeps the running handler in place when a handler subscribes.
            entries_[i].handler(args...);
        }
        if (--depth_ == 0) Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

    size_t Count() const {
        size_t n = 0;
        for (auto& e : entries_)
            if (e.removed == kAlive) ++n;
        return n;
    }
    bool Empty() const { return Count() == 0; }

private:
    static constexpr uint64_t kAlive = std::numeric_limits<uint64_t>::max();
    struct Entry {
        EventToken token;
        Handler handler;
        const void* owner;
        const void* key;
        uint64_t added;
        uint64_t removed;
    };

    template <class M>
    static const void* MethodKey(M method) {
        // A stable address per distinct member function pointer value.
        static std::deque<M> keys;  // deque: addresses stay put as it grows
        for (auto& k : keys)
            if (k == method) return &k;
        keys.push_back(method);
        return &keys.back();
    }

    EventToken Add(Handler handler, const void* owner, const void* key) {
        EventToken token = ++nextToken_;
        entries_.push_back({token, std::move(handler), owner, key, ++serial_, kAlive});
        return token;
    }
    void Remove(Entry& e) {
        e.removed = ++serial_;
        if (depth_ == 0) Compact();
    }
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return e.removed != kAlive; });
    }

    std::deque<Entry> entries_;
    uint64_t serial_ = 0;
    EventToken nextToken_ = 0;
    int depth_ = 0;
};

}  // namespace Engine
