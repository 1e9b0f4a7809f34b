// The loaded platform driver library as the tool uses it: every function is
// looked up by name in the library's exported interface (dlsym), never
// linked in. A function that the library does not export is reported with
// its name (PlatformError) when it is needed, or treated as absent where
// models differ (model A alone reads diagnostics pages, model B alone maps
// port numbers).
#pragma once

#include "driver.hpp"

#include "hux/bitmap.h"
#include "hux/map.h"
#include "hux/pvs.h"
#include "vexa/records.h"
#include "vexa/sfpi.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vexa::tool
{

// The library lacks something the tool needs; what() says what.
class PlatformError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// An object's description: the record's fixed-size field up to its first
// NUL, or all of it when it fills the field.
inline std::string description_of(const oid_header &hdr)
{
    return std::string(hdr.description, strnlen(hdr.description, sizeof hdr.description));
}

// "ST_MISSING" for -11, the number for a code the interface does not know.
std::string status_name(int status);
// "ST_MISSING: not there" (the code and what it means).
std::string status_text(int status);

// A name and value of one of the library's enumerations (<enum>_map).
struct EnumEntry {
    std::string name;
    int value;
};

// Every method that reaches the hardware holds the switch's hardware lock
// for its call (hardware_lock.hpp); an operation of several calls that must
// not interleave with another program's holds a HardwareLock around them.
class Platform
{
  public:
    explicit Platform(const host::Driver &driver);

    const host::Driver &driver() const { return driver_; }
    const std::string &name() const { return name_; }
    // The module name: "x86_64_tarn_m71_q5" for "x86-64-tarn-m71-q5-r0".
    const std::string &module() const { return module_; }
    int interface_version() const { return version_; }

    // The exported function or null.
    template <typename F> F maybe(const char *symbol) const { return driver_.function<F>(symbol); }
    // The exported function; PlatformError when the library lacks it.
    template <typename F> F need(const char *symbol) const
    {
        F fn = maybe<F>(symbol);
        if (fn == nullptr)
            throw PlatformError(driver_.path() + " does not export " + symbol);
        return fn;
    }
    hux_pvs *stdout_stream() const;

    // The top-level object list (vexa_sysi_oids_get).
    std::vector<oid> objects() const;
    int thermal(oid id, thermal_info_record &record) const;
    int fan(oid id, fan_info_record &record) const;
    int psu(oid id, psu_info_record &record) const;
    int led(oid id, led_info_record &record) const;
    int fan_rpm_set(oid id, int rpm) const;
    int led_mode_set(oid id, int mode) const;

    // A value of the module's configuration table by the key's suffix
    // ("SYS_FAN_RPM_MAX" looks up X86_64_TARN_M71_Q5_CONFIG_SYS_FAN_RPM_MAX).
    std::optional<std::string> config(const std::string &suffix) const;
    std::optional<int> config_int(const std::string &suffix) const;
    // The entries of <name>_map, without the "MASK" members of bit fields;
    // empty when the library has no such enumeration.
    std::vector<EnumEntry> enumeration(const std::string &name) const;

    // The raw system EEPROM; ST_OK or the library's failure.
    int system_eeprom(std::vector<uint8_t> &bytes) const;
    int cpld_versions(std::string &text) const;

    // The switch's ports, numbered as the per-port functions take them.
    int port_count() const;
    // Module presence by port (the presence bitmap, mapped to per-port
    // numbers where the library numbers its bitmap differently).
    int presence(std::vector<bool> &present) const;
    // RX loss by port; ST_UNSUPPORTED when the library has no such bitmap.
    int rx_los(std::vector<bool> &loss) const;
    bool has_dom() const;

    // The text a library function prints on a stream, captured.
    template <typename Fn> std::string capture(Fn print) const
    {
        hux_pvs *pvs = buffer_create_();
        if (pvs == nullptr)
            return {};
        print(pvs);
        std::string text;
        if (char *joined = buffer_get_(pvs)) {
            text = joined;
            free_(joined);
        }
        destroy_(pvs);
        return text;
    }

  private:
    int bitmap_of(const char *symbol, std::vector<bool> &bits) const;
    // Bitmap bit b names per-port number port_of_bit(b).
    int port_of_bit(int bit) const;

    const host::Driver &driver_;
    std::string name_;
    std::string module_;
    int version_ = 0;
    hux_pvs *(*buffer_create_)() = nullptr;
    char *(*buffer_get_)(hux_pvs *) = nullptr;
    void (*destroy_)(hux_pvs *) = nullptr;
    void (*free_)(void *) = nullptr;
};

} // namespace vexa::tool
