/*
 * Rewrites the time and date fields of a sentence, calculating in whole microseconds since 1970. A
 * sentence is split into fields, its time and date are read along with the form they were written
 * in, moved by one shift, rounded to the recorded decimals and put back among the untouched
 * fields. The lag and the day lag are set once, by the first sentences that can supply them, and
 * hold for the life of the Retimer; the order in which sentences arrive therefore matters, and
 * separate recordings need separate objects.
 */
#include "engine/nmea/retimer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sondrel::nmea {
namespace {

using std::chrono::days;
using std::chrono::microseconds;

constexpr std::int64_t kDayUs = 86'400'000'000;
constexpr std::int64_t kHalfDayUs = kDayUs / 2;
// Moments beyond about 9,000 years from 1970 are refused, so no sum below can overflow.
constexpr std::int64_t kMomentLimitUs = 9'000LL * 366 * kDayUs;
constexpr int kMaxDecimals = 9;

enum class DateForm { kNone, kDayMonthYear2, kZda };

struct TimedKind {
    std::string_view formatter;
    int timeField;  // the first field after the address is 1
    DateForm date;
    int dateField;  // RMC's ddmmyy; ZDA's day (month and year follow)
};

// The formatter decides which fields are touched. GLL has its time in field 5 because latitude,
// longitude and their hemispheres come first.
constexpr std::array<TimedKind, 8> kTimedKinds{{
    {"RMC", 1, DateForm::kDayMonthYear2, 9},
    {"GGA", 1, DateForm::kNone, 0},
    {"GLL", 5, DateForm::kNone, 0},
    {"GNS", 1, DateForm::kNone, 0},
    {"ZDA", 1, DateForm::kZda, 2},
    {"GBS", 1, DateForm::kNone, 0},
    {"GST", 1, DateForm::kNone, 0},
    {"GRS", 1, DateForm::kNone, 0},
}};

// Rounds towards minus infinity, where plain division rounds towards zero: one microsecond before
// 1970 is day -1, not day 0. Moments before 1970 and negative shifts depend on this.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// For a positive `b` the result lies in 0 to b - 1 even when `a` is negative, so -1 modulo a day
// is the day's last microsecond.
std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
    return a - FloorDiv(a, b) * b;
}

bool AllDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Checks nothing itself: callers pass at most four characters that AllDigits has accepted, so it
// cannot overflow.
int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

