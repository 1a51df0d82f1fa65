// Which records of a run go on the wire: all, only some sentences, or all but some.
//
// A list names sentence formatters ("GGA", "VDM": three characters, matching any talker) and
// whole addresses ("GPGGA", "AIVDM", "PGRME": any other length), compared without regard to
// case. A sentence with a checksum that does not match is still named by its address. A record
// that is no sentence passes unless the filter sends only the sentences named.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sondrel::nmea {

class SentenceFilter {
  public:
    enum class Mode {
        kAll,   // every record passes
        kOnly,  // only the sentences named
        kDrop,  // every record but the sentences named
    };

    SentenceFilter() = default;

    // The filter of a list as written ("GGA,RMC" or "gpgga, aivdm"): names separated by
    // commas, blanks around them ignored. None for a list that is empty or holds a name that is
    // not letters and digits; `fault` then names what is wrong.
    static std::optional<SentenceFilter> FromList(Mode mode, std::string_view list,
                                                  std::string& fault);

    Mode Filters() const { return mode_; }
    // The names, upper-case, in the order written.
    const std::vector<std::string>& Names() const { return names_; }

    // Whether a record passes: `address` is its sentence's address, none when it is no sentence.
    bool Passes(std::optional<std::string_view> address) const;

    friend bool operator==(const SentenceFilter&, const SentenceFilter&) = default;

  private:
    bool Names(std::string_view address) const;

    Mode mode_ = Mode::kAll;
    std::vector<std::string> names_;
};

}  // namespace sondrel::nmea
