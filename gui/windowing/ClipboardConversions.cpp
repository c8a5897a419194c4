/*
 * Converts text and file lists between the framework's clipboard byte layouts and the UTF-8 forms
 * exchanged with other programs. Writers build their result in one pass from the given strings.
 * Readers check bounds and terminators as they go, and those for file lists report malformed input
 * with false. Paths may already have been appended by then, so a caller should use them only after
 * true.
 */
#include "gui/windowing/ClipboardConversions.h"

#include <cstring>

#include "platform/TextEncoding.h"

namespace Wexel::GUI {

namespace {

constexpr std::size_t kFileListHeader = 20;

// Appends the units and one zero unit, which the resize has already filled in: two units add six
// bytes.
void AppendUnits(std::vector<std::uint8_t>& out, std::u16string_view units) {
  const std::size_t at = out.size();
  out.resize(at + (units.size() + 1) * sizeof(char16_t), 0);
  if (!units.empty()) std::memcpy(out.data() + at, units.data(), units.size() * sizeof(char16_t));
}

void PutUint32(std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, sizeof value); }

// Copied rather than read through a cast pointer, since the bytes may lie at any alignment.
std::uint32_t GetUint32(const std::uint8_t* at) {
  std::uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The slash counts as unreserved here so that a path keeps its separators unescaped.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of one file URI line; 0: not a local file (skipped), -1: malformed.
int PathOfFileUri(std::string_view uri, std::string& path) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size() || uri.substr(0, kScheme.size()) != kScheme) return 0;
  std::string_view rest = uri.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return -1;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return 0;
  rest = rest.substr(slash);
  path.clear();
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path.push_back(rest[i]);
      continue;
    }
    // A digit beyond the end counts as invalid, so an escape cut short at the end of the line is
    // refused.
    const int high = i + 1 < rest.size() ? HexValue(rest[i + 1]) : -1;
    const int low = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
    if (high < 0 || low < 0) return -1;
    // For %41 this is 4 * 16 + 1 = 65, the letter A.
    const char c = static_cast<char>(high * 16 + low);
    if (c == '\0') return -1;
    path.push_back(c);
    // Skips the two digits; the loop's own step passes the percent sign.
    i += 2;
  }
  // Checked after decoding, because escapes can form invalid bytes even in a list that was valid
  // UTF-8 as text.
  if (!Platform::IsValidUtf8(path)) return -1;
  return 1;
}

}  // namespace

std::vector<std::uint8_t> TextFormatFromUtf8(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  AppendUnits(out, Platform::Utf8ToUtf16(utf8));
  return out;
}

std::string Utf8FromTextFormat(const void* data, std::size_t size) {
  std::u16string units;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Null data gives an empty string, and a unit is read only when both its bytes are inside the
  // data.
  for (std::size_t i = 0; bytes != nullptr && i + 1 < size; i += 2) {
    char16_t unit = 0;
    std::memcpy(&unit, bytes + i, sizeof unit);
    if (unit == 0) break;
    units.push_back(unit);
  }
  return Platform::Utf16ToUtf8(units);
}

std::vector<std::uint8_t> FileListFormatFromPaths(const std::vector<std::string>& paths) {
  std::vector<std::uint8_t> out(kFileListHeader, 0);
  PutUint32(out.data(), kFileListHeader);
  PutUint32(out.data() + 16, 1);
  for (const std::string& path : paths) AppendUnits(out, Platform::Utf8ToUtf16(path));
  // An empty string adds just its zero unit, the end mark. The single path /a thus gives 20 + 6 +
  // 2 = 28 bytes, no paths 22.
  AppendUnits(out, u"");
  return out;
}

bool PathsFromFileListFormat(const void* data, std::size_t size, std::vector<std::string>& paths) {
  paths.clear();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes == nullptr || size < kFileListHeader) return false;
  const std::uint32_t offset = GetUint32(bytes);
  const bool wide = GetUint32(bytes + 16) != 0;
  // The offset comes from the data, so it must lie behind the header and within the size. An
  // offset equal to the size passes here but fails below for want of an end mark.
  if (offset < kFileListHeader || offset > size) return false;
  std::size_t at = offset;
  const std::size_t unit = wide ? 2 : 1;
  while (at + unit <= size) {
    std::u16string wideName;
    std::string narrowName;
    bool ended = false;
    for (; at + unit <= size; at += unit) {
      char16_t c = bytes[at];
      if (wide) std::memcpy(&c, bytes + at, sizeof c);
      if (c == 0) {
        ended = true;
        at += unit;
        break;
      }
      if (wide)
        wideName.push_back(c);
      else
        narrowName.push_back(static_cast<char>(c));
    }
    // The data ran out inside a name, so the unfinished path is not added.
    if (!ended) return false;
    const bool empty = wide ? wideName.empty() : narrowName.empty();
    // An empty list is a success here, whereas PathsFromUriList returns false when it finds no
    // file.
    if (empty) return true;  // the list's end
    paths.push_back(wide ? Platform::Utf16ToUtf8(wideName) : narrowName);
  }
  return false;
}

std::string UriListFromPaths(const std::vector<std::string>& paths) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string list;
  for (const std::string& path : paths) {
    list += "file://";
    for (unsigned char c : path) {
      if (IsUnreserved(c)) {
        list.push_back(static_cast<char>(c));
      } else {
        list.push_back('%');
        list.push_back(kHex[c >> 4]);
        list.push_back(kHex[c & 15]);
      }
    }
    list += "\r\n";
  }
  return list;
}

bool PathsFromUriList(std::string_view list, std::vector<std::string>& paths) {
  paths.clear();
  if (!Platform::IsValidUtf8(list)) return false;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\n', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view line = list.substr(start, end - start);
    // After a last line without a newline this passes the list's size, which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::string path;
    const int kind = PathOfFileUri(line, path);
    if (kind < 0) return false;
    if (kind > 0) paths.push_back(std::move(path));
  }
  return !paths.empty();
}

}  // namespace Wexel::GUI
