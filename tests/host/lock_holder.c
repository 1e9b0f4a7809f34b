/*
 * A core written by a user, as vexa-platform(1) tells it to share the
 * switch: it loads a driver library, takes the switch's hardware lock with
 * the library's vexa_shlock_global_take(), says "held" on standard output
 * and keeps the lock until its standard input ends, then gives it back with
 * vexa_shlock_global_give() and says "given".
 *
 *   lock_holder LIBRARY
 *
 * The library is loaded with lazy binding: the five core functions it
 * leaves undefined are never called here.
 */
#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: lock_holder LIBRARY\n");
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_LAZY | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "lock_holder: %s\n", dlerror());
        return 1;
    }
    int (*take)(void) = (int (*)(void))dlsym(library, "vexa_shlock_global_take");
    int (*give)(void) = (int (*)(void))dlsym(library, "vexa_shlock_global_give");
    if (take == NULL || give == NULL) {
        fprintf(stderr, "lock_holder: %s exports no global lock\n", argv[1]);
        return 1;
    }
    take();
    printf("held\n");
    fflush(stdout);
    char buf[64];
    while (read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
    give();
    printf("given\n");
    return 0;
}
