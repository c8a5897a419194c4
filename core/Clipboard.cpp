/*
 * Moves byte blocks on and off a clipboard in two layers. The backend here keeps formats, bytes
 * and registered names in vectors under one mutex, and copies data both on the way in and on the
 * way out. CClipboard turns format names into numbers and brackets its data operations with a
 * counted open and close, so a call made while the clipboard is already open only raises the
 * count. The iterator takes part in that count: it inherits one opening and gives it back when
 * destroyed.
 */
#include "core/Clipboard.h"

#include <algorithm>
#include <cstring>

namespace Wexel::System {

namespace {

// A copy of a byte block.
class CByteBuffer : public virtual Core::IConstBuffer {
 public:
  // Taken by value, so passing a stored entry copies its bytes; the buffer then stays valid after
  // the clipboard is emptied or the entry replaced.
  explicit CByteBuffer(std::vector<std::uint8_t> bytes) noexcept : m_bytes(std::move(bytes)) {}
  const void* GetData() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  std::uint64_t GetSize() override { return m_bytes.size(); }

 private:
  std::vector<std::uint8_t> m_bytes;
};

// Walks the format names, keeping the clipboard open while it lives.
class CClipboardFormatsIter : public virtual Containers::IConstValueIterator<const char*> {
 public:
  // The caller opened the clipboard once for the iterator.
  explicit CClipboardFormatsIter(CClipboard& clipboard) noexcept : m_clipboard(clipboard) {}
  CClipboardFormatsIter(const CClipboardFormatsIter&) = delete;
  CClipboardFormatsIter& operator=(const CClipboardFormatsIter&) = delete;
  // Balances the opening made in CreateFormatsIterator, so the clipboard must outlive the
  // iterator.
  ~CClipboardFormatsIter() override { m_clipboard.CloseClipboard(); }

  // Format 0 means both "not started" and "finished": a new iterator reports done until First is
  // called.
  bool IsDone() const override { return m_format == 0; }
  void End() override {
    m_format = 0;
    m_name = "";
  }
  void First() override {
    m_format = 0;
    Next();
  }
  // Steps from the current number, so 0 yields the first format; that is how First works, and
  // calling Next after the end starts over.
  void Next() override {
    m_format = m_clipboard.GetBackend().EnumFormats(m_format);
    m_name = "";
    if (m_format != 0) m_name = m_clipboard.FormatName(m_format);
  }
  // The text lives in m_name, so the pointer holds only until the iterator moves or is destroyed.
  const char* Current() const override { return m_name.CStr(); }

 private:
  CClipboard& m_clipboard;
  std::uint32_t m_format = 0;
  Core::CCharString m_name;
};

constexpr std::uint32_t kFirstRegisteredFormat = 0xC000;
constexpr int kOpenAttempts = 10;
constexpr int kRetryPauseMs = 10;
constexpr int kMaxFormatNameBytes = 255;

}  // namespace

bool CInProcessClipboardBackend::Open() {
  std::lock_guard<std::mutex> guard(m_mutex);
  // Checked before m_open, so a refusal is used up even when the clipboard is already open.
  if (m_refusals > 0) {
    --m_refusals;
    return false;
  }
  // A second opening fails instead of nesting; counting nested openings is left to CClipboard.
  if (m_open) return false;
  m_open = true;
  return true;
}

void CInProcessClipboardBackend::Close() {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_open = false;
}

bool CInProcessClipboardBackend::Empty() {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (!m_open) return false;
  m_entries.clear();
  ++m_sequence;
  return true;
}

bool CInProcessClipboardBackend::IsFormatAvailable(std::uint32_t format) {
  std::lock_guard<std::mutex> guard(m_mutex);
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const CEntry& e) { return e.format == format; });
}

bool CInProcessClipboardBackend::SetData(std::uint32_t format, const void* data, std::uint64_t size) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // Null data passes only with size 0, which stores an empty entry.
  if (!m_open || format == 0 || (!data && size > 0)) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::vector<std::uint8_t> copy(bytes, bytes + size);
  auto it =
      std::find_if(m_entries.begin(), m_entries.end(), [&](const CEntry& e) { return e.format == format; });
  if (it != m_entries.end()) {
    // Replacing in place keeps the entry's position, so the enumeration order stays that of first
    // insertion.
    it->data = std::move(copy);
  } else {
    m_entries.push_back({format, std::move(copy)});
  }
  ++m_sequence;
  return true;
}

Core::IConstBuffer* CInProcessClipboardBackend::GetData(std::uint32_t format) {
  std::lock_guard<std::mutex> guard(m_mutex);
  auto it =
      std::find_if(m_entries.begin(), m_entries.end(), [&](const CEntry& e) { return e.format == format; });
  return it == m_entries.end() ? nullptr : new CByteBuffer(it->data);
}

std::uint32_t CInProcessClipboardBackend::EnumFormats(std::uint32_t after) {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (!m_open) return 0;
  std::size_t i = 0;
  if (after != 0) {
    while (i < m_entries.size() && m_entries[i].format != after) ++i;
    // Steps past the match. With formats 13 and 15 present, 0 gives 13, 13 gives 15 and 15 gives
    // 0; a number that is not present also runs off the end and gives 0.
    ++i;
  }
  return i < m_entries.size() ? m_entries[i].format : 0;
}

