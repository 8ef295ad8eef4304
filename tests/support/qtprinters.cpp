/*
 * Prints a string in double quotes and a list as such strings in braces: {"a", "b"}.
 */
#include "support/qtprinters.h"

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i)
            *out << ", ";
        PrintTo(texts[i], out);
    }
    *out << '}';
}
