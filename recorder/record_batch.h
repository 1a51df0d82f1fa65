// Stamped lines on their way from the reading thread to the disk.
//
// The lines are kept end to end in one string, so a batch that is cleared and filled again
// allocates nothing once it has grown to the size of a busy turn.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "recorder/record_stamp.h"

namespace sondrel::recorder {

class RecordBatch {
  public:
    void Add(const CivilTime& stamp, std::string_view line);
    // Moves every record of `other` after this batch's own; `other` is left empty.
    void Take(RecordBatch& other);
    void Clear();

    bool Empty() const { return records_.empty(); }
    std::size_t Count() const { return records_.size(); }
    std::size_t Bytes() const { return text_.size(); }

    // Calls `each(const CivilTime& stamp, std::string_view line)` for every record in order until
    // it returns false; false then.
    template <typename Each>
    bool ForEach(Each&& each) const {
        for (const Record& record : records_) {
            if (!each(record.stamp, std::string_view(text_).substr(record.begin, record.size)))
                return false;
        }
        return true;
    }

  private:
    struct Record {
        CivilTime stamp;
        std::size_t begin = 0;
        std::size_t size = 0;
    };

    std::string text_;
    std::vector<Record> records_;
};

}  // namespace sondrel::recorder