bool CInProcessClipboardBackend::GetFormatName(std::uint32_t format, Core::CCharString& name) {
  std::lock_guard<std::mutex> guard(m_mutex);
  for (const auto& [number, text] : m_registered) {
    if (number == format) {
      name = text;
      return true;
    }
  }
  return false;
}

std::uint32_t CInProcessClipboardBackend::RegisterFormat(const char* name) {
  if (!name || !*name) return 0;
  std::lock_guard<std::mutex> guard(m_mutex);
  for (const auto& [number, text] : m_registered) {
    if (std::strcmp(text.CStr(), name) == 0) return number;
  }
  // Names are never removed, so the count gives the next unused number: the first name gets
  // 0xC000, the third 0xC002.
  const std::uint32_t number = kFirstRegisteredFormat + static_cast<std::uint32_t>(m_registered.size());
  m_registered.emplace_back(number, Core::CCharString(name));
  return number;
}

std::uint32_t CInProcessClipboardBackend::GetSequenceNumber() {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_sequence;
}

void CInProcessClipboardBackend::RefuseNextOpenings(int count) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_refusals = count;
}

bool CInProcessClipboardBackend::IsOpen() {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_open;
}

namespace {
CInProcessClipboardBackend& InProcessBackend() {
  static CInProcessClipboardBackend backend;
  return backend;
}
}  // namespace

CClipboard& CClipboard::Instance() {
  // Constructing the instance first constructs the backend, so at exit the backend is destroyed
  // after it.
  static CClipboard instance(InProcessBackend());
  return instance;
}

void CClipboard::InstallBackend(IClipboardBackend* backend) {
  CClipboard& instance = Instance();
  // A swap while open would send the pending Close to a backend that was never opened; the call is
  // silently ignored instead.
  if (instance.m_openCount > 0) return;
  instance.m_backend = backend != nullptr ? backend : &InProcessBackend();
}

bool CClipboard::OpenClipboard() {
  if (m_openCount == 0) {
    bool opened = m_backend->Open();
    // The first attempt comes before the loop, so ten attempts wait nine times, 90 ms in all at
    // most.
    for (int attempt = 1; !opened && attempt < kOpenAttempts; ++attempt) {
      m_backend->WaitBeforeRetry(kRetryPauseMs);
      opened = m_backend->Open();
    }
    if (!opened) return false;
  }
  ++m_openCount;
  return true;
}

void CClipboard::CloseClipboard() {
  if (m_openCount <= 0) return;
  if (--m_openCount == 0) m_backend->Close();
}

std::uint32_t CClipboard::ResolveFormat(const char* format) {
  if (!format) return 0;
  // Predefined names must be matched before registering; otherwise they would get a registry
  // number and miss data stored under 13 or 15.
  if (std::strcmp(format, kClipboardUnicodeTextFormat) == 0) return kClipboardUnicodeTextNumber;
  if (std::strcmp(format, kClipboardFileDropFormat) == 0) return kClipboardFileDropNumber;
  return m_backend->RegisterFormat(format);
}

Core::CCharString CClipboard::FormatName(std::uint32_t format) {
  if (format == kClipboardUnicodeTextNumber) return Core::CCharString(kClipboardUnicodeTextFormat);
  if (format == kClipboardFileDropNumber) return Core::CCharString(kClipboardFileDropFormat);
  Core::CCharString name;
  if (!m_backend->GetFormatName(format, name)) return Core::CCharString();
  if (name.Length() > kMaxFormatNameBytes) name.Truncate(kMaxFormatNameBytes);
  return name;
}

bool CClipboard::Clear() {
  if (!OpenClipboard()) return false;
  const bool emptied = m_backend->Empty();
  CloseClipboard();
  return emptied;
}

bool CClipboard::SetData(const void* data, std::int32_t size, const char* format) {
  if (!data || size <= 0) return false;
  if (!OpenClipboard()) return false;
  bool taken = false;
  // A null or refused format name resolves to 0 and leaves taken false, yet the close below still
  // runs to keep the count balanced.
  if (const std::uint32_t number = ResolveFormat(format))
    taken = m_backend->SetData(number, data, std::uint64_t(size));
  CloseClipboard();
  return taken;
}

bool CClipboard::HasFormat(const char* format) {
  if (!format) return false;
  if (!OpenClipboard()) return false;
  // Asking about an unknown name registers it as a side effect.
  const std::uint32_t number = ResolveFormat(format);
  const bool available = number != 0 && m_backend->IsFormatAvailable(number);
  CloseClipboard();
  return available;
}

std::uint32_t CClipboard::GetSequenceNumber() { return m_backend->GetSequenceNumber(); }

Core::IConstBuffer* CClipboard::GetData(const char* format) {
  if (!OpenClipboard()) return nullptr;
  Core::IConstBuffer* buffer = nullptr;
  const std::uint32_t number = ResolveFormat(format);
  if (number != 0 && m_backend->IsFormatAvailable(number)) buffer = m_backend->GetData(number);
  CloseClipboard();
  return buffer;
}

Containers::IConstValueIterator<const char*>* CClipboard::CreateFormatsIterator() {
  if (!OpenClipboard()) return nullptr;
  // The opening is deliberately not closed here; until the caller deletes the iterator the count
  // stays above 0 and InstallBackend has no effect on the process-wide instance.
  return new CClipboardFormatsIter(*this);
}

}  // namespace Wexel::System
