// A single-line edit box over a QLineEdit.
//
// GetInt reads the text as a whole signed decimal integer after trimming blanks (spaces and
// tabs): an optional sign and digits only, within the signed 32-bit range; anything else (empty
// text, "12s", letters, out of range) reads as 0. SetUnsigned writes a number as decimal text.
// SetText emits no signal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QLineEdit;

namespace sondrel {

// The whole signed decimal number in `text` after trimming blanks, or nothing.
std::optional<std::int32_t> ParseWholeSignedDecimal(std::string_view text);

class Edit {
  public:
    void Attach(QLineEdit* widget) { widget_ = widget; }
    QLineEdit* Widget() const { return widget_; }

    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    std::string GetText() const;
    void SetText(const std::string& text);
    int GetInt() const;
    void SetUnsigned(std::uint32_t value);

  private:
    QLineEdit* widget_ = nullptr;
};

}  // namespace sondrel
