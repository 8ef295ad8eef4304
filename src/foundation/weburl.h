#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// A web address that keeps the text it was made from: stored files write it
// back unchanged and two addresses compare by that text.
struct WebURL
{
    QString text;

    // Nothing for an empty text or one that is not a well-formed address.
    static std::optional<WebURL> from(const QString &text)
    {
        if (text.isEmpty())
            return std::nullopt;
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid())
            return std::nullopt;
        return WebURL{text};
    }

    QUrl toUrl() const
    {
        return QUrl(text, QUrl::StrictMode);
    }

    friend bool operator==(const WebURL &, const WebURL &) = default;
};
