#include "view/HtmlPage.h"

#include "host/Cp437.h"

namespace quillbay {

namespace {

// The VGA text palette, in IBM colour order.
constexpr std::string_view kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// A page parser drops the line end right after <pre>, so the file's own first
// line end survives.
constexpr std::string_view kScreenOpen = "<pre class=\"screen\">\n";
constexpr std::string_view kScreenClose = "</pre>\n";

// Appends the glyph of byte, escaped for HTML text and attribute values.
void appendGlyph(std::string& out, unsigned char byte) {
  switch (byte) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += Cp437::utf8(byte);
  }
}

// Text from the command line: UTF-8 kept, control bytes as glyphs, escaped.
std::string escapeText(std::string_view text) {
  std::string out;
  for (char c : Cp437::controlsAsGlyphs(text)) {
    // The text is UTF-8 here, so just these four ASCII characters go through appendGlyph; a byte
    // of a longer character would come out as a separate code page 437 glyph.
    if (c == '&' || c == '<' || c == '>' || c == '"') {
      appendGlyph(out, static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out;
}

// The line height is a little below the height of a monospace font's box
// glyphs (1.13 em in Liberation Mono and Courier New, 1.16 in DejaVu Sans
// Mono), so that the frame's rows join and coloured rows touch.
std::string styleSheet() {
  std::string css =
      "body { background: #000000; color: #aaaaaa; margin: 1em; }\n"
      "pre.screen { font-family: \"DejaVu Sans Mono\", \"Courier New\", monospace; "
      "line-height: 1.125; margin: 0 0 2em 0; background: #000000; color: #aaaaaa; }\n";
  for (int i = 0; i < 16; ++i) {
    const std::string n = std::to_string(i);
    const std::string value(kPalette[i]);
    css +=
        ".f" + n + " { color: " + value + "; } .b" + n + " { background-color: " + value + "; }\n";
  }
  return css;
}

}  // namespace

// The board's name is escaped once here, so boardName() can append it as it is.
HtmlPage::HtmlPage(TerminalSink& out, std::string_view title, std::string_view boardName)
    : StreamedPage(out), boardName_(escapeText(boardName)) {
  pending_ =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      escapeText(title) + "</title>\n<style>\n" + styleSheet() + "</style>\n</head>\n<body>\n";
  pending_ += kScreenOpen;
}

void HtmlPage::glyph(unsigned char byte) {
  beforeText();
  appendGlyph(pending_, byte);
  sendWhenFull();
}

void HtmlPage::lineEnd() {
  beforeText();
  pending_ += '\n';
  sendWhenFull();
}

void HtmlPage::clear() {
  closeSpan();
  // A clear at the start, or a second one in a row, adds no empty block. The colour outlives a
  // clear: the next text opens a new span with it.
  if (screenEmpty_) return;
  pending_ += kScreenClose;
  pending_ += kScreenOpen;
  screenEmpty_ = true;
}

void HtmlPage::colour(Colour colour) {
  // Ending the span here makes the next text open one in the new colour; of two colours in a row,
  // the first leaves no trace.
  closeSpan();
  colour_ = colour;
  coloured_ = true;
  sendWhenFull();
}

void HtmlPage::boardName() {
  if (boardName_.empty()) return;
  beforeText();
  pending_ += boardName_;
  sendWhenFull();
}

bool HtmlPage::pause() { return true; }

void HtmlPage::finish() {
  closeSpan();
  pending_ += kScreenClose;
  pending_ += "</body>\n</html>\n";
  send();
}

void HtmlPage::beforeText() {
  screenEmpty_ = false;
  // Text before the first colour gets no span and takes the colours of the pre block.
  if (spanOpen_ || !coloured_) return;
  // The mask keeps the number within the 16 classes of the style sheet; foreground 14 on
  // background 1 gives "f14 b1".
  pending_ += "<span class=\"f" + std::to_string(colour_.foreground & 15) + " b" +
              std::to_string(colour_.background & 15) + "\">";
  spanOpen_ = true;
}

void HtmlPage::closeSpan() {
  if (!spanOpen_) return;
  pending_ += "</span>";
  spanOpen_ = false;
}

}  // namespace quillbay
