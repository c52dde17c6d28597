// Runs any sequence of screen operations (write, writeLine, tabTo with any n,
// moveTo, setColour, resetTo, clear) and checks after each one that the cursor
// and every cell stay within the 80 x 25 grid with colours of the palette, that
// row 25 changes only by clearing, and that the screen agrees with a plain model
// of the placement, wrapping, tabbing and scrolling rules kept here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "console/Screen.h"
#include "console/ScreenOutput.h"
#include "testing/FakeClock.h"
#include "testing/ScriptedKeys.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Sees every state the screen hands over; the cursor must always be a writing
// position of the text area (column 81 stands for past the end of the row).
class CheckingDisplay : public quillbay::ScreenOutput {
 public:
  void changed(const quillbay::Grid&, int row, int column) override { checkCursor(row, column); }
  void present(const quillbay::Grid&, int row, int column) override { checkCursor(row, column); }

 private:
  static void checkCursor(int row, int column) {
    check(row >= 1 && row <= 24 && column >= 1 && column <= 81);
  }
};

// The screen rules, one cell at a time.
struct ScreenModel {
  quillbay::Grid cells{};
  quillbay::Colour colour{7, 0};
  int row = 1;
  int column = 1;

  void endLine() {
    column = 1;
    if (row < 24) {
      ++row;
      return;
    }
    for (int r = 0; r < 23; ++r) cells[r] = cells[r + 1];
    for (quillbay::Cell& cell : cells[23]) cell = {' ', colour};
  }
  void put(unsigned char byte) {
    if (column == 81) endLine();
    cells[row - 1][column - 1] = {byte, colour};
    ++column;
  }
  void write(const std::string& text) {
    std::size_t free = static_cast<std::size_t>(81 - column);
    if (text.size() > free && column != 1) endLine();
    for (char byte : text) put(static_cast<unsigned char>(byte));
  }
  void tabTo(int n) {
    int target = n < 1 ? 1 : n <= 80 ? n : (n - 1) % 80 + 1;
    if (target < column) {
      endLine();
      for (int i = 1; i < target; ++i) put(' ');
    } else {
      while (column < target) put(' ');
    }
  }
  void clear() {
    for (auto& line : cells)
      for (quillbay::Cell& cell : line) cell = {' ', colour};
    row = 1;
    column = 1;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  CheckingDisplay display;
  quillbay::FakeClock clock;
  quillbay::StopFlag stop;
  quillbay::ScriptedKeys keys;
  quillbay::Screen screen(display, clock, stop, keys);
  ScreenModel model;
  std::array<quillbay::Cell, quillbay::kScreenColumns> row25 = screen.cells()[24];

  while (input.remaining_bytes() > 0) {
    bool clears = false;
    switch (input.ConsumeIntegralInRange(0, 6)) {
      case 0: {
        std::string text = input.ConsumeRandomLengthString(300);
        screen.write(text);
        model.write(text);
        break;
      }
      case 1: {
        std::string text = input.ConsumeRandomLengthString(300);
        screen.writeLine(text);
        model.write(text);
        model.endLine();
        break;
      }
      case 2: {
        int n = input.ConsumeIntegral<int>();
        screen.tabTo(n);
        model.tabTo(n);
        break;
      }
      case 3: {
        int row = input.ConsumeIntegralInRange(1, 24);
        int column = input.ConsumeIntegralInRange(1, 80);
        screen.moveTo(row, column);
        model.row = row;
        model.column = column;
        break;
      }
      case 4: {
        int foreground = input.ConsumeIntegralInRange(0, 15);
        int background = input.ConsumeIntegralInRange(0, 7);
        screen.setColour(foreground, background);
        model.colour = {static_cast<std::uint8_t>(foreground),
                        static_cast<std::uint8_t>(background)};
        break;
      }
      case 5: {
        int foreground = input.ConsumeIntegralInRange(0, 15);
        int background = input.ConsumeIntegralInRange(0, 7);
        screen.resetTo(foreground, background);
        model.clear();
        model.colour = {static_cast<std::uint8_t>(foreground),
                        static_cast<std::uint8_t>(background)};
        model.clear();
        clears = true;
        break;
      }
      default:
        screen.clear();
        model.clear();
        clears = true;
        break;
    }

    check(screen.cursorRow() >= 1 && screen.cursorRow() <= 24);
    check(screen.cursorColumn() >= 1 && screen.cursorColumn() <= 81);
    for (const auto& line : screen.cells())
      for (const quillbay::Cell& cell : line)
        check(cell.colour.foreground <= 15 && cell.colour.background <= 7);
    check(screen.cells() == model.cells);
    check(screen.cursorRow() == model.row && screen.cursorColumn() == model.column);
    if (clears) row25 = screen.cells()[24];
    check(screen.cells()[24] == row25);
  }
  return 0;
}
