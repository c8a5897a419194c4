/*
 * Escapes text for XML, converts bytes to and from Base64, and rewrites names by wildcard
 * patterns; the three parts share no state. Results returned as pointers are new[] arrays owned by
 * the caller. The decoders that produce bytes run CheckedSize first and DecodeChecked only after
 * it, since the latter tests nothing itself. MapWildcardName walks the source and target patterns
 * side by side with two CStringTokenizer objects, each split at the wildcard.
 */
#include "core/TextUtilities.h"

#include "core/StringTokenizer.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace Wexel::Core {

// XML escaping ---------------------------------------------------------------------

namespace {

int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsXmlChar(std::uint32_t c) noexcept {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Length of a well-formed "&#x...;" reference at p naming an allowed character; 0 if none.
int ReferenceLength(const char* p) noexcept {
  if (p[0] != '&' || p[1] != '#' || p[2] != 'x') return 0;
  std::uint32_t value = 0;
  int i = 3;
  for (; HexValue(p[i]) >= 0; ++i) {
    value = value * 16 + std::uint32_t(HexValue(p[i]));
    // Checked after each digit, so the next multiplication by 16 cannot overflow 32 bits, however
    // long the digit run.
    if (value > 0x10FFFF) return 0;
  }
  // "&#x41;" stops with i at 5, on the ";", and gives 6; i still at 3 means there were no digits.
  if (i == 3 || p[i] != ';' || !IsXmlChar(value)) return 0;
  return i + 1;
}

}  // namespace

char* EscapeXmlText(const char* text) {
  std::string out;
  if (text) {
    for (const char* p = text; *p;) {
      const unsigned char c = static_cast<unsigned char>(*p);
      // Comes before the switch, which would turn the "&" of a reference into "&amp;". Named
      // entities get no such pass: "&lt;" becomes "&amp;lt;".
      if (const int n = ReferenceLength(p)) {
        out.append(p, std::size_t(n));
        p += n;
        continue;
      }
      switch (c) {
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
        case '\'':
          out += "&apos;";
          break;
        default:
          // Written as references because an XML parser may normalise the raw characters.
          if (c == '\t' || c == '\n' || c == '\r') {
            char reference[8];
            std::snprintf(reference, sizeof reference, "&#x%02X;", c);
            out += reference;
          } else if (c >= 0x20) {
            // Bytes from 0x80 up land here too, so UTF-8 sequences pass unchanged.
            out += char(c);
          }
          break;
      }
      ++p;
    }
  }
  return DuplicateCString(out.c_str());
}

// Base64 ---------------------------------------------------------------------------

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr char kFileSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";
constexpr unsigned char kPad = 64;
constexpr unsigned char kInvalid = 0xFF;

// Values of the standard alphabet for all 256 byte values: bytes above 127 are invalid.
struct DecodeTable {
  unsigned char value[256];
  constexpr DecodeTable() : value() {
    for (auto& v : value) v = kInvalid;
    // The 65th character, "=", gets the value 64, which is kPad, so padding is told apart from
    // both data and kInvalid.
    for (int i = 0; i < 65; ++i)
      value[static_cast<unsigned char>(kStandard[i])] = static_cast<unsigned char>(i);
  }
};
constexpr DecodeTable kDecode;

unsigned char Decode(char c) noexcept { return kDecode.value[static_cast<unsigned char>(c)]; }

char* Encode(const void* bytes, std::int64_t count, const char* alphabet, bool pad) {
  if (!bytes || count <= 0) return DuplicateCString("");
  const auto* in = static_cast<const unsigned char*>(bytes);
  std::string out;
  out.reserve(std::size_t((count + 2) / 3 * 4));
  for (std::int64_t i = 0; i < count; i += 3) {
    const std::int64_t left = count - i;
    // Missing bytes count as 0. The two bytes 0x4D 0x61 give the indexes 19, 22 and 4: "TWE=" with
    // padding, "TWE" without.
    const unsigned b0 = in[i], b1 = left > 1 ? in[i + 1] : 0, b2 = left > 2 ? in[i + 2] : 0;
    out += alphabet[b0 >> 2];
    out += alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    if (left > 1)
      out += alphabet[((b1 & 15) << 2) | (b2 >> 6)];
    else if (pad)
      out += '=';
    if (left > 2)
      out += alphabet[b2 & 63];
    else if (pad)
      out += '=';
  }
  return DuplicateCString(out.c_str());
}

// The decoded size of length characters, or -1 when the text is refused.
std::int64_t CheckedSize(const char* text, std::int64_t length) noexcept {
  if (!text || length < 0 || length % 4 != 0) return -1;
  std::int64_t size = 0;
  for (std::int64_t g = 0; g < length; g += 4) {
    // One character at a time: a terminator (invalid) stops before reading past it.
    unsigned char s[4];
    for (int k = 0; k < 4; ++k)
      if ((s[k] = Decode(text[g + k])) == kInvalid) return -1;
    const unsigned char s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
    if (s0 == kPad || s1 == kPad) return -1;
    const bool last = g + 4 == length;
    if ((s2 == kPad || s3 == kPad) && !last) return -1;
    if (s2 == kPad && s3 != kPad) return -1;
    // A group yields 3 bytes less one per "=": "TWE=" adds 2, "TQ==" adds 1.
    size += 3 - (s3 == kPad) - (s2 == kPad);
  }
  return size;
}

std::int64_t TextLength64(const char* text) noexcept { return text ? std::int64_t(std::strlen(text)) : 0; }

// The text must have passed CheckedSize, and out needs the room it reported. The casts to unsigned
// char drop the high bits that already went into the preceding byte.
void DecodeChecked(unsigned char* out, const char* text, std::int64_t length) noexcept {
  for (std::int64_t g = 0; g < length; g += 4) {
    const unsigned s0 = Decode(text[g]), s1 = Decode(text[g + 1]);
    const unsigned s2 = Decode(text[g + 2]), s3 = Decode(text[g + 3]);
    *out++ = static_cast<unsigned char>((s0 << 2) | ((s1 >> 4) & 3));
    if (s2 != kPad) *out++ = static_cast<unsigned char>(((s2 >> 2) & 15) | (s1 << 4));
    if (s3 != kPad) *out++ = static_cast<unsigned char>((s3 & 63) | (s2 << 6));
  }
}

}  // namespace

