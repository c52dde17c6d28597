// Failure is the one exception type of the system: it names what failed, why,
// and the host's error number when the host refused, and, for a file, the file's
// DOS name and the host path where the operation failed. It is raised by any
// operation that cannot do its work and caught once, at the top of the run.
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace quillbay {

// The host's error number of a refusal (ENOENT, EACCES, ...).
struct HostError {
  int code;
};

class Failure : public std::runtime_error {
 public:
  // what: the operation and its object ("open ACTIVITY.001"); reason: why, in
  // the system's own words ("end of data"). No host error: code() is 0.
  Failure(const std::string& what, const std::string& reason) : Failure(what, reason, 0, {}) {}
  // The same for a file that reached the host: hostPath is the host's name of
  // the file, or of the directory along the way that stopped the operation.
  Failure(const std::string& what, const std::string& reason, std::string hostPath)
      : Failure(what, reason, 0, std::move(hostPath)) {}
  // A refusal by the host: the reason is the host's words for error.
  Failure(const std::string& what, HostError error)
      : Failure(what, std::strerror(error.code), error.code, {}) {}
  Failure(const std::string& what, HostError error, std::string hostPath)
      : Failure(what, std::strerror(error.code), error.code, std::move(hostPath)) {}
  // cause again as the failure of another operation: its reason, code and host
  // path kept.
  Failure(const std::string& what, const Failure& cause)
      : Failure(what, cause.reason_, cause.code_, cause.hostPath_) {}

  const std::string& operation() const { return operation_; }
  const std::string& reason() const { return reason_; }
  // The host's error number; 0 when the host did not refuse (a name the rules
  // refuse, the end of the data, a report that would replace an input).
  int code() const { return code_; }
  // Empty when the operation never reached a host file (a name the rules
  // refuse, a drive that does not exist, the clock).
  const std::string& hostPath() const { return hostPath_; }

 private:
  Failure(const std::string& what, const std::string& reason, int code, std::string hostPath)
      : std::runtime_error(what + (hostPath.empty() ? "" : ": " + hostPath) + ": " + reason),
        operation_(what),
        reason_(reason),
        code_(code),
        hostPath_(std::move(hostPath)) {}

  std::string operation_;
  std::string reason_;
  int code_ = 0;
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
