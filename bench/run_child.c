/* run_child.c: one child process measured from a parent that is small itself.
 * A child's peak resident memory, as the kernel counts it (wait4's ru_maxrss), includes
 * the memory of the process it was forked from until its exec: measured from Python it
 * reads Python's size. This parent is a few hundred kilobytes, so the figure is the
 * program's own. The wall time is taken around fork, exec and wait, here.
 *
 * usage: run_child COMMAND [ARG]...
 * The command's output goes to /dev/null (its errors pass through); one line on stdout:
 *   wall_ms cpu_ms peak_kb exit_status
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: run_child COMMAND [ARG]...\n");
        return 2;
    }
    const double start = now_ms();
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    struct rusage use;
    if (wait4(pid, &status, 0, &use) != pid) return 1;
    const double wall = now_ms() - start;
    const double cpu = (double)(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
                       (double)(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
    printf("%.3f %.3f %ld %d\n", wall, cpu, use.ru_maxrss,
           WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
