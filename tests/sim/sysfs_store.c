/* Stores a sysfs attribute as the driver libraries do (open, write, close)
 * and reads others right after, for the launcher tests.
 *
 *   sim_sysfs_store FILE TEXT [READ...]
 *
 * Stores TEXT and a line end, in one write, as echo does.
 * Prints the first line of each READ, or "missing" when it cannot be opened.
 * Exits with 1 when the store itself fails. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    char text[256];
    int n = snprintf(text, sizeof text, "%s\n", argv[2]);
    if (n < 0 || (size_t)n >= sizeof text)
        return 2;
    int fd = open(argv[1], O_WRONLY);
    if (fd < 0 || write(fd, text, (size_t)n) != n || close(fd) != 0) {
        perror(argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        FILE *f = fopen(argv[i], "r");
        char line[256] = "";
        if (f == NULL) {
            puts("missing");
            continue;
        }
        if (fgets(line, sizeof line, f) != NULL)
            line[strcspn(line, "\n")] = '\0';
        fclose(f);
        puts(line);
    }
    return 0;
}
