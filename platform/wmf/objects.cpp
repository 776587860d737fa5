#include "objects.h"

#include <algorithm>

namespace tessik::platform::wmf {

ObjectTable::ObjectTable(int initialSlots, int limit)
    : m_limit(limit)
{
    m_slots.resize(size_t(std::clamp(initialSlots, 16, 4096)));
}

int ObjectTable::freeSlot()
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (std::holds_alternative<std::monostate>(m_slots[i]))
            return int(i);
    }
    if (m_slots.size() >= size_t(m_limit))
        return -1;
    m_slots.resize(std::min(m_slots.size() * 2, size_t(m_limit)));
    return freeSlot();
}

int ObjectTable::add(Object object)
{
    const int slot = freeSlot();
    if (slot >= 0)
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
    if (!at(index))
        return false;
    m_slots[index] = std::monostate {};
    return true;
}

} // namespace tessik::platform::wmf
