// The source an address names, ready to be opened.
#pragma once

#include <memory>

#include "recorder/source.h"
#include "recorder/source_address.h"

namespace sondrel::recorder {

// `baud` applies to a serial device only.
std::unique_ptr<Source> MakeSource(const SourceAddress& address, int baud);

}  // namespace sondrel::recorder
