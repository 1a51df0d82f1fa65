/*
 * Reads and writes a QLineEdit's text as UTF-8 bytes, and turns it into a number through one
 * strict parser that accepts the whole text or nothing.
 */
#include "controls/edit.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <charconv>

#include "controls/item_bytes.h"

namespace sondrel {

std::optional<std::int32_t> ParseWholeSignedDecimal(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // from_chars takes no "+", which a typed number may carry.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    // A lone "+" and "+-5" still have their plus sign here, so from_chars rejects them; dropping
    // it from "+-5" would have let -5 through.
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "12s" gives 12 without an error but stops at the s, while 2147483648
    // is reported as out of range.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void Edit::SetReadOnly(bool readOnly) {
    widget_->setReadOnly(readOnly);
}

bool Edit::IsReadOnly() const {
    return widget_->isReadOnly();
}

std::string Edit::GetText() const {
    const QByteArray utf8 = widget_->text().toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void Edit::SetText(const std::string& text) {
    const QSignalBlocker quiet(widget_);
    widget_->setText(controls::DisplayText(text));
}

// A typed 0 and unreadable text give the same result here; only ParseWholeSignedDecimal tells them
// apart.
int Edit::GetInt() const {
    return ParseWholeSignedDecimal(GetText()).value_or(0);
}

void Edit::SetUnsigned(std::uint32_t value) {
    SetText(std::to_string(value));
}

}  // namespace sondrel
