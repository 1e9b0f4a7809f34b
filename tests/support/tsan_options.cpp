// Thread-sanitizer options of test programs whose threads open bus nodes
// and sysfs files at the same moment on the virtual chassis: the
// suppressions of tsan-umockdev-preload.supp, on top of those the chassis
// library carries for GLib and umockdev. Compiled to nothing in other
// builds.
#if defined(__SANITIZE_THREAD__)
extern "C" const char *__tsan_default_options()
{
    return "suppressions=" VEXA_TSAN_SUPPRESSIONS;
}
#endif
