/*
 * A diagnostic program built against the installed public headers with the
 * installed pkg-config file (C11): it loads a driver library as a core does,
 * reads the platform name, the object list and one fan record, and prints
 * them. It serves the five core functions as a core that runs no
 * management: each reports that it serves nothing.
 */
#include <dlfcn.h>
#include <stdio.h>

#include "hux/api.h"
#include "vexa/core.h"
#include "vexa/records.h"
#include "vexa/status.h"
#include "x86_64_tarn_m71_q5/fans.h"

HUX_API int vexa_thermal_info_get(oid id, thermal_info_record *info)
{
    (void)id, (void)info;
    return ST_UNSUPPORTED;
}
HUX_API int vexa_fan_info_get(oid id, fan_info_record *info)
{
    (void)id, (void)info;
    return ST_UNSUPPORTED;
}
HUX_API int vexa_psu_info_get(oid id, psu_info_record *info)
{
    (void)id, (void)info;
    return ST_UNSUPPORTED;
}
HUX_API int vexa_fan_rpm_set(oid id, int rpm)
{
    (void)id, (void)rpm;
    return ST_UNSUPPORTED;
}
HUX_API int vexa_led_mode_set(oid id, int mode)
{
    (void)id, (void)mode;
    return ST_UNSUPPORTED;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (lib == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    const char *(*platform_get)(void) = (const char *(*)(void))dlsym(lib, "vexa_sysi_platform_get");
    int (*oids_get)(oid *, int) = (int (*)(oid *, int))dlsym(lib, "vexa_sysi_oids_get");
    int (*fan_get)(oid, fan_info_record *) =
        (int (*)(oid, fan_info_record *))dlsym(lib, "vexa_fani_info_get");
    if (platform_get == NULL || oids_get == NULL || fan_get == NULL) {
        fprintf(stderr, "not a platform driver library\n");
        return 1;
    }
    oid oids[64] = {0};
    oids_get(oids, 64);
    int count = 0;
    while (count < 64 && oids[count] != 0)
        ++count;
    fan_info_record fan;
    const int rv = fan_get(OID_MAKE(OID_TYPE_FAN, 1), &fan);
    printf("platform %s\nobjects %d\nfan 1 %d %s %d RPM\n", platform_get(), count, rv,
           fan.hdr.description, fan.rpm);
    return 0;
}
