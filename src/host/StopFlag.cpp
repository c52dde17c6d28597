#include "host/StopFlag.h"

#include "host/Failure.h"

namespace quillbay {

void StopFlag::interrupt() const { throw Interrupted(pending()); }

}  // namespace quillbay
