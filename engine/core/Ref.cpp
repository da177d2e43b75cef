/*
 * Hands out and reclaims the numbered slots that weak handles point at. Acquire reuses the most
 * recently freed index or grows the table; Release clears the pointer, advances the generation and
 * queues the index for reuse, so handles taken earlier stop resolving.
 */
#include "engine/core/Ref.h"

namespace Engine {

std::vector<ObjectSlots::Slot>& ObjectSlots::Table() {
    static std::vector<Slot> table(1);  // slot 0 stays unused
    return table;
}

std::vector<uint32_t>& ObjectSlots::FreeList() {
    static std::vector<uint32_t> free;
    return free;
}

ObjectHandle ObjectSlots::Acquire(Object* object) {
    auto& table = Table();
    auto& free = FreeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(table.size());
        table.push_back({});
    }
    table[index].object = object;
    return {index, table[index].generation};
}

void ObjectSlots::Release(ObjectHandle handle) {
    auto& table = Table();
    if (handle.index == 0 || handle.index >= table.size()) return;
    Slot& slot = table[handle.index];
    // A second Release with the same handle stops here, so the index is not queued twice.
    if (slot.generation != handle.generation) return;
    slot.object = nullptr;
    // Generation 0 is skipped so a zeroed handle never matches a live slot.
    if (++slot.generation == 0) slot.generation = 1;
    FreeList().push_back(handle.index);
}

size_t ObjectSlots::LiveCount() {
    size_t n = 0;
    for (auto& s : Table())
        if (s.object) ++n;
    return n;
}

}  // namespace Engine
