#pragma once

#include <QStringView>

#include <cstddef>
#include <vector>

// Texts to numbers, for finding many texts among many: an open table that
// keeps each text's full hash, length and first twelve units beside it, so a
// text is read again only to confirm a likely match (Qt's hash tables
// compare the whole text with every key along the probe, each one a trip to
// memory). Numbers are 0 or more and below 2^31.
//
// A table of many texts is bigger than the processor's nearer caches, and
// every look-up lands at a random place in it: findEach() and insertEach()
// take texts in batches, asking for the places of the next texts while one
// is compared, so that those trips to memory overlap instead of following
// one another.
//
// The table holds views: every text put in must outlive its entry, and be
// left unchanged, until the next reset().
class TextIndex
{
public:
    // Empties the table, with room for `expected` texts before it grows.
    void reset(qsizetype expected);

    qsizetype size() const
    {
        return m_count;
    }

    // The number stored with the text, or -1.
    qsizetype find(QStringView text) const;
    // The number stored with the text; when there is none, stores `value`
    // and returns it.
    qsizetype findOrInsert(QStringView text, qsizetype value);

    // A text with what the table compares first, made once. A caller that
    // knows its next texts makes their keys and asks for their places a few
    // texts ahead (prefetch), as the batch calls below do, and then looks
    // them up by key: the trips to memory overlap.
    struct Key;
    static Key keyOf(QStringView text);
    void prefetch(const Key &key) const;
    // findOrInsert() of the key's text.
    qsizetype findOrInsert(const Key &key, qsizetype value);

    // find() of textOf(0) … textOf(count - 1), handing each answer on in
    // that order: answer(i, number or -1).
    template <class TextOf, class Answer>
    void findEach(qsizetype count, TextOf textOf, Answer answer) const;
    // findOrInsert(textOf(i), valueOf(i)) for i from 0 to count - 1, in that
    // order.
    template <class TextOf, class ValueOf>
    void insertEach(qsizetype count, TextOf textOf, ValueOf valueOf);

    struct Head
    {
        quint64 units[3] = {0, 0, 0};
        friend bool operator==(const Head &, const Head &) = default;
    };
    struct Key
    {
        QStringView text;
        size_t hash = 0;
        Head head;
    };

private:
    // 48 bytes: a probe mostly reads one line.
    struct Slot
    {
        size_t hash = 0;
        const char16_t *data = nullptr; // null: the slot is free
        Head head;
        qint32 size = 0;
        qint32 value = -1;
    };
    // How many texts of a batch are looked for ahead of the one compared.
    static constexpr int ahead = 8;

    // The memory of the slots: a big table lies on large pages where the
    // system offers them, so that its random reads do not also miss the
    // processor's table of pages at every turn.
    template <class T>
    struct Room
    {
        using value_type = T;
        Room() = default;
        template <class U>
        Room(const Room<U> &) noexcept
        {
        }
        T *allocate(std::size_t n)
        {
            return static_cast<T *>(allocateBytes(n * sizeof(T)));
        }
        void deallocate(T *p, std::size_t n) noexcept
        {
            freeBytes(p, n * sizeof(T));
        }
        friend bool operator==(const Room &, const Room &) = default;
    };
    static void *allocateBytes(std::size_t bytes);
    static void freeBytes(void *p, std::size_t bytes) noexcept;

    static Head headOf(QStringView text);
    template <class TextOf, class Use>
    void eachKey(qsizetype count, TextOf textOf, Use use) const;
    qsizetype probe(const Key &key) const;
    qsizetype insertKey(const Key &key, qsizetype value);
    void grow();

    std::vector<Slot, Room<Slot>> m_slots;
    size_t m_mask = 0;
    qsizetype m_count = 0;
};

// Three steps apart, for each text: its data asked for, then its key made
// and its slot asked for, then its slot read.
template <class TextOf, class Use>
void TextIndex::eachKey(qsizetype count, TextOf textOf, Use use) const
{
    Key keys[ahead];
    for (qsizetype i = 0; i < count + 2 * ahead; ++i) {
        if (i < count)
            __builtin_prefetch(QStringView(textOf(i)).utf16());
        if (const qsizetype k = i - 2 * ahead; k >= 0)
            use(k, keys[k % ahead]);
        if (const qsizetype j = i - ahead; j >= 0 && j < count) {
            keys[j % ahead] = keyOf(textOf(j));
            prefetch(keys[j % ahead]);
        }
    }
}

template <class TextOf, class Answer>
void TextIndex::findEach(qsizetype count, TextOf textOf, Answer answer) const
{
    if (m_count == 0) {
        for (qsizetype i = 0; i < count; ++i)
            answer(i, qsizetype(-1));
        return;
    }
    eachKey(count, textOf,
            [&](qsizetype i, const Key &key) { answer(i, qsizetype(m_slots[size_t(probe(key))].value)); });
}

template <class TextOf, class ValueOf>
void TextIndex::insertEach(qsizetype count, TextOf textOf, ValueOf valueOf)
{
    // Grown first, to hold them all: a growth would move the slots asked for.
    while (size_t(m_count + count) * 2 > m_slots.size())
        grow();
    eachKey(count, textOf, [&](qsizetype i, const Key &key) { insertKey(key, valueOf(i)); });
}
