#pragma once

#include <QStringView>

#include <vector>

// Texts to numbers, for finding many texts among many: an open table that
// keeps each text's full hash, length and first eight units beside it, so a
// text is read again only to confirm a likely match (Qt's hash tables
// compare the whole text with every key along the probe, each one a trip to
// memory). Numbers are 0 or more and below 2^31.
//
// The table holds views: every text put in must outlive its entry, and be
// left unchanged, until the next reset().
class TextIndex
{
public:
    // Empties the table, with room for `expected` texts before it grows.
    void reset(qsizetype expected);

    qsizetype size() const { return m_count; }

    // The number stored with the text, or -1.
    qsizetype find(QStringView text) const;
    // The number stored with the text; when there is none, stores `value`
    // and returns it.
    qsizetype findOrInsert(QStringView text, qsizetype value);

private:
    struct Head
    {
        quint64 units[2] = {0, 0};
        friend bool operator==(const Head &, const Head &) = default;
    };
    // 40 bytes, so that a probe mostly reads one line.
    struct Slot
    {
        size_t hash = 0;
        const char16_t *data = nullptr; // null: the slot is free
        Head head;
        qint32 size = 0;
        qint32 value = -1;
    };

    static Head headOf(QStringView text);
    qsizetype probe(QStringView text, size_t hash, const Head &head) const;
    void grow();

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    qsizetype m_count = 0;
};
