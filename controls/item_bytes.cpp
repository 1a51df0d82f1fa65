/*
 * Converts between the program's byte strings and the Qt values an item holds; decoding for
 * display can replace invalid UTF-8, so the bytes travel separately.
 */
#include "controls/item_bytes.h"

#include <QByteArray>

namespace sondrel::controls {

QString DisplayText(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QVariant BytesValue(std::string_view bytes) {
    return QVariant(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ItemBytes(const QVariant& value, const QString& fallbackText) {
    // An item added with empty text still holds a valid value, so the fallback is not used for it.
    if (value.isValid()) {
        const QByteArray bytes = value.toByteArray();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    const QByteArray utf8 = fallbackText.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace sondrel::controls
