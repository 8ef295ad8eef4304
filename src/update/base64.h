#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace Base64 {

// Standard base64 (RFC 4648 alphabet with "=" padding) and nothing else: no
// white space, no URL-safe letters, no missing or misplaced padding. Empty
// text decodes to no bytes.
std::optional<QByteArray> decodeStrict(QByteArrayView text);

} // namespace Base64
