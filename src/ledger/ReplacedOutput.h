// ReplacedOutput is a display file replaced whole at each run (the report), as
// an output of the ledger: the new file is written beside its place by a
// TextWriter, and its mark is its size, its fingerprint and the identity of the
// file it replaces, its device and inode ("bytes=4213 fingerprint=00000000000000ff
// replaced=2049-131078",
// "replaced=none" when there was none). Once put in place the file under the
// name is another one than that, with those bytes.
#pragma once

#include <string>
#include <string_view>

#include "host/BoardDirectory.h"
#include "host/DosName.h"
#include "host/FileSystem.h"
#include "ledger/LedgerOutput.h"
#include "textio/TextWriter.h"

namespace quillbay {

class ReplacedOutput final : public LedgerOutput {
 public:
  // writer holds the new file, opened to replace place. Every argument must
  // outlive the output.
  ReplacedOutput(std::string key, TextWriter& writer, DosName place, FileSystem& files,
                 BoardDirectory& board)
      : key_(std::move(key)),
        writer_(writer),
        place_(std::move(place)),
        files_(files),
        board_(board) {}

  std::string key() const override { return key_; }
  std::string prepare(std::string_view run) override;
  // Writes out the rest of the file and renames it in (TextWriter::commit).
  void put() override;
  // A mark without "replaced" (written by an earlier version) stands when the
  // file in place has its size and fingerprint.
  bool stands(std::string_view mark) override;
  void settle(std::string_view) override {}
  void finish(bool stood) override;

 private:
  std::string key_;
  TextWriter& writer_;
  DosName place_;
  FileSystem& files_;
  BoardDirectory& board_;
};

}  // namespace quillbay
