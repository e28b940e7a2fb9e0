// bench_measure: the two measurements of scripts/benchmark.sh.
//
//   bench_measure run DIR PROGRAM ARGS...
//       runs PROGRAM in DIR (stdin, stdout and stderr on /dev/null) and prints
//       "SECONDS MAXRSS_KIB EXITCODE": wall time from fork to exit, and the
//       child's peak resident memory.
//   bench_measure floor OUTPUTS INPUT...
//       reads every INPUT from start to end in 256 KiB reads, then for each
//       line "BYTES PATH" of the file OUTPUTS writes BYTES bytes in 256 KiB
//       writes to a new file beside PATH, starting its write-back
//       (sync_file_range) as soon as it is written; once all are written,
//       flushes each in turn (fdatasync), then renames each over its PATH;
//       prints "SECONDS" of that work: the least a run can take that reads those inputs
//       and replaces files of those sizes durably, no name ever pointing at
//       data that is not on the disk. One flush per file after the last
//       write is the cheapest durable way: the flushes of files whose data
//       is already on its way wait for little more than one journal commit,
//       and syncfs would also wait for every other program's writes on the
//       file system (and before Linux 5.8 not report a write-back error).
//       The benchmark times the floor as a whole process through `run`, as
//       it times a run.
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

constexpr std::size_t kBufferSize = 256 * 1024;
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

// Writes the new file beside `path` whole and starts its write-back; returns
// its descriptor, still open for the flush.
int WriteNewFile(const char* path, char* temporary, std::size_t room, long long bytes) {
    std::snprintf(temporary, room, "%s.%ld.tmp", path, static_cast<long>(getpid()));
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) Fail("create", temporary);
    while (bytes > 0) {
        const std::size_t part = bytes < static_cast<long long>(sizeof g_Buffer) ? static_cast<std::size_t>(bytes)
                                                                              : sizeof g_Buffer;
        const ssize_t written = write(fd, g_Buffer, part);
        if (written <= 0) Fail("write", temporary);
        bytes -= written;
    }
    if (sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) != 0) Fail("start the write-back of", temporary);
    return fd;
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
    static int fds[4096];
    static char temporaries[4096][4200];
    for (int i = 0; i < fileCount; ++i)
        fds[i] = WriteNewFile(files[i].Path, temporaries[i], sizeof temporaries[i], files[i].Bytes);
    for (int i = 0; i < fileCount; ++i) {
        if (fdatasync(fds[i]) != 0) Fail("flush", temporaries[i]);
        if (close(fds[i]) != 0) Fail("close", temporaries[i]);
    }
    for (int i = 0; i < fileCount; ++i)
        if (rename(temporaries[i], files[i].Path) != 0) Fail("rename", temporaries[i]);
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
