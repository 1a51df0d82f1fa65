/*
 * Turns a comma-separated list into upper-case names and decides by them whether a record passes.
 * FromList yields a filter only when every name is valid, so matching can compare characters
 * exactly.
 */
#include "engine/nmea/sentence_filter.h"

#include <algorithm>

#include "engine/nmea/sentence.h"

namespace sondrel::nmea {
namespace {

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::optional<SentenceFilter> SentenceFilter::FromList(Mode mode, std::string_view list,
                                                       std::string& fault) {
    SentenceFilter filter;
    filter.mode_ = mode;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = list.find(',', from);
        // At the last name `comma` is npos, and substr cuts the oversized count to the end of the
        // list.
        const std::string_view name = Trimmed(list.substr(from, comma - from));
        // An empty list, "GGA,,RMC" and "GGA," all end here.
        if (name.empty()) {
            fault = "'" + std::string(list) + "' names no sentence between two commas or at an end";
            return std::nullopt;
        }
        std::string upper;
        for (const char c : name) {
            const char u = Upper(c);
            if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))) {
                fault = "'" + std::string(name) +
                        "' is no sentence formatter or address (letters and digits, as GGA or "
                        "GPGGA)";
                return std::nullopt;
            }
            upper += u;
        }
        // A repeated name is kept once, whatever its case: "gga,GGA" leaves one.
        if (std::ranges::find(filter.names_, upper) == filter.names_.end()) {
            filter.names_.push_back(std::move(upper));
        }
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return filter;
}

bool SentenceFilter::Names(std::string_view address) const {
    const std::optional<std::string_view> formatter = Formatter(address);
    return std::ranges::any_of(names_, [&](const std::string& name) {
        // Three characters name a formatter from any talker: "GGA" matches GPGGA and GNGGA. Any
        // other length must equal the whole address, so "GPGGA" leaves GNGGA alone.
        return name.size() == 3 ? formatter && *formatter == name : address == name;
    });
}

// A record that is no sentence has no address: kOnly drops it, while kDrop lets it pass.
bool SentenceFilter::Passes(std::optional<std::string_view> address) const {
    switch (mode_) {
        case Mode::kAll:
            return true;
        case Mode::kOnly:
            return address && Names(*address);
        case Mode::kDrop:
            return !address || !Names(*address);
    }
    return true;
}

}  // namespace sondrel::nmea
