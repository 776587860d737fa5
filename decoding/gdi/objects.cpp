// SPDX-License-Identifier: MIT
#include "objects.h"

#include <algorithm>

namespace tessik::decoding::gdi {

// Keeps objects in numbered slots and reuses the lowest free number first. A vector holds the
// objects and a heap the free indices: add takes an index off the heap as it fills the slot, and
// remove puts it back as it empties the slot.
ObjectTable::ObjectTable(int initialSlots, int limit)
    : m_limit(limit)
{
    m_slots.resize(size_t(std::clamp(initialSlots, 16, 4096)));
    for (int i = 0; i < int(m_slots.size()); ++i)
        m_free.push(i);
}

int ObjectTable::add(Object object)
{
    if (m_free.empty()) {
        // The table doubles, up to the limit.
        const size_t size = m_slots.size();
        if (size >= size_t(m_limit))
            return -1;
        // With 16 slots and a limit of 20 this gives 20, not 32. Resizing may move the storage, so
        // a pointer from at() must not be kept across an add.
        m_slots.resize(std::min(size * 2, size_t(m_limit)));
        for (size_t i = size; i < m_slots.size(); ++i)
            m_free.push(int(i));
    }
    const int slot = m_free.top();
    m_free.pop();
    m_slots[size_t(slot)] = std::move(object);
    return slot;
}

const Object *ObjectTable::at(quint16 index) const
{
    return index < m_slots.size() && !std::holds_alternative<std::monostate>(m_slots[index]) ? &m_slots[index]
                                                                                             : nullptr;
}

Object *ObjectTable::at(quint16 index)
{
    return index < m_slots.size() && !std::holds_alternative<std::monostate>(m_slots[index]) ? &m_slots[index]
                                                                                             : nullptr;
}

bool ObjectTable::remove(quint16 index)
{
    // Pushing an empty slot's index again would let two later objects share that slot.
    if (!at(index))
        return false;
    m_slots[index] = std::monostate {};
    m_free.push(index);
    return true;
}

} // namespace tessik::decoding::gdi
