// bench_measure: the two measurements of scripts/benchmark.sh.
//
//   bench_measure run DIR PROGRAM ARGS...
//       runs PROGRAM in DIR (stdin, stdout and stderr on /dev/null) and prints
//       "SECONDS MAXRSS_KIB EXITCODE": wall time from fork to exit, and the
//       child's peak resident memory.
//   bench_measure floor OUTPUTS INPUT...
//       reads every INPUT from start to end in 64 KiB reads, then for each
//       line "BYTES PATH" of the file OUTPUTS writes BYTES bytes in 64 KiB
//       writes to a new file beside PATH, flushes it to the disk (fdatasync)
//       and renames it over PATH, and prints "SECONDS": the least a run can
//       take that reads those inputs and replaces files of those sizes the
//       way the generator replaces its outputs, with its own buffer size.
//
// A benchmark tool, not part of the programs: it calls the system directly.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
char g_Buffer[kBufferSize];

[[noreturn]] void Fail(const char* what, const char* name) {
    std::fprintf(stderr, "bench_measure: %s %s: %s\n", what, name, std::strerror(errno));
    std::exit(2);
}

double Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int Run(const char* directory, char** argv) {
    const double start = Now();
    const pid_t child = fork();
    if (child < 0) Fail("fork", argv[0]);
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (chdir(directory) != 0) _exit(126);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) Fail("wait for", argv[0]);
    const double seconds = Now() - start;
    std::printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}

// Replaces the file as the generator replaces an output: a new file beside
// it, written whole, flushed to the disk, closed, and renamed over it.
void ReplaceFile(const char* path, long long bytes) {
    char temporary[4200];
    std::snprintf(temporary, sizeof temporary, "%s.%ld.tmp", path, static_cast<long>(getpid()));
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) Fail("create", temporary);
    while (bytes > 0) {
        const std::size_t part = bytes < static_cast<long long>(sizeof g_Buffer) ? static_cast<std::size_t>(bytes)
                                                                              : sizeof g_Buffer;
        const ssize_t written = write(fd, g_Buffer, part);
        if (written <= 0) Fail("write", temporary);
        bytes -= written;
    }
    if (fdatasync(fd) != 0) Fail("flush", temporary);
    if (close(fd) != 0) Fail("close", temporary);
    if (rename(temporary, path) != 0) Fail("rename", temporary);
}

int Floor(const char* outputs, int inputCount, char** inputs) {
    // The list of outputs is read before the clock starts.
    std::FILE* list = std::fopen(outputs, "r");
    if (list == nullptr) Fail("open", outputs);
    struct Output {
        long long Bytes;
        char Path[4096];
    };
    static Output files[4096];
    int fileCount = 0;
    while (fileCount < 4096 && std::fscanf(list, "%lld %4095s", &files[fileCount].Bytes, files[fileCount].Path) == 2)
        ++fileCount;
    std::fclose(list);

    const double start = Now();
    for (int i = 0; i < inputCount; ++i) {
        const int fd = open(inputs[i], O_RDONLY);
        if (fd < 0) Fail("open", inputs[i]);
        for (;;) {
            const ssize_t count = read(fd, g_Buffer, sizeof g_Buffer);
            if (count < 0) Fail("read", inputs[i]);
            if (count == 0) break;
        }
        close(fd);
    }
    std::memset(g_Buffer, 'x', sizeof g_Buffer);
    for (int i = 0; i < fileCount; ++i) ReplaceFile(files[i].Path, files[i].Bytes);
    std::printf("%.6f\n", Now() - start);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "run") == 0) return Run(argv[2], argv + 3);
    if (argc >= 3 && std::strcmp(argv[1], "floor") == 0) return Floor(argv[2], argc - 3, argv + 3);
    std::fprintf(stderr, "usage: bench_measure run DIR PROGRAM ARGS...\n"
                         "       bench_measure floor OUTPUTS INPUT...\n");
    return 2;
}