// Pads but never cuts: 9 with width 1 gives "9", and 10 with width 1 still gives "10".
std::string Padded(std::int64_t value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

// A time field "hhmmss", "hhmmss." or "hhmmss.d...".
struct TimeField {
    std::int64_t ofDayUs = 0;
    int decimals = 0;
    bool point = false;
};

std::optional<TimeField> ReadTime(std::string_view text) {
    if (text.size() < 6 || !AllDigits(text.substr(0, 6))) return std::nullopt;
    const int hours = Number(text.substr(0, 2));
    const int minutes = Number(text.substr(2, 2));
    const int seconds = Number(text.substr(4, 2));
    // Second 60 is let through for leap seconds. 23:59:60 then equals a full day, which the later
    // arithmetic carries into the next one.
    if (hours > 23 || minutes > 59 || seconds > 60) return std::nullopt;
    TimeField time;
    time.ofDayUs = ((hours * 60LL + minutes) * 60 + seconds) * 1'000'000;
    if (text.size() == 6) return time;
    if (text[6] != '.') return std::nullopt;
    const std::string_view fraction = text.substr(7);
    if (fraction.size() > kMaxDecimals || !AllDigits(fraction)) return std::nullopt;
    time.point = true;
    time.decimals = static_cast<int>(fraction.size());
    // The first decimal is worth 100,000 microseconds, so ".25" adds 200,000 + 50,000. Decimals
    // past the sixth add nothing here but still count towards the width written back.
    std::int64_t scale = 100'000;
    for (std::size_t i = 0; i < fraction.size() && i < 6; ++i, scale /= 10) {
        time.ofDayUs += (fraction[i] - '0') * scale;
    }
    return time;
}

// The number of microseconds one unit of the field's last decimal stands for.
std::int64_t Unit(const TimeField& time) {
    std::int64_t unit = 1;
    // Two decimals give 10,000, none gives 1,000,000, and six or more give 1.
    for (int i = time.decimals; i < 6; ++i) unit *= 10;
    return unit;
}

// `ofDayUs` (a multiple of the field's unit, within the day) in the field's form.
std::string WriteTime(std::int64_t ofDayUs, const TimeField& form) {
    const std::int64_t seconds = ofDayUs / 1'000'000;
    std::string text =
        Padded(seconds / 3600, 2) + Padded(seconds / 60 % 60, 2) + Padded(seconds % 60, 2);
    if (!form.point) return text;
    text += '.';
    // The leading zeros must be there before digits are picked from the left: 5,000 microseconds
    // is "005000", so two decimals read "00" and not "50".
    const std::string micros = Padded(ofDayUs % 1'000'000, 6);
    for (int i = 0; i < form.decimals; ++i)
        text += i < 6 ? micros[static_cast<std::size_t>(i)] : '0';
    return text;
}

// Rounds to the nearest unit.
std::int64_t Rounded(std::int64_t us, std::int64_t unit) {
    // Halves go up, below zero as well: with a unit of one second, 1.5 s becomes 2 s and -1.5 s
    // becomes -1 s.
    return FloorDiv(us + unit / 2, unit) * unit;
}

// Empty fields are kept, a last one after a trailing comma too: ",a,,b," gives "a", "", "b", "".
// Writing a comma before each part thus restores the input exactly. The parts are views into the
// record.
std::vector<std::string_view> SplitFields(std::string_view fields) {
    std::vector<std::string_view> split;
    if (fields.empty()) return split;
    fields.remove_prefix(1);  // the "," after the address
    for (;;) {
        const std::size_t comma = fields.find(',');
        split.push_back(fields.substr(0, comma));
        if (comma == std::string_view::npos) return split;
        fields.remove_prefix(comma + 1);
    }
}

// The date fields of a sentence, read; `fields` in the split numbering (field n at n - 1).
struct DateFields {
    std::chrono::year_month_day date;
    // Only ZDA changes the widths, as it may write a day or month with one digit; ddmmyy needs
    // two.
    std::size_t dayWidth = 2;
    std::size_t monthWidth = 2;
};

// `present` separates two kinds of none. Without a date the caller still moves the time alone;
// with a date that cannot be read it leaves the whole record as it is, since a moved time beside
// an old date would be inconsistent.
std::optional<DateFields> ReadDate(const TimedKind& kind,
                                   const std::vector<std::string_view>& fields, bool& present) {
    present = false;
    // Fields count from 1, and one beyond the end of a short sentence reads as empty.
    const auto at = [&](int field) {
        const auto index = static_cast<std::size_t>(field - 1);
        return index < fields.size() ? fields[index] : std::string_view();
    };
    DateFields read;
    if (kind.date == DateForm::kDayMonthYear2) {
        const std::string_view text = at(kind.dateField);
        if (text.empty()) return std::nullopt;
        present = true;
        if (text.size() != 6 || !AllDigits(text)) return std::nullopt;
        const int twoDigits = Number(text.substr(4, 2));
        read.date = std::chrono::year(twoDigits < 80 ? 2000 + twoDigits : 1900 + twoDigits) /
                    Number(text.substr(2, 2)) / Number(text.substr(0, 2));
    } else if (kind.date == DateForm::kZda) {
        const std::string_view day = at(kind.dateField);
        const std::string_view month = at(kind.dateField + 1);
        const std::string_view year = at(kind.dateField + 2);
        // Only when all three are empty is there no date. A ZDA with some of them filled falls
        // through to the checks below and is refused.
        if (day.empty() && month.empty() && year.empty()) return std::nullopt;
        present = true;
        if (day.empty() || day.size() > 2 || !AllDigits(day) || month.empty() || month.size() > 2 ||
            !AllDigits(month) || year.size() != 4 || !AllDigits(year)) {
            return std::nullopt;
        }
        read.date = std::chrono::year(Number(year)) / Number(month) / Number(day);
        read.dayWidth = day.size();
        read.monthWidth = month.size();
    } else {
        return std::nullopt;
    }
    // Digits alone do not make a date: "310223" would be 31 February.
    if (!read.date.ok()) return std::nullopt;
    return read;
}

std::int64_t DaysOf(const std::chrono::year_month_day& date) {
    return std::chrono::sys_days(date).time_since_epoch().count();
}

std::int64_t OfDay(Moment moment) {
    return FloorMod(moment.time_since_epoch().count(), kDayUs);
}

// Returns a pointer into the constant table, or null for an address without a formatter or with
// one that carries no time handled here.
const TimedKind* KindOf(std::string_view address) {
    const auto formatter = Formatter(address);
    if (!formatter) return nullptr;
    for (const TimedKind& kind : kTimedKinds) {
        if (kind.formatter == *formatter) return &kind;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> Retimer::Retime(std::string_view record, Moment recorded,
                                           Moment leaves) {
    const std::optional<Sentence> sentence = ReadSentence(record);
    if (!sentence) return std::nullopt;
    return Retime(*sentence, recorded, leaves);
}

std::optional<std::string> Retimer::Retime(const Sentence& sentence, Moment recorded,
                                           Moment leaves) {
    // Refused before anything is stored, so a damaged sentence cannot set the lag.
    if (sentence.checksum == Checksum::kBad) return std::nullopt;
    const TimedKind* kind = KindOf(sentence.address);
    if (kind == nullptr) return std::nullopt;
    const std::int64_t recordedUs = recorded.time_since_epoch().count();
    const std::int64_t leavesUs = leaves.time_since_epoch().count();
    // 9,000 years of 366 days are about 2.8e17 microseconds, while 64 bits hold about 9.2e18,
    // which leaves room for the sums of several moments below.
    if (recordedUs > kMomentLimitUs || recordedUs < -kMomentLimitUs || leavesUs > kMomentLimitUs ||
        leavesUs < -kMomentLimitUs) {
        return std::nullopt;
    }

    std::vector<std::string_view> fields = SplitFields(sentence.fields);
    const auto timeIndex = static_cast<std::size_t>(kind->timeField - 1);
    if (timeIndex >= fields.size() || fields[timeIndex].empty()) return std::nullopt;
    const std::optional<TimeField> time = ReadTime(fields[timeIndex]);
    if (!time) return std::nullopt;
    bool datePresent = false;
    const std::optional<DateFields> date = ReadDate(*kind, fields, datePresent);
    if (datePresent && !date) return std::nullopt;

    // Set only now that the time, and the date if there is one, have been read. Adding half a day
    // before the modulo and taking it off after brings the difference into -12 h up to, not
    // including, +12 h: a sentence of 23:59:59 stamped 00:00:01 differs by 86,398 s, which becomes
    // -2 s.
    if (!lag_) {
        lag_ = microseconds(FloorMod(time->ofDayUs - OfDay(recorded) + kHalfDayUs, kDayUs) -
                            kHalfDayUs);
    }
    // Sentence time + shift = the moment it leaves, less the lag found at the first.
    const std::int64_t shiftUs = leavesUs - recordedUs - lag_->count();
    const std::int64_t unit = Unit(*time);

    std::string newTime;
    std::string newDay;
    std::string newMonth;
    std::string newYear;
    if (date) {
        const std::int64_t sentenceUs = DaysOf(date->date) * kDayUs + time->ofDayUs;
        // With a sentence of 1 January 23:59:59 stamped 2 January 00:00:01, the lag of -2 s
        // explains the whole difference and the day lag is 0. If the sentence were dated 31
        // December instead, it would be -1.
        if (!dayLag_) {
            // To the nearest whole day: what is left beside the days is this sentence's own
            // latency against the first timed one's (an RMC stamped a little later after its
            // time than the GGA before it), which floor division would make a day.
            dayLag_ = days(FloorDiv(sentenceUs - recordedUs - lag_->count() + kHalfDayUs, kDayUs));
        }
        const std::int64_t movedUs =
            Rounded(sentenceUs + shiftUs - dayLag_->count() * kDayUs, unit);
        // The day is split off after rounding, so that 23:59:59.96 with one decimal becomes
        // 00:00:00.0 and takes the date along to the next day.
        const std::int64_t movedDays = FloorDiv(movedUs, kDayUs);
        const std::chrono::year_month_day moved{std::chrono::sys_days(days(movedDays))};
        const int year = static_cast<int>(moved.year());
        // The year has to fit the four digits of ZDA; the same bound applies to RMC.
        if (year < 0 || year > 9999) return std::nullopt;
        newTime = WriteTime(movedUs - movedDays * kDayUs, *time);
        newDay = Padded(static_cast<unsigned>(moved.day()), date->dayWidth);
        newMonth = Padded(static_cast<unsigned>(moved.month()), date->monthWidth);
        newYear = kind->date == DateForm::kZda ? Padded(year, 4) : Padded(year % 100, 2);
    } else {
        // Without a date, whole days in the shift do not matter. Take 09:59:58 recorded at
        // 10:00:00 and leaving at 15:00:00: the lag is -2 s, the shift 5:00:02 and the new time
        // 15:00:00. The outer modulo is needed because the sum, or the rounding, can reach past
        // midnight.
        newTime = WriteTime(
            FloorMod(Rounded(time->ofDayUs + FloorMod(shiftUs, kDayUs), unit), kDayUs), *time);
    }

    std::string out;
    out.reserve(sentence.address.size() + sentence.fields.size() + 8);
    out += sentence.start;
    out += sentence.address;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out += ',';
        const int field = static_cast<int>(i) + 1;
        if (field == kind->timeField) {
            out += newTime;
        } else if (date && kind->date == DateForm::kDayMonthYear2 && field == kind->dateField) {
            out += newDay + newMonth + newYear;
        } else if (date && kind->date == DateForm::kZda && field == kind->dateField) {
            out += newDay;
        } else if (date && kind->date == DateForm::kZda && field == kind->dateField + 1) {
            out += newMonth;
        } else if (date && kind->date == DateForm::kZda && field == kind->dateField + 2) {
            out += newYear;
        } else {
            out += fields[i];
        }
    }
    // A bad checksum was refused at the top, so what fails this test had no "*" and gets none.
    if (sentence.checksum == Checksum::kMatches) {
        // The sum leaves out the start character and must be taken before the "*" is appended.
        const std::uint8_t sum = ChecksumOf(std::string_view(out).substr(1));
        out += '*';
        out += ChecksumDigits(sum);
    }
    out += sentence.lineEnd;
    return out;
}

}  // namespace sondrel::nmea
