// Failure is the one exception type of the system: it names what failed and the
// host's reason, and, for a file, the file's DOS name and the host path where the
// operation failed. It is raised by any operation that cannot do its work and
// caught once, at the top of the run.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace quillbay {

class Failure : public std::runtime_error {
 public:
  // what: the operation and its object ("open ACTIVITY.001"); reason: why, in
  // the host's words ("No such file or directory").
  Failure(const std::string& what, const std::string& reason)
      : std::runtime_error(what + ": " + reason), operation_(what), reason_(reason) {}
  // The same for a file that reached the host: hostPath is the host's name of
  // the file, or of the directory along the way that stopped the operation.
  Failure(const std::string& what, const std::string& reason, std::string hostPath)
      : std::runtime_error(what + ": " + hostPath + ": " + reason),
        operation_(what),
        reason_(reason),
        hostPath_(std::move(hostPath)) {}

  const std::string& operation() const { return operation_; }
  const std::string& reason() const { return reason_; }
  // Empty when the operation never reached a host file (a name the rules
  // refuse, a drive that does not exist, the clock).
  const std::string& hostPath() const { return hostPath_; }

 private:
  std::string operation_;
  std::string reason_;
  std::string hostPath_;
};

// Raised when a stop signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) asked the run to
// stop; carries the signal.
class Interrupted : public std::exception {
 public:
  explicit Interrupted(int signal) : signal_(signal) {}
  int signal() const { return signal_; }
  const char* what() const noexcept override { return "interrupted"; }

 private:
  int signal_;
};

}  // namespace quillbay
