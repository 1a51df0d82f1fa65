/*
 * Switches the calling thread between two scheduling roles, asking the system only when the role
 * changes.
 */
#include "recorder/reading_role.h"

namespace sondrel::recorder {

ReadingRole::~ReadingRole() {
    Take(ThreadRole::kOrdinary);
}

void ReadingRole::Waiting() {
    Take(ThreadRole::kMoment);
}

void ReadingRole::Flooded() {
    Take(ThreadRole::kOrdinary);
}

void ReadingRole::Take(ThreadRole role) {
    if (scheduling_ == nullptr || refused_ || role == role_) return;
    if (scheduling_->Assume(role)) {
        role_ = role;
    } else if (role == ThreadRole::kMoment) {
        // Remembered for good: later calls return at the top, and role_ stays kOrdinary.
        refused_ = true;
    } else {
        role_ = ThreadRole::kOrdinary;  // out of real-time scheduling all the same
    }
}

}  // namespace sondrel::recorder
