// Kind identifiers of the runtime's streams, shared by the stream sources.
// Kinds are told apart by the address of these strings.
#ifndef HUX_SRC_PVS_INTERNAL_H
#define HUX_SRC_PVS_INTERNAL_H

extern "C" {
extern const char hux_pvs_file_id__[];
extern const char hux_buffer_pvs_id__[];
}

#endif