char* Base64Encode(const void* bytes, std::int64_t count) { return Encode(bytes, count, kStandard, true); }

char* Base64EncodeFileSafe(const void* bytes, std::int64_t count) {
  return Encode(bytes, count, kFileSafe, false);
}

std::int64_t Base64DecodedSize(const char* text, std::int64_t length) {
  const std::int64_t size = CheckedSize(text, length);
  return size < 0 ? 0 : size;
}

unsigned char* Base64Decode(const char* text, std::int64_t& count) {
  const std::int64_t length = TextLength64(text);
  const std::int64_t size = CheckedSize(text, length);
  // An empty text has size 0 and still gets a non-null array, so null means refusal only.
  if (size < 0) return nullptr;
  auto* out = new unsigned char[std::size_t(size)];
  DecodeChecked(out, text, length);
  count = size;
  return out;
}

unsigned char* Base64DecodeInt(const char* text, int& count) {
  count = 0;
  const std::int64_t length = TextLength64(text);
  const std::int64_t size = CheckedSize(text, length);
  // A size beyond int is refused as well, since the cast below could not hold it.
  if (size < 0 || size > INT_MAX) return nullptr;
  auto* out = new unsigned char[std::size_t(size)];
  DecodeChecked(out, text, length);
  count = static_cast<int>(size);
  return out;
}

std::int64_t Base64DecodeInto(unsigned char* buffer, const char* text) {
  const std::int64_t length = TextLength64(text);
  const std::int64_t size = CheckedSize(text, length);
  if (size <= 0 || !buffer) return 0;
  DecodeChecked(buffer, text, length);
  return size;
}

// Wildcard names -------------------------------------------------------------------

void MapWildcardName(TNCDynamicVector<char>& out, const char* name, const char* sourcePattern,
                     const char* targetPattern, char wildcard, bool single) {
  const std::string text(name ? name : "");
  std::string result;
  CStringTokenizer source(sourcePattern, wildcard);
  CStringTokenizer target(targetPattern, wildcard);
  target.First();
  // An empty source has no tokens to pair, so the target's pieces are joined with nothing for
  // their wildcards: "x.*.y" gives "x..y".
  if (!sourcePattern || !*sourcePattern) {
    for (; !target.IsAtEnd(); target.Next()) result += target.GetTokenText();
    out.Assign(result.c_str());
    return;
  }

  source.First();
  const std::string first(source.GetTokenText());
  // With "a.foo.b", "a.*.b" and "x.*.y", the piece "a." puts read at 2, ".b" is found at 5, and
  // "foo" goes between "x." and ".y". A first piece that is not found leaves read at 0.
  const std::size_t at = text.find(first);
  std::size_t read = at == std::string::npos ? 0 : at + first.size();
  source.Next();
  while (!source.IsAtEnd() && !target.IsAtEnd()) {
    result += target.GetTokenText();
    const std::string piece(source.GetTokenText());
    std::size_t end;
    // A wildcard takes the text up to the next literal piece, or all the rest when that piece is
    // not found.
    if (!piece.empty()) {
      end = text.find(piece, read);
      if (end == std::string::npos) end = text.size();
    } else if (single) {
      end = std::min(read + 1, text.size());
    } else {
      // An empty piece means that the pattern ends with this wildcard, which then takes the rest,
      // or that another wildcard follows directly. Advancing source tells which; once it is at its
      // end, the Next further down does nothing.
      source.Next();
      if (!source.IsAtEnd()) {
        // Two wildcards in a row: this one takes nothing.
        target.Next();
        continue;
      }
      end = text.size();
    }
    if (read < end) result.append(text, read, end - read);
    // After a piece that was not found, the sum overshoots the text; read must stay a valid
    // position for find and append.
    read = std::min(end + piece.size(), text.size());
    source.Next();
    target.Next();
  }
  // Target pieces left over when the source runs out are still written, with nothing for the
  // wildcards between them.
  for (; !target.IsAtEnd(); target.Next()) result += target.GetTokenText();
  out.Assign(result.c_str());
}

}  // namespace Wexel::Core
