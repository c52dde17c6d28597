// DosName is a file name in its canonical DOS form, as the name rules of the text
// files make it: a drive letter, the parts of that drive's current directory kept
// as the host gave them, and the parts the name added, in upper case and 8.3 form.
#pragma once

#include <string>
#include <vector>

namespace quillbay {

struct DosName {
  char drive = 'C';
  // Parts of the current directory that the name did not climb out of, exactly
  // as the host reported them (not folded, not checked). Empty for a name that
  // starts at the root.
  std::vector<std::string> hostPrefix;
  // Parts the name added: upper case, base of at most 8 and extension of at
  // most 3 characters. Never empty for a name that opens a file.
  std::vector<std::string> parts;
  // Whether the name is relative to the drive's current directory; then
  // hostPrefix is that directory less the last `climbed` parts, which ".." took
  // off, and a host may start from its current directory rather than the root.
  bool relative = false;
  std::size_t climbed = 0;

  // "C:\BBS\DAILYDL.BBS" style text, for messages. Host parts are shown as given.
  std::string text() const;
};

}  // namespace quillbay
