/*
 * Turns the text at the start of a log line into a time, and tells from sample lines which form a
 * log has. Small parsers share a cursor, `at`, that moves past what they read; the ISO, Unix, zone
 * and sentence readers are built from them and give nullopt when the text does not fit. LineForm
 * tries the line readers one after another, and DetectLogForm counts its answers. Nothing is kept
 * between calls, and the views cut from a line point into the caller's text, which has to outlive
 * them.
 */
#include "engine/log_form.h"

#include <array>
#include <chrono>

#include "engine/nmea/sentence.h"

namespace sondrel {
namespace {

constexpr std::int64_t kSecondUs = 1000000;
// 86,400,000,000 does not fit 32 bits, so the product has to stay 64-bit.
constexpr std::int64_t kDayUs = 86400 * kSecondUs;
// A "c:" value of this many digits or more counts milliseconds: as seconds it would lie past
// the year 5000, as milliseconds it is any time after 1973.
constexpr std::size_t kMillisecondDigits = 12;
// The longest "c:" value in milliseconds: fourteen digits reach the year 5138, as eleven
// digits of seconds do.
constexpr std::size_t kLongestMilliseconds = 14;
// The longest whole-seconds part a Unix stamp may have (year 5138 and beyond are no stamps).
constexpr std::size_t kLongestUnixSeconds = 11;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads exactly `count` digits at `at`; moves `at` past them.
std::optional<std::int64_t> Digits(std::string_view text, std::size_t& at, std::size_t count) {
    // The length is checked before the first character is read. On failure, here or at a
    // non-digit, `at` stays where it was.
    if (at + count > text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsDigit(text[at + i])) return std::nullopt;
        value = value * 10 + (text[at + i] - '0');
    }
    at += count;
    return value;
}

// A run of one or more digits at `at` (at most `longest`), the count read in `count`.
std::optional<std::int64_t> DigitRun(std::string_view text, std::size_t& at, std::size_t longest,
                                     std::size_t& count) {
    count = 0;
    std::int64_t value = 0;
    while (at + count < text.size() && IsDigit(text[at + count])) {
        // A run that is too long fails as a whole instead of being cut. The limit also keeps
        // `value` far below the 64-bit maximum, since the callers ask for 14 digits at most.
        if (++count > longest) return std::nullopt;
        value = value * 10 + (text[at + count - 1] - '0');
    }
    if (count == 0) return std::nullopt;
    at += count;
    return value;
}

// A fraction's digits after the point, as microseconds (digits past the sixth are read and
// left out; at most nine).
std::optional<std::int64_t> FractionUs(std::string_view text, std::size_t& at) {
    std::size_t count = 0;
    const auto value = DigitRun(text, at, 9, count);
    if (!value) return std::nullopt;
    std::int64_t us = *value;
    // Scales to six digits: "5" is read as 5 and multiplied five times to 500000, while
    // "123456789" is divided three times to 123456. One of the two loops at most does anything.
    for (std::size_t i = count; i < 6; ++i) us *= 10;
    for (std::size_t i = 6; i < count; ++i) us /= 10;
    return us;
}

// Days since 1970-01-01, negative before it: 2026-01-15 gives 20468. None for a date the calendar
// does not have.
std::optional<std::int64_t> DayNumber(std::int64_t year, std::int64_t month, std::int64_t day) {
    using namespace std::chrono;
    // Checked before the casts below, because the chrono types store narrower numbers and an
    // out-of-range value might not survive the conversion.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    const year_month_day date{std::chrono::year(static_cast<int>(year)),
                              std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // The range check above lets 31 April and 29 February of a common year through; ok() refuses
    // them.
    if (!date.ok()) return std::nullopt;
    return sys_days(date).time_since_epoch().count();
}

// Second 60 is let through for leap seconds and simply counts on: 23:59:60 gives 86400 seconds,
// the first moment of the next day. There is no check for negative values, since the callers pass
// what Digits read.
std::optional<std::int64_t> ClockUs(std::int64_t hour, std::int64_t minute, std::int64_t second) {
    if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
    return ((hour * 60 + minute) * 60 + second) * kSecondUs;
}

// A zone designator at `at` ("Z", "+hh", "+hhmm", "+hh:mm", or with "-"): its offset east of
// UTC; `at` ends past it.
std::optional<std::int64_t> ZoneAt(std::string_view text, std::size_t& at) {
    if (at < text.size() && text[at] == 'Z') {
        ++at;
        return 0;
    }
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return std::nullopt;
    // The sign is kept before the digits are read, and applied at the end: "-0530" gives 5 * 60 +
    // 30 = 330 minutes, so -19,800,000,000 us.
    const bool east = text[at++] == '+';
    const auto hours = Digits(text, at, 2);
    if (!hours || *hours > 23) return std::nullopt;
    std::int64_t minutes = 0;
    const bool colon = at < text.size() && text[at] == ':';
    if (colon) ++at;
    // After a colon two minute digits are required, so "+02:" fails. Without one they are read if
    // a digit follows, so "+02" before a blank ends there with 0 minutes.
    if (colon || (at < text.size() && IsDigit(text[at]))) {
        const auto given = Digits(text, at, 2);
        if (!given || *given > 59) return std::nullopt;
        minutes = *given;
    }
    const std::int64_t offsetUs = (*hours * 60 + minutes) * 60 * kSecondUs;
    return east ? offsetUs : -offsetUs;
}

// "YYYY-MM-DD[T ]hh:mm:ss[.f][Z|+hh[:mm]|+hhmm]" at the start of `text`; `at` ends past it. A
// stamp without a zone is `unzonedOffsetUs` east of UTC.
std::optional<std::int64_t> IsoStamp(std::string_view text, std::size_t& at,
                                     std::int64_t unzonedOffsetUs) {
    at = 0;
    const auto year = Digits(text, at, 4);
    // The size test has to come before `text[at++]`, which moves `at` even when the character is
    // wrong. After a failure `at` may therefore stand anywhere, and a caller that tries another
    // parser must start again from 0.
    if (!year || at >= text.size() || text[at++] != '-') return std::nullopt;
    const auto month = Digits(text, at, 2);
    if (!month || at >= text.size() || text[at++] != '-') return std::nullopt;
    const auto day = Digits(text, at, 2);
    if (!day || at >= text.size() || (text[at] != 'T' && text[at] != ' ')) return std::nullopt;
    ++at;
    const auto hour = Digits(text, at, 2);
    if (!hour || at >= text.size() || text[at++] != ':') return std::nullopt;
    const auto minute = Digits(text, at, 2);
    if (!minute || at >= text.size() || text[at++] != ':') return std::nullopt;
    const auto second = Digits(text, at, 2);
    if (!second) return std::nullopt;
    const auto days = DayNumber(*year, *month, *day);
    const auto clock = ClockUs(*hour, *minute, *second);
    if (!days || !clock) return std::nullopt;
    std::int64_t us = *days * kDayUs + *clock;
    // A comma is taken as the decimal sign as well as a point. Either one must be followed by a
    // digit, or the whole stamp fails.
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        ++at;
        const auto fraction = FractionUs(text, at);
        if (!fraction) return std::nullopt;
        us += *fraction;
    }
    std::int64_t offsetUs = unzonedOffsetUs;
    // A zone in the text replaces `unzonedOffsetUs` altogether. With "2026-01-15T10:00:00+02:00"
    // the offset is 7200 s and the result is 08:00 UTC, whatever the caller passed.
    if (at < text.size() && (text[at] == 'Z' || text[at] == '+' || text[at] == '-')) {
        const auto zone = ZoneAt(text, at);
        if (!zone) return std::nullopt;
        offsetUs = *zone;
    }
    // The local time less its offset east of Greenwich is UTC.
    return us - offsetUs;
}

