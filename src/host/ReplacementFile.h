// ReplacementFile is a new file that is to take the place of another. The host
// writes it beside that file under a name no DOS name can take, so no reader
// and no other run ever mistakes it for the file it replaces. commit() puts it
// in place whole; every other ending (close, destruction, a failed commit)
// removes it and leaves the earlier file as it was, or absent.
#pragma once

#include "host/File.h"

namespace quillbay {

class ReplacementFile : public File {
 public:
  // Makes the written bytes durable, closes the file and gives it the name it
  // replaces in one step, then makes that step durable. Raises when a step
  // before the rename fails, having removed the new file. A file closed or
  // committed before raises.
  virtual void commit() = 0;
  // A trial of commit() that does not take the name: does to the new file what
  // commit() would before its rename (the earlier file's attributes given),
  // looks whether the earlier file would let the rename replace it, then
  // removes the new file. Raises what commit() would raise; the earlier file
  // stays as it was either way. A file closed or committed before raises.
  virtual void rehearse() = 0;
  // close() of a file not committed removes it; the destructor does the same.
};

}  // namespace quillbay
