// How the control wrappers keep an item's exact bytes.
//
// Text in Sondrel is single-byte and compared byte for byte, but a widget holds Unicode. Each item
// added through a wrapper keeps its bytes in kItemBytesRole and shows QString::fromUtf8 of them,
// so what goes in comes back out unchanged even when the bytes are not valid UTF-8.
#pragma once

#include <QString>
#include <QVariant>
#include <Qt>
#include <string>
#include <string_view>

namespace sondrel::controls {

constexpr int kItemBytesRole = Qt::UserRole + 0x5344;  // "SD"

QString DisplayText(std::string_view bytes);
QVariant BytesValue(std::string_view bytes);
// The bytes kept in `value`, or the UTF-8 of `fallbackText` for an item added by other means.
std::string ItemBytes(const QVariant& value, const QString& fallbackText);

}  // namespace sondrel::controls
