#include "engine/record_urgency.h"

namespace sondrel {

RecordUrgency::~RecordUrgency() {
    if (role_ != ThreadRole::kOrdinary) Take(ThreadRole::kOrdinary);
}

bool RecordUrgency::ForRecord(Clock::time_point due, Clock::time_point now, bool fullSpeed) {
    const bool keepsMoment = !fullSpeed && now - due <= kMomentSlack;
    if (keepsMoment) {
        Take(ThreadRole::kMoment);
    } else if (granted_) {
        Take(ThreadRole::kBulk);
    }
    return keepsMoment;
}

void RecordUrgency::Left() {
    if (role_ == ThreadRole::kMoment) Take(ThreadRole::kOrdinary);
}

void RecordUrgency::Take(ThreadRole role) {
    if (scheduling_ == nullptr || refused_ || role == role_) return;
    if (scheduling_->Assume(role)) {
        role_ = role;
        if (role == ThreadRole::kMoment) granted_ = true;
    } else if (role == ThreadRole::kMoment) {
        refused_ = true;
        // A thread stepped down for overdue records (the permission since taken away) goes back.
        if (role_ == ThreadRole::kBulk) scheduling_->Assume(ThreadRole::kOrdinary);
        role_ = ThreadRole::kOrdinary;
    } else {
        role_ = ThreadRole::kOrdinary;  // out of real-time scheduling all the same
    }
}

}  // namespace sondrel
