// The system clipboard: byte blocks put on the clipboard and taken off under named
// formats. The clipboard service itself is a backend: an in-process one (headless
// use and tests) or the windowing system's.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "core/CharString.h"
#include "core/ConstBuffer.h"
#include "core/ValueIterator.h"

namespace Wexel::System {

// The names of the two predefined formats (text and a list of files).
inline constexpr char kClipboardUnicodeTextFormat[] = "Wexel::Win32::CF_UNICODETEXT";
inline constexpr char kClipboardFileDropFormat[] = "Wexel::Win32::CF_HDROP";
inline constexpr std::uint32_t kClipboardUnicodeTextNumber = 13;
inline constexpr std::uint32_t kClipboardFileDropNumber = 15;

class IClipboard {
 public:
  // Empties the clipboard.
  virtual bool Clear() = 0;
  // Adds data (copied) under the format, without emptying first; fails for null data
  // or a size of 0 or less.
  virtual bool SetData(const void* data, std::int32_t size, const char* format) = 0;
  virtual bool HasFormat(const char* format) = 0;
  // The clipboard's change counter.
  virtual std::uint32_t GetSequenceNumber() = 0;
  // A new buffer with the data of the format (owned by the caller), or null.
  virtual Core::IConstBuffer* GetData(const char* format) = 0;
  // A new iterator over the names of the formats present (owned by the caller), or
  // null; the clipboard stays open while it lives.
  virtual Containers::IConstValueIterator<const char*>* CreateFormatsIterator() = 0;
  virtual ~IClipboard() = default;
};

// The platform's clipboard service. Format numbers are 1 and up (0: no format); the
// same name always gives the same number.
class IClipboardBackend {
 public:
  // Opening may fail while someone else holds the clipboard.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool Empty() = 0;
  virtual bool IsFormatAvailable(std::uint32_t format) = 0;
  // Copies the data in; the clipboard owns the copy.
  virtual bool SetData(std::uint32_t format, const void* data, std::uint64_t size) = 0;
  // A new buffer with a copy of the data, or null.
  virtual Core::IConstBuffer* GetData(std::uint32_t format) = 0;
  // The format present after the given one (the first for 0), or 0 at the end.
  virtual std::uint32_t EnumFormats(std::uint32_t after) = 0;
  // The registered name of a format; false for a format without one.
  virtual bool GetFormatName(std::uint32_t format, Core::CCharString& name) = 0;
  // The number of a registered name (registering it when new), or 0 when refused.
  virtual std::uint32_t RegisterFormat(const char* name) = 0;
  virtual std::uint32_t GetSequenceNumber() = 0;
  // Waits before another attempt at opening.
  virtual void WaitBeforeRetry(int milliseconds) = 0;
  virtual ~IClipboardBackend() = default;
};

// A clipboard inside this process, shared by whoever holds it. Thread-safe.
class CInProcessClipboardBackend : public virtual IClipboardBackend {
 public:
  CInProcessClipboardBackend() = default;

  bool Open() override;
  void Close() override;
  bool Empty() override;
  bool IsFormatAvailable(std::uint32_t format) override;
  bool SetData(std::uint32_t format, const void* data, std::uint64_t size) override;
  Core::IConstBuffer* GetData(std::uint32_t format) override;
  std::uint32_t EnumFormats(std::uint32_t after) override;
  bool GetFormatName(std::uint32_t format, Core::CCharString& name) override;
  std::uint32_t RegisterFormat(const char* name) override;
  std::uint32_t GetSequenceNumber() override;
  // Returns at once: nobody outside the process holds this clipboard.
  void WaitBeforeRetry(int) override {}

  // Makes the next count openings fail, as when another program holds the clipboard.
  void RefuseNextOpenings(int count);
  bool IsOpen();

 private:
  struct CEntry {
    std::uint32_t format;
    std::vector<std::uint8_t> data;
  };

  std::mutex m_mutex;
  bool m_open = false;
  int m_refusals = 0;
  std::uint32_t m_sequence = 0;
  std::vector<CEntry> m_entries;
  std::vector<std::pair<std::uint32_t, Core::CCharString>> m_registered;
};

// The clipboard over a backend. Each operation opens the backend and closes it at its
// end; an open count lets nested operations (and iterators, which keep it open while
// they live) share one opening. Used from one thread at a time (the editor's).
class CClipboard : public virtual IClipboard {
 public:
  // The process-wide instance, over the in-process backend until a windowing backend
  // is installed.
  static CClipboard& Instance();
  // Puts the process-wide instance over the backend (not owned); null goes back to
  // the in-process one. Not while the instance is open.
  static void InstallBackend(IClipboardBackend* backend);

  explicit CClipboard(IClipboardBackend& backend) noexcept : m_backend(&backend) {}
  CClipboard(const CClipboard&) = delete;
  CClipboard& operator=(const CClipboard&) = delete;

  bool Clear() override;
  bool SetData(const void* data, std::int32_t size, const char* format) override;
  bool HasFormat(const char* format) override;
  std::uint32_t GetSequenceNumber() override;
  Core::IConstBuffer* GetData(const char* format) override;
  Containers::IConstValueIterator<const char*>* CreateFormatsIterator() override;

  // Opens the backend when the count is 0 (up to 10 attempts, 10 ms apart), then
  // raises the count; false when every attempt failed.
  bool OpenClipboard();
  // Lowers the count and closes the backend when it reaches 0.
  void CloseClipboard();
  int GetOpenCount() const noexcept { return m_openCount; }

  // The number of a format name: the predefined names map to their numbers, others
  // are registered; 0 for null.
  std::uint32_t ResolveFormat(const char* format);
  // The name of a format number ("" when it has none), at most 255 bytes.
  Core::CCharString FormatName(std::uint32_t format);
  IClipboardBackend& GetBackend() noexcept { return *m_backend; }

 private:
  IClipboardBackend* m_backend;
  int m_openCount = 0;
};

}  // namespace Wexel::System
