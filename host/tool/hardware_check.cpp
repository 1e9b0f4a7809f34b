/*
 * Looks up the platform's row in the model table, tries to open the device node of its first CPLD
 * bus and turns a failure into advice for the user, an empty string letting main go on to the
 * command.
 */
#include "hardware_check.hpp"

#include "board_sources.hpp"
#include "platform.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace vexa::tool
{

std::string missing_hardware(const Platform &platform)
{
    const host::ModelRow *row = host::model_of_platform(platform.name());
    if (row == nullptr)
        return {};
    int bus = -1;
    // The first CPLD source wins and later ones are ignored; -1 marks that none has been found
    // yet.
    for (const I2cSource &source : row->board.i2c)
        if (source.kind == SourceKind::cpld && bus < 0)
            bus = source.bus;
    if (bus < 0)
        return {};
    // Opening the node transfers nothing on the bus.
    const std::string node = "/dev/i2c-" + std::to_string(bus);
    const int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    // Saved at once, because the string building below may allocate and change errno.
    const int error = errno;
    std::string model(row->name);
    for (char &c : model)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string which = node + " (the CPLD bus)";
    if (error == ENOENT || error == ENODEV || error == ENXIO)
        return "no switch hardware answers: " + which + " is missing; is this an " +
               platform.name() + " switch (model " + model +
               "), with its I2C drivers loaded (i2c-dev and the bus's controller)?";
    if (error == EACCES || error == EPERM)
        return "cannot open " + which + ": " + std::strerror(error) +
               "; the switch's device nodes are for root (or a user they let read and write)";
    // Anything else the library's own reads will report.
    return {};
}

} // namespace vexa::tool
