// The system IDPROM handed to the core as raw bytes.
#include "vexa/onie_data.h"

#include <cerrno>

#include "board/system.hpp"
#include "log.hpp"
#include "objects.hpp"
#include "vexa/internal/hux_ptr.hpp"
#include "vexa/status.h"

extern "C" {

// Hands out the system IDPROM in a newly allocated buffer of board::system_eeprom_size bytes,
// which the caller then owns and gives back through vexa_sysi_onie_data_free.
HUX_API int vexa_sysi_onie_data_get(uint8_t **data, int *size)
{
    if (data == nullptr || size == nullptr)
        return ST_BAD_PARAM;
    vexa::internal::hux_ptr<uint8_t> buffer(
        static_cast<uint8_t *>(hux_zmalloc(board::system_eeprom_size)));
    // Both outputs are set only after the read succeeded, so a failure leaves the caller's
    // variables as they were.
    if (platform::eeprom_read<board::system_eeprom_read>(board::system_eeprom, buffer.get(),
                                                         board::system_eeprom_size) < 0) {
        PLATFORM_ERROR("Could not read system IDPROM: %{errno}", errno);
        return ST_FAILED;
    }
    *data = buffer.release();
    *size = board::system_eeprom_size;
    return ST_OK;
}

HUX_API void vexa_sysi_onie_data_free(uint8_t *data)
{
    hux_free(data);
}

} // extern "C"
