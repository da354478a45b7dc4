/* export_floor.c: the floor under `stepbeat export OUT.wav`: a process that writes the same
 * bytes to the same disk the way the export does, and nothing else. It reads a WAV the
 * app wrote (REFERENCE) into memory, then writes it to OUT in the export's blocks (8192
 * stereo 16-bit frames), asks the kernel to start writing back every 16 blocks, flushes
 * the file to the disk, renames it into place and flushes the folder. What an export does
 * beyond this (start-up, the sounds, the app's frames, the mix, the conversion to 16 bits)
 * is what it costs over the floor.
 *
 * usage: export_floor REFERENCE OUT
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBlock = 8192 * 2 * 2, kWritebackBlocks = 16 };

static int fail(const char* what, const char* path) {
    fprintf(stderr, "export_floor: %s %s: %s\n", what, path, strerror(errno));
    return 1;
}

static int read_all(const char* path, char** data, size_t* size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return -1;
    *size = (size_t)st.st_size;
    *data = malloc(*size ? *size : 1);
    size_t got = 0;
    while (*data && got < *size) {
        const ssize_t n = read(fd, *data + got, *size - got);
        if (n <= 0) break;
        got += (size_t)n;
    }
    close(fd);
    return *data && got == *size ? 0 : -1;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: export_floor REFERENCE OUT\n");
        return 2;
    }
    char* data = NULL;
    size_t size = 0;
    if (read_all(argv[1], &data, &size) != 0) return fail("cannot read", argv[1]);
    char temp[4096];
    snprintf(temp, sizeof temp, "%s.floor-%ld.tmp", argv[2], (long)getpid());
    const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create", temp);
    size_t done = 0;
    long blocks = 0;
    while (done < size) {
        const size_t want = size - done < kBlock ? size - done : kBlock;
        const ssize_t n = write(fd, data + done, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("cannot write", temp);
        done += (size_t)n;
        if (++blocks % kWritebackBlocks == 0) sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    if (fsync(fd) != 0 || close(fd) != 0) return fail("cannot flush", temp);
    if (rename(temp, argv[2]) != 0) return fail("cannot rename", temp);
    char dir[4096];
    snprintf(dir, sizeof dir, "%s", argv[2]);
    const int dfd = open(dirname(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    free(data);
    return 0;
}