// "seconds[.fraction]" at the start of `text`; `at` ends past it.
std::optional<std::int64_t> UnixStamp(std::string_view text, std::size_t& at) {
    // Starts over from the beginning, since ReadStampedLine calls this with the `at` a failed
    // IsoStamp left behind.
    at = 0;
    std::size_t count = 0;
    // Eleven digits times 1,000,000 stay below 10^17 and so fit 64 bits. A twelfth digit makes the
    // stamp fail; unlike "c:" values, stamps are not read as milliseconds.
    const auto seconds = DigitRun(text, at, kLongestUnixSeconds, count);
    if (!seconds) return std::nullopt;
    std::int64_t us = *seconds * kSecondUs;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const auto fraction = FractionUs(text, at);
        if (!fraction) return std::nullopt;
        us += *fraction;
    }
    return us;
}

// The tag block a line begins with ("\...\"), without its backslashes.
std::optional<std::string_view> TagBlock(std::string_view line) {
    if (line.size() < 2 || line.front() != '\\') return std::nullopt;
    // The search starts at 1 to pass over the opening backslash. Two backslashes in a row give an
    // empty block, which is not the same as none.
    const std::size_t end = line.find('\\', 1);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view block = line.substr(1, end - 1);
    for (const char c : block) {
        // Bytes above 0x7f are refused whether `char` is signed or not: signed they are negative
        // and fall below 0x20, unsigned they lie above 0x7e.
        if (c < 0x20 || c > 0x7e) return std::nullopt;
    }
    return block;
}

