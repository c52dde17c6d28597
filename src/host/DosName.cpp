/*
 * Joins the drive, then hostPrefix, then parts, each part behind a backslash.
 */
#include "host/DosName.h"

namespace quillbay {

std::string DosName::text() const {
  std::string out;
  out += drive;
  out += ':';
  for (const std::string& part : hostPrefix) {
    out += '\\';
    out += part;
  }
  for (const std::string& part : parts) {
    out += '\\';
    out += part;
  }
  // With no parts, the root still needs its backslash.
  if (hostPrefix.empty() && parts.empty()) out += '\\';
  return out;
}

}  // namespace quillbay
