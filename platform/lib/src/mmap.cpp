// Physical memory mapped through /dev/mem.
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "vexa/internal/unique_fd.hpp"
#include "vexa/mmap.h"
#include "vexalib_log.hpp"

// Maps physical memory for shared reading and writing and returns its address, or nullptr after
// logging the failure. The physical address must be a multiple of the page size, or mmap() refuses
// it.
extern "C" HUX_API void *vexa_mmap(uint64_t physical_address, uint32_t size, const char *name)
{
    // Always one page more than the whole pages in size.
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, size 100 gives 4096 bytes and size 4096 gives 8192.
    const size_t length = page * (size / page + 1);

    void *addr;
    int err;
    {
        vexa::internal::unique_fd fd(::open("/dev/mem", O_RDWR | O_SYNC));
        if (!fd.valid()) {
            VEXALIB_ERROR("open(/dev/mem) failed: %{errno}", errno);
            return nullptr;
        }
        // The mapping outlives the descriptor.
        addr = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(),
                      static_cast<off_t>(physical_address));
        // Saved before the descriptor closes, since close() may change errno.
        err = errno;
    }
    if (addr == MAP_FAILED) {
        VEXALIB_ERROR("mmap() pa=0x%llx size=%d name=%s failed: %{errno}",
                      static_cast<unsigned long long>(physical_address), static_cast<int>(size),
                      name, err);
        return nullptr;
    }
    return addr;
}
