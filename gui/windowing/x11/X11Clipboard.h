// The clipboard over the X server's CLIPBOARD selection. While we own the selection
// the data lives here and is served to other clients on request; otherwise every read
// asks the owner for it, waiting a bounded time on our own window's events only (the
// rest of the queue stays for the loop). Other clients are unchecked peers: what they
// send is capped in size, and text and file lists are validated before anyone sees it.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Clipboard.h"

namespace Wexel::GUI {

class CX11ClipboardBackend : public virtual System::IClipboardBackend {
 public:
  // Over the CLIPBOARD selection, or another one (a drop's XdndSelection).
  explicit CX11ClipboardBackend(Display* display, const char* selection = "CLIPBOARD");
  CX11ClipboardBackend(const CX11ClipboardBackend&) = delete;
  CX11ClipboardBackend& operator=(const CX11ClipboardBackend&) = delete;
  ~CX11ClipboardBackend() override;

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
  // Nobody holds an X selection open: there is nothing to wait for.
  void WaitBeforeRetry(int) override {}

  // Serves the selection events meant for us; true when the event was one of them.
  bool HandleEvent(XEvent& event);
  // The largest block taken from another client, and how long a transfer may stand
  // still before it is given up.
  void SetLimits(std::uint64_t maxBytes, int timeoutMs);
  bool OwnsSelection();
  // The owner's targets as announced elsewhere (a drop's type list): read from there
  // instead of asking the owner for TARGETS.
  void SetAnnouncedTargets(std::vector<Atom> targets);
  // The time our requests name (a drop's time); CurrentTime until set.
  void SetRequestTime(Time time) noexcept { m_requestTime = time; }
  Window GetWindow() const noexcept { return m_window; }
  // The targets our data is served as (what a drag announces), without TARGETS and
  // TIMESTAMP.
  std::vector<Atom> GetDataTargets();

 private:
  struct CEntry {
    std::uint32_t format;
    std::vector<std::uint8_t> data;
  };
  // A large block handed out in pieces to a requestor (INCR).
  struct COutgoing {
    Window requestor;
    Atom property;
    Atom type;
    std::vector<std::uint8_t> data;
    std::size_t sent;
    std::int64_t lastActivity;
  };

  bool TakeOwnership();
  Time ServerTime();
  std::vector<std::uint8_t> WireData(std::uint32_t format, Atom target);
  std::vector<Atom> OfferedTargets();
  void ServeRequest(const XSelectionRequestEvent& request);
  bool StartOutgoing(Window requestor, Atom property, Atom type, std::vector<std::uint8_t> data);
  void ContinueOutgoing(const XPropertyEvent& event);
  void DropStaleOutgoing();
  void EndOutgoing(std::size_t index);
  // The foreign owner's formats, read once per opening.
  const std::vector<std::uint32_t>& ForeignFormats();
  // Asks the owner for the target; false when refused, too large or too slow.
  bool Convert(Atom target, std::vector<std::uint8_t>& bytes, Atom* type = nullptr);
  void AddForeignTarget(const std::string& name);
  bool ReadProperty(std::vector<std::uint8_t>& bytes, Atom& type, bool& incremental);
  bool ReadIncremental(std::vector<std::uint8_t>& bytes);
  bool WaitForEvent(int type, XEvent& event, std::int64_t deadline);
  Atom FormatAtom(std::uint32_t format);
  std::int64_t Deadline() const;

  Display* m_display;
  Window m_window = 0;
  Atom m_selection;
  Atom m_property;
  Atom m_properties[8] = {};
  std::size_t m_nextProperty = 0;
  Atom m_timeProperty;
  int m_fixesEventBase = -1;
  bool m_open = false;
  bool m_owner = false;
  Time m_ownedSince = CurrentTime;
  std::uint32_t m_sequence = 0;
  std::vector<CEntry> m_entries;
  std::vector<COutgoing> m_outgoing;
  bool m_foreignRead = false;
  std::vector<std::uint32_t> m_foreign;
  std::vector<Atom> m_announced;
  Time m_requestTime = CurrentTime;
  std::vector<std::pair<std::uint32_t, std::string>> m_registered;
  std::uint64_t m_maxBytes = 64ull << 20;
  int m_timeoutMs = 2000;
};

// Puts the process-wide clipboard over the X server once our connection is open, and
// back to the in-process one before it closes.
void InstallX11Clipboard(Display* display);
void UninstallX11Clipboard();
// The installed backend, or null.
CX11ClipboardBackend* GetX11Clipboard();
// Hands a selection event to the installed backend; true when it took it.
bool HandleX11ClipboardEvent(XEvent& event);

}  // namespace Wexel::GUI
