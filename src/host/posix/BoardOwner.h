// BoardOwner is the account a run works as, and the board directory it works
// in. Root, in a board directory that belongs to another user, takes that
// user's uid, gid and groups before it opens any of the board's files (as
// logrotate's su does), so that every file the run creates is that user's and
// no link the user plants can make root write anywhere. Root in a directory of
// its own works as root only when nobody else may write that directory or its
// QUILLBAY.DAT; anyone else stays who it is.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quillbay {

class BoardOwner {
 public:
  // Makes the board directory the working directory and decides who works
  // there. The directory is the working directory after each of directories
  // in turn (each relative to the one before, links followed, as chdir takes
  // them), held open as one descriptor from the moment it is found: what is
  // decided on is what the run uses, whatever takes its name meanwhile. For a
  // process running as root, the decision looks at the directory and at
  // QUILLBAY.DAT (links followed, its name found without regard to case) and
  // reads nothing of the board. Raises a Failure when a directory cannot be
  // changed to ("change to directory <given>"), and for root, naming the
  // directory or QUILLBAY.DAT, what is wrong and the ways out, when root owns
  // the directory and an account other than root may write it or
  // QUILLBAY.DAT, or when another user owns the directory and a third account
  // owns QUILLBAY.DAT.
  static BoardOwner enter(const std::vector<std::string>& directories);

  // Takes the groups, the gid and the uid, in that order, and checks that root
  // cannot be taken back; raises a Failure naming the step that the host
  // refused. Does nothing when nothing switches.
  void become() const;
  // "user sysop (uid 1000, gid 1000)"; "uid 4242 (no account entry), gid 100".
  std::string description() const;

 private:
  // Who works in the board directory open as directory, named path; raises
  // the refusals that enter() describes.
  static BoardOwner decide(int directory, const std::string& path);

  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::vector<gid_t> groups_;
  std::string name_;  // empty: no account entry
  bool switches_ = false;
};

}  // namespace quillbay
