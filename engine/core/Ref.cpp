/*
 * Hands out and takes back the table slots that object handles point at. Freed slots form a linked
 * list through `nextFree` and are reused, last freed first, before the table grows.
 */
#include "engine/core/Ref.h"

#include <algorithm>

namespace Engine {

ObjectHandle ObjectSlots::Acquire(Object* object) {
    Table& table = table_;
    uint32_t index;
    if (table.freeHead != 0) {
        index = table.freeHead;
        table.freeHead = table.slots[index].nextFree;
    } else {
        // Also true for the still empty table (1 >= 0), so the first call allocates 1024 slots.
        // Growing moves the slots, so no Slot pointer or reference may be kept across an Acquire.
        if (table.size + 1 >= table.capacity) {
            const uint32_t capacity = std::max<uint32_t>(1024, table.capacity * 2);
            Slot* grown = new Slot[capacity];
            std::copy(table.slots, table.slots + table.size, grown);
            delete[] table.slots;
            table.slots = grown;
            table.capacity = capacity;
        }
        if (table.size == 0) table.size = 1;  // slot 0 is never handed out
        index = table.size++;
    }
    table.slots[index].object = object;
    return {index, table.slots[index].generation};
}

void ObjectSlots::Release(ObjectHandle handle) {
    Table& table = table_;
    if (handle.index == 0 || handle.index >= table.size) return;
    Slot& slot = table.slots[handle.index];
    // A second release of the same handle stops here, which keeps a slot from entering the free
    // list twice.
    if (slot.generation != handle.generation) return;
    slot.object = nullptr;
    // Generation 0 is skipped so a zeroed handle never matches a live slot.
    if (++slot.generation == 0) slot.generation = 1;
    slot.nextFree = table.freeHead;
    table.freeHead = handle.index;
}

size_t ObjectSlots::LiveCount() {
    size_t n = 0;
    for (uint32_t i = 0; i < table_.size; ++i)
        if (table_.slots[i].object) ++n;
    return n;
}

}  // namespace Engine
