#include "foundation/textindex.h"

#include <QHashFunctions>

#include <algorithm>

namespace {

// Where an empty text points, having no data of its own.
const char16_t emptyText[] = u"";

} // namespace

void TextIndex::reset(qsizetype expected)
{
    size_t size = 16;
    while (size < size_t(std::max<qsizetype>(expected, 0)) * 2)
        size *= 2;
    m_slots.assign(size, Slot{});
    m_mask = size - 1;
    m_count = 0;
}

TextIndex::Head TextIndex::headOf(QStringView text)
{
    Head head;
    const qsizetype n = std::min<qsizetype>(text.size(), 8);
    for (qsizetype i = 0; i < n; ++i)
        head.units[i / 4] |= quint64(text.utf16()[i]) << (16 * (i % 4));
    return head;
}

// The slot that holds the text, or the free slot where it would go.
qsizetype TextIndex::probe(QStringView text, size_t hash, const Head &head) const
{
    for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
        const Slot &slot = m_slots[at];
        if (!slot.data)
            return qsizetype(at);
        if (slot.hash != hash || slot.size != text.size() || slot.head != head)
            continue;
        // Up to eight units, the head is the whole text.
        if (text.size() <= 8 || QStringView(slot.data, slot.size) == text)
            return qsizetype(at);
    }
}

qsizetype TextIndex::find(QStringView text) const
{
    if (m_count == 0)
        return -1;
    return m_slots[size_t(probe(text, qHash(text), headOf(text)))].value;
}

qsizetype TextIndex::findOrInsert(QStringView text, qsizetype value)
{
    // Free slots are never fewer than half: every probe ends.
    if (m_slots.empty() || size_t(m_count + 1) * 2 > m_slots.size())
        grow();
    const size_t hash = qHash(text);
    const Head head = headOf(text);
    Slot &slot = m_slots[size_t(probe(text, hash, head))];
    if (slot.data)
        return slot.value;
    slot = Slot{hash, text.isEmpty() ? emptyText : text.utf16(), head, qint32(text.size()), qint32(value)};
    ++m_count;
    return value;
}

void TextIndex::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(std::max<size_t>(16, old.size() * 2), Slot{});
    m_mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (!slot.data)
            continue;
        size_t at = slot.hash & m_mask;
        while (m_slots[at].data)
            at = (at + 1) & m_mask;
        m_slots[at] = slot;
    }
}
