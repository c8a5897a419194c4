// The two predefined clipboard formats keep the byte layouts skins write inside the
// framework (UTF-16 text with its zero; the 20-byte file-list header with UTF-16
// paths) and travel between programs as what Linux programs read: UTF-8 text and
// text/uri-list. Data from another program is checked here before anyone reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Wexel::GUI {

// The text format: UTF-16 code units in the machine's order and one zero unit.
std::vector<std::uint8_t> TextFormatFromUtf8(std::string_view utf8);
// The UTF-8 text of the text format's bytes, up to the first zero unit (an odd last
// byte is ignored).
std::string Utf8FromTextFormat(const void* data, std::size_t size);

// The file-list format: the 20-byte header (list offset 20, drop point 0, 0,
// non-client 0, wide 1), each path in UTF-16 with its zero, and a zero ending the list.
std::vector<std::uint8_t> FileListFormatFromPaths(const std::vector<std::string>& paths);
// The UTF-8 paths of a file list; false for a header that does not fit or a list
// without its end. Paths in 8-bit characters (wide flag 0) are taken byte for byte.
bool PathsFromFileListFormat(const void* data, std::size_t size, std::vector<std::string>& paths);

// A text/uri-list of file URIs, each percent-encoded, lines ended by CR LF.
std::string UriListFromPaths(const std::vector<std::string>& paths);
// The local paths of a text/uri-list. Comment lines and URIs of other schemes or
// hosts are skipped; false for a list that is not UTF-8, a broken escape, an escaped
// zero byte or a path that is not absolute, and for a list without any file.
bool PathsFromUriList(std::string_view list, std::vector<std::string>& paths);

}  // namespace Wexel::GUI
