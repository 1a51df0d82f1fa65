#include "recorder/record_batch.h"

#include <utility>

namespace sondrel::recorder {

void RecordBatch::Add(const CivilTime& stamp, std::string_view line) {
    records_.push_back({stamp, text_.size(), line.size()});
    text_.append(line);
}

void RecordBatch::Take(RecordBatch& other) {
    if (Empty()) {
        // Swapped rather than copied; this batch's storage goes to `other` for its next turn.
        std::swap(text_, other.text_);
        std::swap(records_, other.records_);
    } else {
        const std::size_t offset = text_.size();
        text_.append(other.text_);
        for (Record record : other.records_) {
            record.begin += offset;
            records_.push_back(record);
        }
    }
    other.Clear();
}

void RecordBatch::Clear() {
    text_.clear();
    records_.clear();
}

}  // namespace sondrel::recorder
