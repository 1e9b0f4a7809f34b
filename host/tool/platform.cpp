#include "platform.hpp"

#include "hardware_lock.hpp"

#include "vexa/platform_info.h"
#include "vexa/status.h"

#include <cctype>
#include <cstdlib>

namespace vexa::tool
{

namespace
{

// Room for every port a switch of this family can have.
constexpr int bitmap_bits = 1024;
constexpr int object_list_capacity = 256;

// One known status: status_name uses the name alone, status_text adds the meaning.
struct StatusRow {
    int code;
    const char *name;
    const char *meaning;
};

constexpr StatusRow statuses[] = {
    {ST_OK, "ST_OK", "success"},
    {ST_FAILED, "ST_FAILED", "the operation failed"},
    {ST_UNSUPPORTED, "ST_UNSUPPORTED", "not supported by this object"},
    {ST_MISSING, "ST_MISSING", "not there"},
    {ST_INVALID, "ST_INVALID", "outside the object tables"},
    {ST_INTERNAL, "ST_INTERNAL", "the hardware did not answer usefully"},
    {ST_BAD_PARAM, "ST_BAD_PARAM", "bad argument"},
    {ST_I2C_FAILED, "ST_I2C_FAILED", "I2C transfer failed"},
};

// Null for a code not in the table; both callers then fall back to the plain number, so a new code
// still shows up.
const StatusRow *status_row(int status)
{
    for (const StatusRow &row : statuses)
        if (row.code == status)
            return &row;
    return nullptr;
}

} // namespace

std::string status_name(int status)
{
    const StatusRow *row = status_row(status);
    return row ? row->name : std::to_string(status);
}

std::string status_text(int status)
{
    const StatusRow *row = status_row(status);
    return row ? std::string(row->name) + ": " + row->meaning : "status " + std::to_string(status);
}

Platform::Platform(const host::Driver &driver) : driver_(driver)
{
    auto platform_get = need<const char *(*)()>("vexa_sysi_platform_get");
    // The version symbol is a variable, so the lookup gives its address. Its absence marks a
    // library that is no platform driver, and the check comes before any library function is
    // called.
    const auto *version = static_cast<const int *>(driver_.symbol("__vexa_platform_version__"));
    if (version == nullptr)
        throw PlatformError(driver_.path() +
                            " is not a platform driver library (no __vexa_platform_version__)");
    version_ = *version;
    const char *text = platform_get();
    name_ = text != nullptr ? text : "";
    // "x86-64-tarn-m71-q5-r0" names the module "x86_64_tarn_m71_q5".
    module_ = name_;
    // The revision must be cut before the dashes are replaced, or "-r" would no longer be found.
    // rfind takes the last "-r", so an earlier one in the name survives.
    if (auto rev = module_.rfind("-r"); rev != std::string::npos)
        module_.resize(rev);
    for (char &c : module_)
        if (c == '-')
            c = '_';
    // Resolved once here, so a library without them fails at construction and capture can call
    // them without checks.
    buffer_create_ = need<hux_pvs *(*)()>("hux_pvs_buffer_create");
    buffer_get_ = need<char *(*)(hux_pvs *)>("hux_pvs_buffer_get");
    destroy_ = need<void (*)(hux_pvs *)>("hux_pvs_destroy");
    free_ = need<void (*)(void *)>("hux_free");
}

hux_pvs *Platform::stdout_stream() const
{
    // hux_pvs_stdout is itself a pointer variable: the symbol is the address of that pointer,
    // hence the extra level and the dereference on return.
    auto *pvs = static_cast<hux_pvs *const *>(driver_.symbol("hux_pvs_stdout"));
    if (pvs == nullptr)
        throw PlatformError(driver_.path() + " does not export hux_pvs_stdout");
    return *pvs;
}

std::vector<oid> Platform::objects() const
{
    auto oids_get = need<int (*)(oid *, int)>("vexa_sysi_oids_get");
    // Filled with zeros, so the count below stops after the last id the library wrote. A
    // completely full list has no zero and is ended by the size check.
    std::vector<oid> oids(object_list_capacity, 0);
    // A failed call looks the same to the caller as a library with no objects.
    if (oids_get(oids.data(), static_cast<int>(oids.size())) < 0)
        return {};
    size_t count = 0;
    while (count < oids.size() && oids[count] != 0)
        ++count;
    oids.resize(count);
    return oids;
}

int Platform::thermal(oid id, thermal_info_record &record) const
{
    const HardwareLock lock(*this);
    return need<int (*)(oid, thermal_info_record *)>("vexa_thermali_info_get")(id, &record);
}

int Platform::fan(oid id, fan_info_record &record) const
{
    const HardwareLock lock(*this);
    return need<int (*)(oid, fan_info_record *)>("vexa_fani_info_get")(id, &record);
}

int Platform::psu(oid id, psu_info_record &record) const
{
    const HardwareLock lock(*this);
    return need<int (*)(oid, psu_info_record *)>("vexa_psui_info_get")(id, &record);
}

int Platform::led(oid id, led_info_record &record) const
{
    const HardwareLock lock(*this);
    return need<int (*)(oid, led_info_record *)>("vexa_ledi_info_get")(id, &record);
}

int Platform::fan_rpm_set(oid id, int rpm) const
{
    const HardwareLock lock(*this);
    return need<int (*)(oid, int)>("vexa_fani_rpm_set")(id, rpm);
}

int Platform::led_mode_set(oid id, int mode) const
{
    const HardwareLock lock(*this);
    return need<int (*)(oid, int)>("vexa_ledi_mode_set")(id, mode);
}

std::optional<std::string> Platform::config(const std::string &suffix) const
{
    // The lookup function is named after the module, for example x86_64_tarn_m71_q5_config_lookup.
    // A library without it and a key without a value both give nullopt.
    auto lookup = maybe<const char *(*)(const char *)>((module_ + "_config_lookup").c_str());
    if (lookup == nullptr)
        return std::nullopt;
    std::string key;
    for (char c : module_)
        key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    key += "_CONFIG_" + suffix;
    const char *value = lookup(key.c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::optional<int> Platform::config_int(const std::string &suffix) const
{
    std::optional<std::string> text = config(suffix);
    if (!text)
        return std::nullopt;
    char *end = nullptr;
    const long value = std::strtol(text->c_str(), &end, 0);
    // Accepts a whole string from 0 to 1000000 and nothing else. Base 0 reads "0x10" as 16 and
    // "010" as 8; "12abc" leaves a rest and is refused. Numbers too large for long are clamped by
    // strtol and then fail the upper limit.
    if (end == text->c_str() || *end != '\0' || value < 0 || value > 1000000)
        return std::nullopt;
    return static_cast<int>(value);
}

std::vector<EnumEntry> Platform::enumeration(const std::string &name) const
{
    const auto *map = static_cast<const hux_map_si *>(driver_.symbol((name + "_map").c_str()));
    std::vector<EnumEntry> entries;
    // The table ends at an entry with a null name; the limit of 4096 entries stops the walk if
    // that end is absent. A missing table skips the loop and gives an empty list.
    for (int i = 0; map != nullptr && map[i].name != nullptr && i < 4096; ++i)
        if (std::string(map[i].name) != "MASK")
            entries.push_back({map[i].name, map[i].value});
    return entries;
}

int Platform::system_eeprom(std::vector<uint8_t> &bytes) const
{
    const HardwareLock lock(*this);
    auto get = need<int (*)(uint8_t **, int *)>("vexa_sysi_onie_data_get");
    auto release = need<void (*)(uint8_t *)>("vexa_sysi_onie_data_free");
    uint8_t *data = nullptr;
    int size = 0;
    const int rv = get(&data, &size);
    if (rv < 0)
        return rv;
    bytes.assign(data, data + (size > 0 ? size : 0));
    release(data);
    return ST_OK;
}

int Platform::cpld_versions(std::string &text) const
{
    const HardwareLock lock(*this);
    auto get = need<int (*)(platform_info_record *)>("vexa_sysi_platform_info_get");
    auto release = need<void (*)(platform_info_record *)>("vexa_sysi_platform_info_free");
    platform_info_record info{};
    const int rv = get(&info);
    if (rv < 0)
        return rv;
    text = info.cpld_versions != nullptr ? info.cpld_versions : "";
    release(&info);
    return ST_OK;
}

int Platform::bitmap_of(const char *symbol, std::vector<bool> &bits) const
{
    const HardwareLock lock(*this);
    auto get = maybe<int (*)(hux_bitmap *)>(symbol);
    if (get == nullptr)
        return ST_UNSUPPORTED;
    std::vector<uint32_t> words(bitmap_bits / 32, 0);
    hux_bitmap bitmap{static_cast<int32_t>(words.size()), words.data(), bitmap_bits - 1, 0};
    const int rv = get(&bitmap);
    bits.assign(bitmap_bits, false);
    for (int b = 0; b < bitmap_bits; ++b)
        bits[static_cast<size_t>(b)] = (words[static_cast<size_t>(b / 32)] >> (b % 32)) & 1u;
    return rv;
}

int Platform::port_count() const
{
    std::vector<bool> ports;
    if (bitmap_of("vexa_sfpi_bitmap_get", ports) < 0)
        return 0;
    // The count is the highest set bit plus one, so gaps are included: bits 0, 1 and 5 give 6.
    // This keeps port numbers usable as indexes.
    int count = 0;
    for (size_t b = 0; b < ports.size(); ++b)
        if (ports[b])
            count = static_cast<int>(b) + 1;
    return count;
}

int Platform::port_of_bit(int bit) const
{
    auto map = maybe<int (*)(int, int *)>("vexa_sfpi_port_map");
    int mapped = bit;
    // mapped is set back to bit because a failing map may already have written to it. Without a
    // map, bits and ports are numbered alike.
    if (map != nullptr && map(bit, &mapped) < 0)
        mapped = bit;
    return mapped;
}

int Platform::presence(std::vector<bool> &present) const
{
    const int ports = port_count();
    std::vector<bool> bits;
    const int rv = bitmap_of("vexa_sfpi_presence_bitmap_get", bits);
    // Sized before the error check, so the caller gets one false per port even on failure.
    present.assign(static_cast<size_t>(ports), false);
    if (rv < 0)
        return rv;
    for (int b = 0; b < ports; ++b) {
        // If bit 0 maps to port 1, bits[0] lands in present[1]. A mapped number outside the port
        // range is dropped instead of written out of bounds.
        const int port = port_of_bit(b);
        if (port >= 0 && port < ports)
            present[static_cast<size_t>(port)] = bits[static_cast<size_t>(b)];
    }
    return ST_OK;
}

int Platform::rx_los(std::vector<bool> &loss) const
{
    const int ports = port_count();
    std::vector<bool> bits;
    const int rv = bitmap_of("vexa_sfpi_rx_los_bitmap_get", bits);
    loss.assign(static_cast<size_t>(ports), false);
    if (rv < 0)
        return rv;
    // Here bit p is taken directly as port p, without port_of_bit. The index stays in range
    // because port_count is at most 1024, the size of bits.
    for (int p = 0; p < ports; ++p)
        loss[static_cast<size_t>(p)] = bits[static_cast<size_t>(p)];
    return ST_OK;
}

bool Platform::has_dom() const
{
    // Tests only whether the function is exported; no module is read.
    return maybe<int (*)(int, uint8_t *)>("vexa_sfpi_dom_read") != nullptr;
}

} // namespace vexa::tool
