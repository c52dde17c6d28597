/*
 * Lays out the report from top to bottom through one TextWriter. Opening it, for real or for
 * counting, writes the header; names then gather in nameRow_ and go out a row at a time, and
 * finish() flushes the rest and adds the footer. The calls must come in that order, since each
 * part is written straight after the one before. Nothing here commits the file.
 */
#include "report/ReportWriter.h"

#include <string>

#include "host/Failure.h"
#include "host/Glyph.h"
#include "report/Banner.h"
#include "textio/NameRules.h"

namespace quillbay {

namespace {

constexpr std::size_t kRuleWidth = 79;
constexpr int kBlankLines = 4;

}  // namespace

std::string ReportWriter::fileName(std::string_view reportBase) {
  std::string name(reportBase);
  name += ".BBS";
  return name;
}

ReportWriter::ReportWriter(FileSystem& files, ClockText& clockText, Progress& progress)
    : files_(files), clockText_(clockText), progress_(progress), writer_(files) {}

// The check comes before openOutput(), so a refused report leaves no new file behind. Names left
// over from an earlier report are dropped first.
void ReportWriter::open(std::string_view reportBase, const std::vector<const BoardFile*>& inputs) {
  for (std::string& name : nameRow_) name.clear();
  const std::string name = fileName(reportBase);
  checkReplaceable(files_, reportBase, inputs);
  writer_.openOutput(name);
  writeHeader(name);
}

void ReportWriter::openCounting(std::string_view reportBase) {
  for (std::string& name : nameRow_) name.clear();
  writer_.openCounting();
  writeHeader(fileName(reportBase));
}

void ReportWriter::writeHeader(const std::string& name) {
  progress_.show(name);
  // The reading is kept so that headerReading() gives the very moment whose date is printed, even
  // if midnight passes during the run.
  headerReading_ = clockText_.reading();
  const std::string shortDate = ClockText::shortDate(headerReading_);

  writer_.writeLine("@CLS@ @NOSTOP@");
  progress_.tick();
  writer_.write("@09@");
  writer_.writeLine(std::string(kRuleWidth, Glyph::kDoubleHorizontal));
  progress_.tick();
  writer_.write("@0E@ These files were downloaded on ");
  writer_.write(shortDate);
  writer_.writeLine(" from: @0F@ @BBS@");
  progress_.tick();
  writer_.write("@09@");
  writer_.write(std::string(kRuleWidth, Glyph::kSingleHorizontal));
  // The code at the end of the rule colours the name rows below, which carry none themselves.
  writer_.writeLine("@0A@");
  progress_.tick();
}

void ReportWriter::checkReplaceable(FileSystem& files, std::string_view reportBase,
                                    const std::vector<const BoardFile*>& inputs) {
  // A report put in place of an input would destroy it (a base of ACTIVITY with
  // an extension BBS listed in QUILLBAY.DAT, a link planted under the report's
  // name).
  const DosName report = NameRules::canonical(fileName(reportBase), files, "create");
  for (const BoardFile* input : inputs) {
    // A name that the rules refuse names no file.
    if (input->found == BoardFile::Found::Refused) continue;
    if (files.sameFile(report, input->dos)) {
      throw Failure("create " + report.text(), "it is " + input->given + ", an input of the run",
                    files.hostPath(report));
    }
  }
  // Comes after the inputs, so that a clash with one of them is reported under that input's name.
  files.checkReplaceable(report);
}

void ReportWriter::addName(std::string_view name) {
  // Storing the empty text leaves a slot free, so an empty name only counts
  // once slots 1 to 4 are taken.
  std::size_t slot = 0;
  while (slot + 1 < nameRow_.size() && !nameRow_[slot].empty()) ++slot;
  nameRow_[slot].assign(name);
  // Slots 0 to 3 only wait; filling slot 4 makes 5 < 5 false and sends the row out.
  if (slot + 1 < nameRow_.size()) return;
  writeRow();
  progress_.tick();
}

// A partial row passes through all five slots too, its free ones as empty texts. Clearing them
// afterwards matters, as addName() knows a free slot by its being empty.
void ReportWriter::writeRow() {
  for (std::size_t slot = 0; slot + 1 < nameRow_.size(); ++slot) writer_.writeZoned(nameRow_[slot]);
  writer_.writeLine(nameRow_.back());
  for (std::string& name : nameRow_) name.clear();
}

void ReportWriter::finish(std::uint64_t downloadTotal, std::string_view time12) {
  if (downloadTotal != 0) {
    progress_.tick();
    // Slots fill from the front, so an empty first one means that nothing waits: after 10 names no
    // row is added, after 12 the last two are written.
    if (!nameRow_.front().empty()) writeRow();
  } else {
    for (int i = 0; i < kBlankLines; ++i) writer_.writeLine(" ");
    writer_.writeLine("            NO DOWNLOADS YET TODAY!");
    for (int i = 0; i < kBlankLines; ++i) writer_.writeLine(" ");
  }

  progress_.tick();
  writer_.write("@09@");
  writer_.writeLine(std::string(kRuleWidth, Glyph::kSingleHorizontal));
  progress_.tick();
  progress_.tick();
  writer_.write(" @0B@A total of@0C@");
  writer_.writeNumber(downloadTotal);
  writer_.write("@0B@files have been downloaded as of ");
  writer_.writeLine(time12);
  progress_.tick();

  for (const std::string& line : Banner::lines(Banner::kReportTitle)) {
    writer_.writeLine(line);
    progress_.tick();
  }

  writer_.writeLine("@PAUSE@");
}

void ReportWriter::close() { writer_.close(); }

}  // namespace quillbay
