/*
 * Pages add to pending_ and then call sendWhenFull(); send() empties it only after the output has
 * accepted the bytes.
 */
#include "view/StreamedPage.h"

#include <cstddef>

#include "host/Failure.h"

namespace quillbay {

namespace {

constexpr std::size_t kSendAt = 16 * 1024;

}  // namespace

void StreamedPage::sendWhenFull() {
  if (pending_.size() >= kSendAt) send();
}

void StreamedPage::send() {
  if (pending_.empty()) return;
  if (!out_.send(pending_)) throw Failure("write standard output", "the output refused the bytes");
  pending_.clear();
}

}  // namespace quillbay
