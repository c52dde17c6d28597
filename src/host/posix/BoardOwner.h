// BoardOwner is the account a run works as. Root, started in a board directory
// that belongs to another user, takes that user's uid, gid and groups before it
// opens any of the board's files (as logrotate's su does), so that every file
// the run creates is that user's and no link the user plants can make root
// write anywhere. Anyone else, and root in a directory of its own, stays who
// it is.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quillbay {

class BoardOwner {
 public:
  // Who a run in the working directory works as: its owner when the process
  // runs as root and the directory belongs to another user (with the groups of
  // the user's account entry, or the directory's group alone when the user has
  // none), the process itself otherwise. Raises a Failure when the working
  // directory cannot be looked at.
  static BoardOwner ofWorkingDirectory();

  // Takes the groups, the gid and the uid, in that order, and checks that root
  // cannot be taken back; raises a Failure naming the step that the host
  // refused. Does nothing when nothing switches.
  void become() const;
  // "user sysop (uid 1000, gid 1000)"; "uid 4242 (no account entry), gid 100".
  std::string description() const;

 private:
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::vector<gid_t> groups_;
  std::string name_;  // empty: no account entry
  bool switches_ = false;
};

}  // namespace quillbay
