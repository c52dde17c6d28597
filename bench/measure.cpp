// measure runs one command and prints its wall time in seconds, its peak
// resident size in KiB and its exit status (128 + the signal when one ended it):
//   measure [-o FILE] -- PROGRAM [ARGUMENT...]
// The command's standard input is /dev/null and its standard output goes to FILE
// (default /dev/null); standard error is kept.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int usage() {
  std::fprintf(stderr, "usage: measure [-o FILE] -- PROGRAM [ARGUMENT...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* output = "/dev/null";
  int first = 1;
  if (first + 1 < argc && std::strcmp(argv[first], "-o") == 0) {
    output = argv[first + 1];
    first += 2;
  }
  if (first >= argc || std::strcmp(argv[first], "--") != 0 || first + 1 >= argc) return usage();
  char** command = argv + first + 1;

  const double start = seconds();
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("measure: fork");
    return 1;
  }
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) {
      std::perror("measure: redirect");
      ::_exit(127);
    }
    ::close(in);
    ::close(out);
    ::execvp(command[0], command);
    std::fprintf(stderr, "measure: %s: %s\n", command[0], std::strerror(errno));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("measure: wait4");
      return 1;
    }
  }
  const double wall = seconds() - start;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.6f %ld %d\n", wall, usage.ru_maxrss, code);
  return 0;
}
