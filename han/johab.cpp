// HAN: run-time UTF-8 to Johab conversion for tools.
#include "han/johab.h"

// Runs the decoder and code mapping of the _johab literals over run-time text.
std::string Utf8ToJohab(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const johab::Utf8Char c = johab::DecodeUtf8(text);
    const std::uint16_t code = c.size == 0 ? 0 : johab::FromUnicode(c.code);
    if (code == 0) {
      out += '?';
    } else {
      johab::PutBytes(code, [&](char b) { out += b; });
    }
    // A malformed sequence drops one byte, so the loop still advances: E3 41 gives '?' then 'A'.
    text.remove_prefix(c.size == 0 ? 1 : c.size);
  }
  return out;
}