// "hhmmss[.sss]" of a sentence's time field.
std::optional<std::int64_t> SentenceTimeOfDay(std::string_view field) {
    std::size_t at = 0;
    const auto hour = Digits(field, at, 2);
    // Each part is read if the one before it was, so testing `second` below answers for all three.
    const auto minute = hour ? Digits(field, at, 2) : std::nullopt;
    const auto second = minute ? Digits(field, at, 2) : std::nullopt;
    if (!second) return std::nullopt;
    auto us = ClockUs(*hour, *minute, *second);
    if (!us) return std::nullopt;
    if (at < field.size() && field[at] == '.') {
        ++at;
        if (at == field.size()) return us;  // "123519." has an empty fraction
        const auto fraction = FractionUs(field, at);
        if (!fraction) return std::nullopt;
        *us += *fraction;
    }
    // Anything left over after the time makes the field invalid, rather than being ignored.
    return at == field.size() ? us : std::nullopt;
}

// The comma-separated fields after the address (index 1 is the first).
std::vector<std::string_view> SplitFields(std::string_view fields) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = fields.find(',', start);
        parts.push_back(
            fields.substr(start, comma == std::string_view::npos ? fields.npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

// A sentence that ends early reads as if the missing fields were empty, and the number readers
// then refuse them.
std::string_view Field(const std::vector<std::string_view>& fields, std::size_t index) {
    return index < fields.size() ? fields[index] : std::string_view();
}

// RMC's "ddmmyy": years 80-99 are 1980-1999, 00-79 are 2000-2079.
std::optional<std::int64_t> ShortDate(std::string_view field) {
    std::size_t at = 0;
    const auto day = Digits(field, at, 2);
    const auto month = day ? Digits(field, at, 2) : std::nullopt;
    const auto year = month ? Digits(field, at, 2) : std::nullopt;
    if (!year || at != field.size()) return std::nullopt;
    // "230394" becomes 23, 3 and 94, so 1994-03-23. DayNumber still refuses days the month lacks.
    return DayNumber(*year < 80 ? 2000 + *year : 1900 + *year, *month, *day);
}

// A field of exactly `digits` digits and nothing else: with 4, "2026" is read and "26" or "2026 "
// is not.
std::optional<std::int64_t> WholeNumber(std::string_view field, std::size_t digits) {
    std::size_t at = 0;
    const auto value = Digits(field, at, digits);
    return value && at == field.size() ? value : std::nullopt;
}

// The field that holds the time of day, by formatter; 0 for none.
std::size_t TimeField(std::string_view formatter) {
    if (formatter == "GLL") return 5;
    constexpr std::array<std::string_view, 6> kFirst = {"RMC", "GGA", "GNS", "ZDA", "GBS", "GST"};
    for (const std::string_view name : kFirst) {
        if (formatter == name) return 1;
    }
    return 0;
}

}  // namespace

std::string_view LogFormName(LogForm form) {
    switch (form) {
        case LogForm::kRaw:
            return "raw";
        case LogForm::kStamped:
            return "stamped";
        case LogForm::kTagged:
            return "tagged";
        case LogForm::kNmea:
            return "nmea";
    }
    // Reached if `form` holds a value outside the enumerators.
    return "raw";
}

// Goes through LogFormName, so the two directions cannot disagree. The match is exact, case
// included: "RAW" gives none. A new form has to be added to this list too.
std::optional<LogForm> LogFormNamed(std::string_view name) {
    for (const LogForm form :
         {LogForm::kRaw, LogForm::kStamped, LogForm::kTagged, LogForm::kNmea}) {
        if (LogFormName(form) == name) return form;
    }
    return std::nullopt;
}

// The RAW test comes first and looks at the shape alone, so "99/99/9999 99:99:99.999 " passes. A
// tag block starts with a backslash and a stamp with a digit, so those two cannot claim the same
// line.
std::optional<LogForm> LineForm(std::string_view line) {
    // "MM/DD/YYYY HH:MM:SS.mmm " as the recorder writes it.
    constexpr std::string_view kRawShape = "dd/dd/dddd dd:dd:dd.ddd ";
    if (line.size() >= kRawShape.size()) {
        bool raw = true;
        for (std::size_t i = 0; i < kRawShape.size() && raw; ++i) {
            raw = kRawShape[i] == 'd' ? IsDigit(line[i]) : line[i] == kRawShape[i];
        }
        if (raw) return LogForm::kRaw;
    }
    if (TagBlockTimeUs(line)) return LogForm::kTagged;
    // The zone is left at its default, as all that counts here is whether a stamp can be read.
    if (ReadStampedLine(line)) return LogForm::kStamped;
    if (nmea::ReadSentence(line)) return LogForm::kNmea;
    return std::nullopt;
}

// A vote is counted at the enumerator's own value, so the array needs as many entries as LogForm
// has, with kRaw at 0.
LogForm DetectLogForm(const std::vector<std::string>& firstLines) {
    std::array<std::size_t, 4> votes{};
    std::size_t looked = 0;
    for (const std::string& line : firstLines) {
        if (looked == kFormSampleLines) break;
        if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        ++looked;
        if (const auto form = LineForm(line)) ++votes[static_cast<std::size_t>(*form)];
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < votes.size(); ++i) {
        // The strict comparison leaves a tie with the earlier form: 3 stamped and 3 plain NMEA
        // lines give stamped. With no votes at all `best` stays 0, which is RAW.
        if (votes[i] > votes[best]) best = i;
    }
    return static_cast<LogForm>(best);
}

std::optional<std::int64_t> ZoneOffsetUs(std::string_view text) {
    std::size_t at = 0;
    const auto offset = ZoneAt(text, at);
    return offset && at == text.size() ? offset : std::nullopt;
}

std::optional<StampedLine> ReadStampedLine(std::string_view line, std::int64_t unzonedOffsetUs) {
    std::size_t at = 0;
    auto us = IsoStamp(line, at, unzonedOffsetUs);
    // ISO has to be tried first. UnixStamp would read the "2026" of "2026-01-15 08:00:00" as
    // seconds and succeed, and the line would then fail at the "-" below.
    if (!us) us = UnixStamp(line, at);
    if (!us || at + 1 >= line.size() || line[at] != ' ') return std::nullopt;
    const std::string_view payload = line.substr(at + 1);
    // A stamp followed by a blank and just a line end has no payload. Only one blank is taken off,
    // so further blanks stay in the payload, and so does its line end.
    if (payload.front() == '\n' || payload.front() == '\r') return std::nullopt;
    return StampedLine{*us, payload};
}

std::optional<std::int64_t> TagBlockTimeUs(std::string_view line) {
    const auto block = TagBlock(line);
    if (!block) return std::nullopt;
    // Leaves out the "*" and the checksum after it. Without a "*", find gives npos and the whole
    // block is taken.
    const std::string_view fields = block->substr(0, block->find('*'));
    std::size_t start = 0;
    while (start <= fields.size()) {
        const std::size_t comma = fields.find(',', start);
        const std::string_view field =
            fields.substr(start, comma == std::string_view::npos ? fields.npos : comma - start);
        // The first "c:" field decides: if it cannot be read the answer is none, even when another
        // follows.
        if (field.starts_with("c:")) {
            const std::string_view value = field.substr(2);
            std::size_t at = 0;
            std::size_t count = 0;
            const auto whole = DigitRun(value, at, kLongestMilliseconds, count);
            if (!whole) return std::nullopt;
            // "1639526400" has ten digits and is multiplied by 1,000,000; "1639526400123" has
            // thirteen and is multiplied by 1000. Milliseconds must end the field, so a fraction
            // after them gives none.
            if (count >= kMillisecondDigits) {
                return at == value.size() ? std::optional(*whole * 1000) : std::nullopt;
            }
            std::int64_t us = *whole * kSecondUs;
            if (at < value.size() && value[at] == '.') {
                ++at;
                const auto fraction = FractionUs(value, at);
                if (!fraction) return std::nullopt;
                us += *fraction;
            }
            return at == value.size() ? std::optional(us) : std::nullopt;
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return std::nullopt;
}

std::string_view WithoutTagBlock(std::string_view line) {
    const auto block = TagBlock(line);
    // The 2 stands for the two backslashes TagBlock leaves out. The block goes whether or not it
    // has a "c:" field.
    return block ? line.substr(block->size() + 2) : line;
}

// None means there is no sentence; a clock with empty times means there is one that tells no time.
// The reader treats the two differently, so they must stay apart.
std::optional<SentenceClock> ReadSentenceClock(std::string_view line) {
    const auto sentence = nmea::ReadSentence(line);
    if (!sentence) return std::nullopt;
    SentenceClock clock;
    const std::string_view address = sentence->address;
    const auto formatter = nmea::Formatter(address);
    // All VDM and VDO sentences share the one talker "AIS", whatever the first letters of their
    // address are.
    if (formatter && (*formatter == "VDM" || *formatter == "VDO")) {
        clock.ais = true;
        clock.talker = "AIS";
        return clock;
    }
    if (formatter) {
        clock.talker = std::string(address.substr(0, 2));
    } else if (address.front() == 'P') {
        // For an address such as "PGRME" this keeps "PGRM"; a shorter one is kept whole.
        clock.talker = std::string(address.substr(0, std::min<std::size_t>(address.size(), 4)));
    } else {
        clock.talker = std::string(address);
    }
    if (!formatter) return clock;
    const std::size_t timeField = TimeField(*formatter);
    if (timeField == 0) return clock;
    const std::vector<std::string_view> fields = SplitFields(sentence->fields);
    clock.timeOfDayUs = SentenceTimeOfDay(Field(fields, timeField));
    // Returning here keeps a rule the record reader relies on: a clock with a day number also has
    // a time of day.
    if (!clock.timeOfDayUs) return clock;
    if (*formatter == "RMC") {
        // May stay empty, for instance when the field is blank; the time of day then stands
        // without a date.
        clock.dayNumber = ShortDate(Field(fields, 9));
    } else if (*formatter == "ZDA") {
        const auto day = WholeNumber(Field(fields, 2), 2);
        const auto month = WholeNumber(Field(fields, 3), 2);
        const auto year = WholeNumber(Field(fields, 4), 4);
        if (day && month && year) clock.dayNumber = DayNumber(*year, *month, *day);
    }
    return clock;
}

std::string CategoryOfTalkers(const std::vector<std::string>& talkers) {
    std::string category;
    std::vector<std::string_view> seen;
    for (const std::string& talker : talkers) {
        if (talker.empty()) continue;
        bool known = false;
        // A plain search through the talkers met so far, which keeps their order: "GP", "AIS",
        // "GP" gives "GP+AIS". The views point into `talkers`, which outlives them.
        for (const std::string_view other : seen) known = known || other == talker;
        if (known) continue;
        seen.push_back(talker);
        if (!category.empty()) category += '+';
        category += talker;
    }
    return category;
}

}  // namespace sondrel
