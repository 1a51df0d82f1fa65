/*
 * Turns the termios settings of an open terminal into bytes per second. SerialLineCapacity first
 * drops pseudo-terminals by device number, then reads the settings and passes them to
 * CharactersPerSecond, which divides the baud rate from the table by the bits of one character. A
 * step that finds no answer yields nullopt, so the caller gets no rate instead of a wrong one.
 */
#include "platform/line_speed.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace sondrel {

namespace {

struct SpeedEntry {
    speed_t speed;
    int baud;
};

// B0 (hang up) has no entry, so SpeedBaud gives nullopt for it and CharactersPerSecond never
// returns zero. The B constants are codes that need not equal the rate, hence a lookup.
constexpr SpeedEntry kSpeeds[] = {
    {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},
    {B150, 150},         {B200, 200},         {B300, 300},         {B600, 600},
    {B1200, 1200},       {B1800, 1800},       {B2400, 2400},       {B4800, 4800},
    {B9600, 9600},       {B19200, 19200},     {B38400, 38400},     {B57600, 57600},
    {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
    {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000},
    {B1500000, 1500000}, {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000},
    {B3500000, 3500000}, {B4000000, 4000000},
};

int DataBits(tcflag_t cflag) {
    switch (cflag & CSIZE) {
        case CS5:
            return 5;
        case CS6:
            return 6;
        case CS7:
            return 7;
        default:
            return 8;
    }
}

}  // namespace

bool IsPseudoTerminalDevice(unsigned major, unsigned minor) {
    if (major == 2 || major == 3) return true;      // BSD masters, slaves
    if (major >= 128 && major <= 143) return true;  // Unix98 masters, slaves
    return major == 5 && minor == 2;                // /dev/ptmx
}

bool IsSerialLine(int fd) {
    if (::isatty(fd) == 0) return false;
    struct stat device {};
    if (::fstat(fd, &device) != 0 || !S_ISCHR(device.st_mode)) return false;
    return !IsPseudoTerminalDevice(major(device.st_rdev), minor(device.st_rdev));
}

std::optional<int> SpeedBaud(speed_t speed) {
    for (const auto& entry : kSpeeds) {
        if (entry.speed == speed) return entry.baud;
    }
    return std::nullopt;
}

std::optional<double> CharactersPerSecond(const termios& settings) {
    const auto baud = SpeedBaud(::cfgetospeed(&settings));
    if (!baud) return std::nullopt;
    // 9600 baud with 8 data bits, no parity and one stop bit: 1 + 8 + 0 + 1 = 10 bits, so 960
    // characters a second. With parity and two stop bits: 12 bits, so 800.
    const int bits = 1 + DataBits(settings.c_cflag) + ((settings.c_cflag & PARENB) != 0 ? 1 : 0) +
                     ((settings.c_cflag & CSTOPB) != 0 ? 2 : 1);
    return static_cast<double>(*baud) / bits;
}

std::optional<double> SerialLineCapacity(int fd) {
    if (!IsSerialLine(fd)) return std::nullopt;
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) return std::nullopt;
    return CharactersPerSecond(settings);
}

}  // namespace sondrel
