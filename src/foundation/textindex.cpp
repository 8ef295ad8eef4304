#include "foundation/textindex.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace {

// Where an empty text points, having no data of its own.
const char16_t emptyText[] = u"";

constexpr qsizetype headUnits = 12;

// The size of a large page, and the least table put on them.
constexpr std::size_t largePage = std::size_t(2) << 20;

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

void *TextIndex::allocateBytes(std::size_t bytes)
{
    if (bytes < largePage)
        return ::operator new(bytes);
    const std::size_t rounded = (bytes + largePage - 1) / largePage * largePage;
    void *p = std::aligned_alloc(largePage, rounded);
    if (!p)
        throw std::bad_alloc();
    // Only advice: without large pages the table works the same.
    ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

void TextIndex::freeBytes(void *p, std::size_t bytes) noexcept
{
    if (bytes < largePage)
        ::operator delete(p);
    else
        std::free(p);
}

TextIndex::Head TextIndex::headOf(QStringView text)
{
    // Unit i at bits 16 × (i % 4) of word i / 4: the units' own bytes on a
    // little-endian machine, copied a word at a time.
    static_assert(std::endian::native == std::endian::little);
    Head head;
    const qsizetype n = std::min(text.size(), headUnits);
    const char16_t *units = text.utf16();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4)
        std::memcpy(&head.units[i / 4], units + i, 8);
    for (; i < n; ++i)
        head.units[i / 4] |= quint64(units[i]) << (16 * (i % 4));
    return head;
}

namespace {

// The two halves of a full product folded into one: every bit of either
// factor reaches every bit of the result.
inline quint64 fold(quint64 a, quint64 b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return quint64(product) ^ quint64(product >> 64);
}

constexpr quint64 odd[] = {0xa0761d6478bd642full, 0xe7037ed1a0b428dbull, 0x8ebc6af09c88c6e3ull, 0x589965cc75374cc3ull};

// The process's seed, so that no fixed list of texts piles up in one part
// of every table. Read once; never changed after.
quint64 seed()
{
    static const quint64 value = quint64(QHashSeed::globalSeed()) ^ odd[3];
    return value;
}

} // namespace

// A few products per text, from the head already read and then the rest
// four units at a time: Qt's hash of a text without a seed, as a table of
// its own asks for, takes many more steps for all but the shortest texts.
TextIndex::Key TextIndex::keyOf(QStringView text)
{
    const Head head = headOf(text);
    quint64 h = fold(head.units[0] ^ odd[0], head.units[1] ^ seed());
    h = fold(h ^ head.units[2] ^ odd[1], quint64(text.size()) ^ odd[2]);
    const char16_t *rest = text.utf16() + headUnits;
    for (qsizetype left = text.size() - headUnits; left > 0; left -= 4, rest += 4) {
        quint64 chunk = 0;
        if (left >= 4) {
            std::memcpy(&chunk, rest, 8);
        } else {
            for (qsizetype i = 0; i < left; ++i)
                chunk |= quint64(rest[i]) << (16 * i);
        }
        h = fold(h ^ chunk ^ odd[0], odd[1]);
    }
    return Key{text, size_t(fold(h, odd[3])), head};
}

void TextIndex::prefetch(const Key &key) const
{
    const Slot *slot = m_slots.data() + (key.hash & m_mask);
    __builtin_prefetch(slot);
    // A slot may straddle two lines.
    __builtin_prefetch(reinterpret_cast<const char *>(slot) + sizeof(Slot) - 1);
}

// The slot that holds the text, or the free slot where it would go.
qsizetype TextIndex::probe(const Key &key) const
{
    const QStringView text = key.text;
    for (size_t at = key.hash & m_mask;; at = (at + 1) & m_mask) {
        const Slot &slot = m_slots[at];
        if (!slot.data)
            return qsizetype(at);
        if (slot.hash != key.hash || slot.size != text.size() || slot.head != key.head)
            continue;
        // Up to the head's length, the head is the whole text.
        if (text.size() <= headUnits || QStringView(slot.data, slot.size) == text)
            return qsizetype(at);
    }
}

qsizetype TextIndex::find(QStringView text) const
{
    if (m_count == 0)
        return -1;
    return m_slots[size_t(probe(keyOf(text)))].value;
}

qsizetype TextIndex::findOrInsert(QStringView text, qsizetype value)
{
    return findOrInsert(keyOf(text), value);
}

qsizetype TextIndex::findOrInsert(const Key &key, qsizetype value)
{
    // Free slots are never fewer than half: every probe ends.
    if (m_slots.empty() || size_t(m_count + 1) * 2 > m_slots.size())
        grow();
    return insertKey(key, value);
}

// Room for one more text must be there.
qsizetype TextIndex::insertKey(const Key &key, qsizetype value)
{
    Slot &slot = m_slots[size_t(probe(key))];
    if (slot.data)
        return slot.value;
    const QStringView text = key.text;
    slot = Slot{key.hash, text.isEmpty() ? emptyText : text.utf16(), key.head, qint32(text.size()), qint32(value)};
    ++m_count;
    return value;
}

void TextIndex::grow()
{
    auto old = std::move(m_slots);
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
