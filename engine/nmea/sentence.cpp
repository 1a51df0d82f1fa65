/*
 * Recognises a sentence in a record and splits it into views without copying the text, so a
 * Sentence must not outlive the record it was read from. ReadSentence narrows the text from
 * outside in: line end, start character, checksum, then address and fields. ChecksumOf serves both
 * this check and the writing of new sentences.
 */
#include "engine/nmea/sentence.h"

namespace sondrel::nmea {
namespace {

bool IsAddressCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsPrintable(char c) {
    return c >= 0x20 && c <= 0x7e;
}

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

}  // namespace

std::uint8_t ChecksumOf(std::string_view text) {
    std::uint8_t sum = 0;
    for (const char c : text) sum ^= static_cast<std::uint8_t>(c);
    return sum;
}

std::string ChecksumDigits(std::uint8_t checksum) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[checksum >> 4], kDigits[checksum & 0x0f]};
}

std::optional<Sentence> ReadSentence(std::string_view record) {
    // The line end goes first, as CR and LF would fail the printable test. An empty record, or one
    // of line ends alone, is no sentence.
    const std::size_t end = record.find_last_not_of("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view text = record.substr(0, end + 1);
    if (text.front() != '$' && text.front() != '!') return std::nullopt;
    for (const char c : text) {
        if (!IsPrintable(c)) return std::nullopt;
    }
    Sentence sentence;
    sentence.start = text.front();
    sentence.lineEnd = record.substr(end + 1);

    const std::size_t star = text.find('*');
    // In "$GPGGA,1*5B" the "*" is at 8, so the body is the 7 characters "GPGGA,1".
    const std::string_view body =
        text.substr(1, star == std::string_view::npos ? text.npos : star - 1);
    const std::size_t addressEnd = body.find(',');
    sentence.address = body.substr(0, addressEnd);
    if (sentence.address.empty()) return std::nullopt;
    for (const char c : sentence.address) {
        if (!IsAddressCharacter(c)) return std::nullopt;
    }
    if (addressEnd != std::string_view::npos) sentence.fields = body.substr(addressEnd);

    if (star == std::string_view::npos) return sentence;
    const std::string_view digits = text.substr(star + 1);
    const auto high = digits.size() == 2 ? HexDigit(digits[0]) : std::nullopt;
    const auto low = digits.size() == 2 ? HexDigit(digits[1]) : std::nullopt;
    // "5B" is 5 * 16 + 11 = 91. More or fewer than two characters leave both digits unset and so
    // count as bad.
    sentence.checksum = high && low && ChecksumOf(body) == ((*high << 4) | *low)
                            ? Checksum::kMatches
                            : Checksum::kBad;
    return sentence;
}

std::optional<std::string_view> Formatter(std::string_view address) {
    // The size is tested first, which keeps front() from being called on an empty address.
    if (address.size() != 5 || address.front() == 'P') return std::nullopt;
    return address.substr(2);
}

}  // namespace sondrel::nmea
