/* Plain read()/write() client of an I2C device node, for the launcher tests.
 *
 *   sim_plain_rw DEVICE ADDRESS OP...
 *   OP: "w" HEXBYTE...   one write transfer of the bytes that follow
 *       "r" COUNT        one read transfer; the bytes are printed in hex
 *
 * Prints "write N" / "read N: xx xx .." per transfer, or "error ERRNO". */
#include <errno.h>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    int fd = open(argv[1], O_RDWR);
    if (fd < 0) {
        printf("open error %d\n", errno);
        return 1;
    }
    if (ioctl(fd, I2C_SLAVE, strtoul(argv[2], NULL, 0)) < 0) {
        printf("slave error %d\n", errno);
        return 1;
    }
    unsigned char buf[512];
    for (int i = 3; i < argc;) {
        if (strcmp(argv[i], "w") == 0) {
            size_t n = 0;
            for (++i; i < argc && strcmp(argv[i], "w") != 0 && strcmp(argv[i], "r") != 0; ++i)
                if (n < sizeof buf)
                    buf[n++] = (unsigned char)strtoul(argv[i], NULL, 16);
            ssize_t rc = write(fd, buf, n);
            if (rc < 0)
                printf("error %d\n", errno);
            else
                printf("write %zd\n", rc);
        } else if (strcmp(argv[i], "r") == 0 && i + 1 < argc) {
            size_t n = strtoul(argv[i + 1], NULL, 0);
            if (n > sizeof buf)
                n = sizeof buf;
            i += 2;
            ssize_t rc = read(fd, buf, n);
            if (rc < 0) {
                printf("error %d\n", errno);
                continue;
            }
            printf("read %zd:", rc);
            for (ssize_t k = 0; k < rc; ++k)
                printf(" %02x", buf[k]);
            printf("\n");
        } else {
            return 2;
        }
    }
    close(fd);
    return 0;
}
