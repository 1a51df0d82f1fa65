// Descriptors 0, 1 and 2 held open for the whole run.
//
// A program started with one of them closed (by cron, a service manager, `nohup prog <&- >&-
// 2>&-`) would hand that number to the first file, socket, pipe or device it opens; a message
// meant for standard error would then go down a serial line, into a lock file or into the
// program's own signal descriptor. Called first thing in main, before anything else is opened,
// this puts /dev/null on each one that is closed and says which were, so a program that was asked
// to write onto standard output can say that it was closed instead of writing into nothing.
#pragma once

namespace sondrel {

struct ClosedStandardDescriptors {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Opens /dev/null on every one of descriptors 0, 1 and 2 that is closed; returns which were.
// Nothing is reported if /dev/null cannot be opened (there is nowhere to report it): the
// descriptor simply stays closed.
ClosedStandardDescriptors HoldStandardDescriptorsOpen();

}  // namespace sondrel
