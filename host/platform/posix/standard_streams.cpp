#include "host/platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace mirl::platform {

// A pipe whose reader left would raise SIGPIPE and kill the process; and a closed standard
// descriptor would be taken by the next file opened, such as the D-Bus socket, where a line
// printed to it would land in the middle of bus traffic.
void make_standard_streams_safe() {
  std::signal(SIGPIPE, SIG_IGN);  // NOLINT(cert-err33-c): nothing to do if it fails
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number, which is the one just found closed.
    const int placeholder = open("/dev/null", O_RDWR | O_CLOEXEC);  // NOLINT(*-vararg)
    if (placeholder != -1 && placeholder != descriptor) close(placeholder);
  }
}

}  // namespace mirl::platform
