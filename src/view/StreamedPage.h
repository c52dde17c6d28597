// StreamedPage is what the viewer's two pages share: the bytes they gather for
// the output, sent on in pieces of some kilobytes, so that a file of any size
// streams out in the same little memory.
#pragma once

#include <string>

#include "host/TerminalSink.h"
#include "view/AtCodeSink.h"

namespace quillbay {

class StreamedPage : public AtCodeSink {
 protected:
  // out must outlive the page.
  explicit StreamedPage(TerminalSink& out) : out_(out) {}

  // Sends what has gathered once it passes a few kilobytes.
  void sendWhenFull();
  // Sends what has gathered; raises a Failure when the output refuses it.
  void send();

  // The bytes not sent yet.
  std::string pending_;

 private:
  TerminalSink& out_;
};

}  // namespace quillbay
