// Failure is the one exception type of the system: it names what failed and the
// host's reason. It is raised by any operation that cannot do its work and caught
// once, at the top of the run.
#pragma once

#include <stdexcept>
#include <string>

namespace quillbay {

class Failure : public std::runtime_error {
 public:
  // what: the operation and its object ("open ACTIVITY.001"); reason: why, in
  // the host's words ("No such file or directory").
  Failure(const std::string& what, const std::string& reason)
      : std::runtime_error(what + ": " + reason), operation_(what), reason_(reason) {}

  const std::string& operation() const { return operation_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string operation_;
  std::string reason_;
};

// Raised when SIGINT or SIGTERM asked the run to stop; carries the signal.
class Interrupted : public std::exception {
 public:
  explicit Interrupted(int signal) : signal_(signal) {}
  int signal() const { return signal_; }
  const char* what() const noexcept override { return "interrupted"; }

 private:
  int signal_;
};

}  // namespace quillbay
