// Display of a decoded ONIE record: indented text and JSON.
#include "hux/printf.h"
#include "vexa/onie.h"
#include "zub/zub.h"

namespace
{

// One JSON string member: the key, then the quoted value or null.
void json_string(hux_pvs *pvs, const char *key, const char *value)
{
    // Each member ends in a comma, even a null one, so another member must follow every call; in
    // the JSON display below, CRC comes last and closes the list.
    hux_printf(pvs, "    \"%s\" : ", key);
    if (value != nullptr)
        hux_printf(pvs, "\"%s\",\n", value);
    else
        hux_printf(pvs, "null,\n");
}

} // namespace

extern "C" {

// Leaves out what the record does not hold: a null string or a zero number gets no line, so the
// number of lines varies with the record. The JSON display keeps such members instead.
HUX_API void vexa_onie_show(const onie_info_record *info, hux_pvs *pvs)
{
    zub_object zub;
    // Ties the indenting printer to pvs; it has to come before the first zub_iprintf.
    zub_init(&zub, pvs);
    if (info->product_name)
        zub_iprintf(&zub, "Product Name: %s", info->product_name);
    if (info->part_number)
        zub_iprintf(&zub, "Part Number: %s", info->part_number);
    if (info->serial_number)
        zub_iprintf(&zub, "Serial Number: %s", info->serial_number);
    // Printed unconditionally: no value of the address is treated as unset. %{mac} is a conversion
    // of the hux print engine, not of standard printf.
    zub_iprintf(&zub, "MAC: %{mac}", info->mac);
    if (info->mac_range != 0)
        zub_iprintf(&zub, "MAC Range: %d", info->mac_range);
    if (info->manufacturer)
        zub_iprintf(&zub, "Manufacturer: %s", info->manufacturer);
    if (info->manufacture_date)
        zub_iprintf(&zub, "Manufacture Date: %s", info->manufacture_date);
    if (info->vendor)
        zub_iprintf(&zub, "Vendor: %s", info->vendor);
    if (info->platform_name)
        zub_iprintf(&zub, "Platform Name: %s", info->platform_name);
    // Version 0 counts as not set here, while the JSON display prints it as 0.
    if (info->device_version != 0)
        zub_iprintf(&zub, "Device Version: %u", info->device_version);
    if (info->label_revision)
        zub_iprintf(&zub, "Label Revision: %s", info->label_revision);
    if (info->country_code)
        zub_iprintf(&zub, "Country Code: %s", info->country_code);
    if (info->diag_version)
        zub_iprintf(&zub, "Diag Version: %s", info->diag_version);
    if (info->service_tag)
        zub_iprintf(&zub, "Service Tag: %s", info->service_tag);
    if (info->onie_version)
        zub_iprintf(&zub, "ONIE Version: %s", info->onie_version);
}

// Writes the same members on every call, so a reader finds each key whether or not the record has
// a value for it: absent strings become null.
HUX_API void vexa_onie_show_json(const onie_info_record *info, hux_pvs *pvs)
{
    hux_printf(pvs, "{\n");
    json_string(pvs, "Product Name", info->product_name);
    json_string(pvs, "Part Number", info->part_number);
    json_string(pvs, "Serial Number", info->serial_number);
    hux_printf(pvs, "    \"MAC\": \"%{mac}\",\n", info->mac);
    hux_printf(pvs, "    \"MAC Range\": %d,\n", info->mac_range);
    json_string(pvs, "Manufacture Date", info->manufacture_date);
    json_string(pvs, "Vendor", info->vendor);
    json_string(pvs, "Platform Name", info->platform_name);
    hux_printf(pvs, "    \"Device Version\": %u,\n", info->device_version);
    json_string(pvs, "Label Revision", info->label_revision);
    json_string(pvs, "Country Code", info->country_code);
    json_string(pvs, "Diag Version", info->diag_version);
    json_string(pvs, "Service Tag", info->service_tag);
    json_string(pvs, "ONIE Version", info->onie_version);
    // The last member, hence no comma. JSON has no hexadecimal numbers, so the value is quoted:
    // 0x1a2b goes out as "0x1a2b".
    hux_printf(pvs, "    \"CRC\": \"0x%x\"\n", info->crc);
    hux_printf(pvs, "}\n");
}

} // extern "C"
