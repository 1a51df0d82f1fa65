/*
 * Hands out status slots and copies them all; the board's lock guards the list, each slot's lock
 * its contents.
 */
#include "engine/feed_status.h"

namespace sondrel {

FeedStatusBoard::Slot& FeedStatusBoard::Add() {
    std::lock_guard guard(lock_);
    slots_.push_back(std::make_unique<Slot>());
    return *slots_.back();
}

std::vector<FeedStatus> FeedStatusBoard::Read() const {
    std::lock_guard guard(lock_);
    std::vector<FeedStatus> all;
    all.reserve(slots_.size());
    // Slots are copied one after another, not at one common moment.
    for (const auto& slot : slots_) all.push_back(slot->Read());
    return all;
}

}  // namespace sondrel
