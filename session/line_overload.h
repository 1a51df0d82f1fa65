// When a run's line is told to be overloaded: the recordings want more bytes a second than the
// line carries, so the feeds fall behind.
//
// Only a line with a capacity can be overloaded: a serial line, whose capacity is the rate its
// driver reports (platform/line_speed.h). A pseudo-terminal or a network output moves bytes as
// fast as the other end takes them. Nor is it told while the run is paused (nothing is due, and
// the window still holds what was wanted before), nor at max speed, where every record is due at
// once and wanting more than the line carries is the point.
#pragma once

#include <optional>
#include <string>

#include "engine/line_load.h"

namespace sondrel {

// The sentence for the operator: "The recordings need 2300 bytes/s, more than the line carries
// (960 bytes/s): the feeds fall behind."; empty when the line is not overloaded.
std::string OverloadSentence(const LineLoad::Rates& load, std::optional<double> capacity,
                             bool paused, double speed);

}  // namespace sondrel
