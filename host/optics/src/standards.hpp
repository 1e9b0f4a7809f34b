// The decoder of each management interface. Each is handed a module whose
// raw bytes, identifier and standard are set and whose lower memory is the
// 256 bytes of device 0x50 (neither blank nor of an unknown identifier), and
// fills in the rest.
#pragma once

#include "fields.hpp"

namespace vexa::optics::detail
{

void decode_sff8472(const Memory &memory, Module &module);
void decode_sff8636(const Memory &memory, Module &module);
void decode_cmis(const Memory &memory, Module &module);

// A length field: nothing for 0, `field` x `per_unit` in `unit`, and the
// field's largest value meaning "longer".
void add_length(Identity &identity, const char *medium, unsigned field, unsigned per_unit,
                const char *unit, unsigned max_field = 255);
// The base identity fields failed their check code: only the identifier is
// kept, and the statement says why.
void withhold_all(Module &module, const CheckCode &failed);
// " (why)" after "was not read", or nothing when there is no why.
std::string because(const std::string &why);
// A page of `size` bytes given for `what`, if its size is right; else a note.
std::optional<Bytes> page(Module &module, const std::optional<Bytes> &given, size_t size,
                          const char *what);

} // namespace vexa::optics::detail
