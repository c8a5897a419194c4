// Cases every clipboard backend passes through IClipboard: the in-process one
// headless, the X server's under Xvfb.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Clipboard.h"
#include "gui/windowing/ClipboardConversions.h"

namespace Wexel::GUI::Testing {

// Runs one fixed sequence against an IClipboard: clear, store three formats, read them back, list
// them, refuse bad data and clear again. ReadFormat and ListFormats turn the clipboard's answers
// into strings, so that a whole format or the whole list is compared at once. The steps share the
// clipboard's contents and must keep their order, because later checks rely on what earlier calls
// stored.
inline std::string ReadFormat(System::IClipboard& clipboard, const char* format) {
  std::unique_ptr<Core::IConstBuffer> buffer(clipboard.GetData(format));
  if (!buffer) return "<none>";
  return std::string(static_cast<const char*>(buffer->GetData()),
                     static_cast<std::size_t>(buffer->GetSize()));
}

inline std::vector<std::string> ListFormats(System::IClipboard& clipboard) {
  std::vector<std::string> names;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> it(clipboard.CreateFormatsIterator());
  if (!it) return names;
  for (it->First(); !it->IsDone(); it->Next()) names.emplace_back(it->Current());
  return names;
}

inline void RunClipboardCases(System::IClipboard& clipboard) {
  // The literal is split after \x9F because the next letter, e, is a hex digit and would be read
  // into the escape.
  const std::vector<std::uint8_t> text = TextFormatFromUtf8(
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x9C\x93");
  const std::vector<std::uint8_t> files = FileListFormatFromPaths({"/tmp/a b/x.preset"});
  // The explicit length of 6 keeps the embedded zero: three bytes 01 00 FF, then "raw". Without it
  // the string would end after the first byte.
  const std::string custom("\x01\x00\xFFraw", 6);
  const std::uint32_t before = clipboard.GetSequenceNumber();
  ASSERT_TRUE(clipboard.Clear());
  ASSERT_TRUE(clipboard.SetData(text.data(), static_cast<std::int32_t>(text.size()),
                                System::kClipboardUnicodeTextFormat));
  ASSERT_TRUE(clipboard.SetData(files.data(), static_cast<std::int32_t>(files.size()),
                                System::kClipboardFileDropFormat));
  ASSERT_TRUE(
      clipboard.SetData(custom.data(), static_cast<std::int32_t>(custom.size()), "application/x-wexel-test"));
  EXPECT_NE(clipboard.GetSequenceNumber(), before);
  EXPECT_EQ(ReadFormat(clipboard, System::kClipboardUnicodeTextFormat),
            std::string(text.begin(), text.end()));
  EXPECT_EQ(ReadFormat(clipboard, System::kClipboardFileDropFormat), std::string(files.begin(), files.end()));
  EXPECT_EQ(ReadFormat(clipboard, "application/x-wexel-test"), custom);
  EXPECT_FALSE(clipboard.HasFormat("application/x-absent"));
  EXPECT_EQ(ReadFormat(clipboard, "application/x-absent"), "<none>");
  // Vectors compare in order, so the formats must be listed in the order they were stored.
  const std::vector<std::string> expected{System::kClipboardUnicodeTextFormat,
                                          System::kClipboardFileDropFormat, "application/x-wexel-test"};
  EXPECT_EQ(ListFormats(clipboard), expected);
  // Refused data changes nothing.
  EXPECT_FALSE(clipboard.SetData(nullptr, 4, "application/x-wexel-test"));
  EXPECT_FALSE(clipboard.SetData(custom.data(), 0, "application/x-wexel-test"));
  EXPECT_EQ(ReadFormat(clipboard, "application/x-wexel-test"), custom);
  ASSERT_TRUE(clipboard.Clear());
  EXPECT_FALSE(clipboard.HasFormat(System::kClipboardUnicodeTextFormat));
  EXPECT_TRUE(ListFormats(clipboard).empty());
}

}  // namespace Wexel::GUI::Testing
