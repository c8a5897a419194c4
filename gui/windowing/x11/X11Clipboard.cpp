/*
 * Puts a clipboard interface on top of an X selection, covering both sides of the exchange. When
 * our window owns the selection, the data sits in m_entries and HandleEvent passes other clients'
 * requests to ServeRequest, which answers at once or starts a piecewise INCR transfer that
 * continues on later property events. Otherwise the reading calls go through Convert, which asks
 * the owner, waits up to a deadline and collects the answer from a property on our window. Format
 * numbers and X target names are translated both ways through m_registered plus the two built-in
 * formats. The backend must be uninstalled before its display connection closes, because its
 * destructor still sends requests.
 */
#include "gui/windowing/x11/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "gui/windowing/ClipboardConversions.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/x11/X11Display.h"
#include "platform/MonotonicClock.h"
#include "platform/TextEncoding.h"

namespace Wexel::GUI {

namespace {

constexpr std::uint32_t kText = System::kClipboardUnicodeTextNumber;
constexpr std::uint32_t kFiles = System::kClipboardFileDropNumber;
// Registered formats count up from here: the first name gets 0xC000, the second 0xC001.
constexpr std::uint32_t kFirstRegisteredFormat = 0xC000;
// A foreign owner offering more targets than this is cut short.
constexpr std::size_t kMaxForeignTargets = 512;
// Both names stand for kText. GetData asks for them in this order, so UTF8_STRING is tried first.
constexpr char kTextTargets[][28] = {"UTF8_STRING", "text/plain;charset=utf-8"};

// Holds its own bytes, so a buffer already handed out is unaffected by a later SetData or Empty.
// Empty data reads as a null pointer with size 0.
class CByteBuffer : public virtual Core::IConstBuffer {
 public:
  explicit CByteBuffer(std::vector<std::uint8_t> bytes) noexcept : m_bytes(std::move(bytes)) {}
  const void* GetData() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  std::uint64_t GetSize() override { return m_bytes.size(); }

 private:
  std::vector<std::uint8_t> m_bytes;
};

std::int64_t NowNs() { return Platform::MonotonicNanoseconds(); }

Atom Intern(Display* d, const char* name) { return XInternAtom(d, name, False); }

// The atom may come from another client and need not exist on the server. The trap turns that
// error into an empty name, which AddForeignTarget and ServeRequest both pass over.
std::string AtomName(Display* d, Atom atom) {
  CX11ErrorTrap trap(d);
  char* name = XGetAtomName(d, atom);
  std::string text = name != nullptr ? name : "";
  if (name != nullptr) XFree(name);
  return trap.HadError() ? std::string() : text;
}

// Owns the backend, while CClipboard is handed only the raw pointer. That pointer has to be taken
// out of CClipboard before this is reset.
std::unique_ptr<CX11ClipboardBackend> g_installed;

}  // namespace

CX11ClipboardBackend::CX11ClipboardBackend(Display* display, const char* selection)
    : m_display(display),
      m_selection(Intern(display, selection)),
      m_property(None),
      m_timeProperty(Intern(display, "WEXEL_TIMESTAMP")) {
  // Eight properties to receive answers in. Convert moves on to the next one after a failed
  // transfer, so that late pieces of the old one cannot mix with a new answer.
  for (std::size_t i = 0; i < std::size(m_properties); ++i)
    m_properties[i] = Intern(display, ("WEXEL_SELECTION_" + std::to_string(i)).c_str());
  m_property = m_properties[0];
  XSetWindowAttributes attributes{};
  // ServerTime and ReadIncremental both wait for PropertyNotify on this window, and without this
  // mask they would run into their deadlines.
  attributes.event_mask = PropertyChangeMask;
  m_window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly,
                           CopyFromParent, CWEventMask, &attributes);
  // XFixes reports owner changes made by any client. Without it the base stays -1 and the sequence
  // number moves only on our own Empty and SetData.
  int errorBase = 0;
  if (XFixesQueryExtension(display, &m_fixesEventBase, &errorBase)) {
    XFixesSelectSelectionInput(display, m_window, m_selection,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  } else {
    m_fixesEventBase = -1;
  }
}

// Ends transfers from the back, which also withdraws the event masks set on the requestors'
// windows. This needs the display connection to be open still.
CX11ClipboardBackend::~CX11ClipboardBackend() {
  while (!m_outgoing.empty()) EndOutgoing(m_outgoing.size() - 1);
  if (m_window != 0) XDestroyWindow(m_display, m_window);
}

// The timeout serves both directions: it bounds waits for another owner, and it decides when an
// outgoing transfer counts as stale.
void CX11ClipboardBackend::SetLimits(std::uint64_t maxBytes, int timeoutMs) {
  m_maxBytes = maxBytes;
  m_timeoutMs = timeoutMs;
}

// In nanoseconds of the monotonic clock: a timeout of 2000 ms lies 2,000,000,000 ns ahead.
std::int64_t CX11ClipboardBackend::Deadline() const {
  return NowNs() + static_cast<std::int64_t>(m_timeoutMs) * 1'000'000;
}

// The server is asked only while we believe we own the selection, so the common "no" costs no
// round trip. Once m_owner is false, only TakeOwnership can set it again.
bool CX11ClipboardBackend::OwnsSelection() {
  m_owner = m_owner && XGetSelectionOwner(m_display, m_selection) == m_window;
  return m_owner;
}

// Not reentrant: a second Open before Close fails. Dropping the cached foreign formats makes the
// next query ask the current owner.
bool CX11ClipboardBackend::Open() {
  if (m_open || m_window == 0) return false;
  m_open = true;
  m_foreignRead = false;
  m_foreign.clear();
  return true;
}

void CX11ClipboardBackend::Close() {
  // While the scope lives, OnModuleXError is the X error handler. Xlib's default handler would end
  // the process on an error. Scopes may nest, and only the outermost swaps handlers.
  const CX11ErrorScope errors;
  m_open = false;
  m_foreignRead = false;
  m_foreign.clear();
  XFlush(m_display);
}

// Selection ownership should be claimed with a real server timestamp, which requestors can also
// ask for through TIMESTAMP. If no notice arrives in time, CurrentTime is the fallback.
Time CX11ClipboardBackend::ServerTime() {
  // A zero-length append to our own window's property comes back with the server's time.
  XChangeProperty(m_display, m_window, m_timeProperty, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  const std::int64_t deadline = Deadline();
  while (WaitForEvent(PropertyNotify, event, deadline)) {
    if (event.xproperty.atom == m_timeProperty) return event.xproperty.time;
  }
  return CurrentTime;
}

// Does nothing when we own the selection already, so existing entries survive. On a fresh claim
// the old entries go first, since they belong to an earlier ownership. XSetSelectionOwner reports
// no refusal, and the server ignores a claim older than the last owner change, so the result is
// read back.
bool CX11ClipboardBackend::TakeOwnership() {
  if (OwnsSelection()) return true;
  m_entries.clear();
  m_ownedSince = ServerTime();
  XSetSelectionOwner(m_display, m_selection, m_window, m_ownedSince);
  m_owner = XGetSelectionOwner(m_display, m_selection) == m_window;
  return m_owner;
}

bool CX11ClipboardBackend::Empty() {
  const CX11ErrorScope errors;
  if (!m_open || !TakeOwnership()) return false;
  // TakeOwnership clears the entries only on a fresh claim; this covers the case where we already
  // owned the selection.
  m_entries.clear();
  ++m_sequence;
  return true;
}

// A null pointer is accepted only with size 0, which stores an empty entry. Format 0 is refused
// because it marks the start and end in EnumFormats and "no format" in ServeRequest. If ownership
// was lost since Empty, it is claimed again and the earlier entries are gone.
bool CX11ClipboardBackend::SetData(std::uint32_t format, const void* data, std::uint64_t size) {
  const CX11ErrorScope errors;
  if (!m_open || format == 0 || (data == nullptr && size > 0) || !TakeOwnership()) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::vector<std::uint8_t> copy(bytes, bytes + size);
  auto it =
      std::find_if(m_entries.begin(), m_entries.end(), [&](const CEntry& e) { return e.format == format; });
  // Setting a format again replaces its bytes in place, so the order seen by EnumFormats does not
  // change.
  if (it != m_entries.end())
    it->data = std::move(copy);
  else
    m_entries.push_back({format, std::move(copy)});
  ++m_sequence;
  return true;
}

// Drops the cached formats, so the next query uses this list. An empty list goes back to asking
// the owner for TARGETS.
void CX11ClipboardBackend::SetAnnouncedTargets(std::vector<Atom> targets) {
  if (targets.size() > kMaxForeignTargets) targets.resize(kMaxForeignTargets);
  m_announced = std::move(targets);
  m_foreignRead = false;
}

// Maps one target name to a format number, without duplicates. UTF8_STRING and
// text/plain;charset=utf-8 together yield a single kText. Names that belong to the selection
// protocol itself are skipped, and others are registered so that FormatAtom can later find the way
// back to the atom.
void CX11ClipboardBackend::AddForeignTarget(const std::string& name) {
  std::uint32_t format = 0;
  if (name.empty()) return;
  if (name == kTextTargets[0] || name == kTextTargets[1]) {
    format = kText;
  } else if (name == "text/uri-list") {
    format = kFiles;
  } else if (name != "TARGETS" && name != "TIMESTAMP" && name != "MULTIPLE" && name != "SAVE_TARGETS" &&
             name != "DELETE" && name != "INCR") {
    format = RegisterFormat(name.c_str());
  }
  if (format != 0 && std::find(m_foreign.begin(), m_foreign.end(), format) == m_foreign.end())
    m_foreign.push_back(format);
}

const std::vector<std::uint32_t>& CX11ClipboardBackend::ForeignFormats() {
  if (m_foreignRead) return m_foreign;
  // Set before asking, so an owner that refuses or times out costs one wait and not one per query.
  // Open, Close and SetAnnouncedTargets reset it.
  m_foreignRead = true;
  m_foreign.clear();
  if (!m_announced.empty()) {
    for (const Atom atom : m_announced) AddForeignTarget(AtomName(m_display, atom));
    return m_foreign;
  }
  if (XGetSelectionOwner(m_display, m_selection) == None) return m_foreign;
  std::vector<std::uint8_t> bytes;
  Atom type = None;
  // Anything but a list of atoms is rejected, as its bytes would otherwise be read as atom
  // numbers.
  if (!Convert(Intern(m_display, "TARGETS"), bytes, &type) || type != XA_ATOM) return m_foreign;
  // 32-bit items arrive as longs.
  const std::size_t count = std::min(bytes.size() / sizeof(long), kMaxForeignTargets);
  for (std::size_t i = 0; i < count; ++i) {
    // Copied out because the byte vector holds no long objects. With 8-byte longs, 24 bytes give 3
    // atoms.
    long value = 0;
    std::memcpy(&value, bytes.data() + i * sizeof(long), sizeof value);
    AddForeignTarget(AtomName(m_display, static_cast<Atom>(value)));
  }
  return m_foreign;
}

bool CX11ClipboardBackend::IsFormatAvailable(std::uint32_t format) {
  const CX11ErrorScope errors;
  if (format == 0) return false;
  if (OwnsSelection())
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const CEntry& e) { return e.format == format; });
  const auto& formats = ForeignFormats();
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

// Walks the formats by value: 0 gives the first, each format gives the one after it, and the last
// gives 0. With formats A and B the calls 0, A, B return A, B, 0. An unknown value also ends the
// walk.
std::uint32_t CX11ClipboardBackend::EnumFormats(std::uint32_t after) {
  const CX11ErrorScope errors;
  if (!m_open) return 0;
  std::vector<std::uint32_t> formats;
  if (OwnsSelection()) {
    for (const CEntry& e : m_entries) formats.push_back(e.format);
  } else {
    formats = ForeignFormats();
  }
  auto it = formats.begin();
  if (after != 0) {
    it = std::find(formats.begin(), formats.end(), after);
    if (it != formats.end()) ++it;
  }
  return it == formats.end() ? 0 : *it;
}

// Our own data is returned as a copy without any X transfer. Foreign data is fetched anew on each
// call, so a call can block until the deadline. Null means absent, refused or invalid.
Core::IConstBuffer* CX11ClipboardBackend::GetData(std::uint32_t format) {
  const CX11ErrorScope errors;
  if (OwnsSelection()) {
    for (const CEntry& e : m_entries)
      if (e.format == format) return new CByteBuffer(e.data);
    return nullptr;
  }
  std::vector<std::uint8_t> bytes;
  // The first target that converts decides the result: if its bytes are not valid UTF-8, the
  // second one is not tried.
  if (format == kText) {
    for (const char* target : kTextTargets) {
      if (!Convert(Intern(m_display, target), bytes)) continue;
      const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (!Platform::IsValidUtf8(text)) return nullptr;
      return new CByteBuffer(TextFormatFromUtf8(text));
    }
    return nullptr;
  }
  if (format == kFiles) {
    std::vector<std::string> paths;
    if (!Convert(Intern(m_display, "text/uri-list"), bytes) ||
        !PathsFromUriList({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, paths))
      return nullptr;
    return new CByteBuffer(FileListFormatFromPaths(paths));
  }
  // A number without a registered name has no atom to ask for.
  const Atom atom = FormatAtom(format);
  if (atom == None || !Convert(atom, bytes)) return nullptr;
  return new CByteBuffer(std::move(bytes));
}

// Knows only names registered in this object, so the built-in text and file formats have no name
// here.
bool CX11ClipboardBackend::GetFormatName(std::uint32_t format, Core::CCharString& name) {
  for (const auto& [number, text] : m_registered) {
    if (number == format) {
      name = text.c_str();
      return true;
    }
  }
  return false;
}

// Registering a name again returns its old number. Entries are never removed, so the table size
// always yields an unused number. The table belongs to this object: two backends may give the same
// name different numbers.
std::uint32_t CX11ClipboardBackend::RegisterFormat(const char* name) {
  if (name == nullptr || *name == '\0') return 0;
  for (const auto& [number, text] : m_registered)
    if (text == name) return number;
  const std::uint32_t number = kFirstRegisteredFormat + static_cast<std::uint32_t>(m_registered.size());
  m_registered.emplace_back(number, name);
  return number;
}

Atom CX11ClipboardBackend::FormatAtom(std::uint32_t format) {
  Core::CCharString name;
  return GetFormatName(format, name) ? Intern(m_display, name.CStr()) : None;
}

// Useful for telling whether something changed, not how often: taking the selection ourselves also
// produces an XFixes notice, so one Empty can raise it more than once.
std::uint32_t CX11ClipboardBackend::GetSequenceNumber() {
  const CX11ErrorScope errors;
  // Owner changes already read from the connection count before the answer.
  XEvent event;
  if (m_fixesEventBase >= 0) {
    XFlush(m_display);
    while (XCheckTypedWindowEvent(m_display, m_window, m_fixesEventBase + XFixesSelectionNotify, &event))
      HandleEvent(event);
  }
  return m_sequence;
}

// Reading from another owner.

bool CX11ClipboardBackend::WaitForEvent(int type, XEvent& event, std::int64_t deadline) {
  // The check runs before the deadline test, so an event already queued is returned even when time
  // is up. Events of other types or windows remain queued for the main loop.
  const int fd = ConnectionNumber(m_display);
  XFlush(m_display);
  for (;;) {
    if (XCheckTypedWindowEvent(m_display, m_window, type, &event)) return true;
    const std::int64_t left = deadline - NowNs();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // Adding 1 rounds up, so that 0.4 ms left polls for 1 ms and does not spin with a zero
    // timeout. The 100 ms cap has the queue looked at again even if the socket stays quiet. The
    // result is ignored, as an interrupted poll simply goes round again.
    poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left / 1'000'000 + 1, 100)));
  }
}

// Appends to bytes and does not replace them, which lets ReadIncremental gather pieces and makes
// the cap apply to their sum. A missing property succeeds with type None and no bytes.
bool CX11ClipboardBackend::ReadProperty(std::vector<std::uint8_t>& bytes, Atom& type, bool& incremental) {
  CX11ErrorTrap trap(m_display);
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // The size first, so that nothing larger than the cap is ever fetched.
  if (XGetWindowProperty(m_display, m_window, m_property, 0, 0, False, AnyPropertyType, &type, &format,
                         &items, &after, &data) != Success)
    return false;
  if (data != nullptr) XFree(data);
  const Atom incr = Intern(m_display, "INCR");
  incremental = type == incr;
  // INCR announces a piecewise transfer. Deleting the property tells the owner to send the first
  // piece; the size it holds is not used.
  if (incremental) {
    // Deleted only while it still says INCR: an owner that answers an older deletion
    // may have put the first piece there already, and that piece is ours to read.
    XGetWindowProperty(m_display, m_window, m_property, 0, 1, True, incr, &type, &format, &items, &after,
                       &data);
    if (data != nullptr) XFree(data);
    return !trap.HadError();
  }
  // After the zero-length read, after holds the full size of the property. With a 64 MiB cap and
  // 60 MiB gathered, a 5 MiB piece is refused here before it is fetched.
  if (bytes.size() + after > m_maxBytes) {
    XDeleteProperty(m_display, m_window, m_property);
    return false;
  }
  // In pieces: the server answers a limited length at a time. The last read deletes it
  // in the same request, so that no next piece can be replaced unread.
  constexpr long kPieceLongs = 1 << 16;
  // Offsets and lengths count 32-bit units, so one step is 65536 * 4 = 262144 bytes. A property of
  // 600000 bytes takes three reads: 262144, 262144 and 75712. The server honours the delete flag
  // only on the read that leaves nothing behind.
  for (long offset = 0;; offset += kPieceLongs) {
    data = nullptr;
    if (XGetWindowProperty(m_display, m_window, m_property, offset, kPieceLongs, True, AnyPropertyType, &type,
                           &format, &items, &after, &data) != Success)
      return false;
    // Xlib hands 32-bit items as longs and 16-bit ones as shorts.
    const std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    if (data != nullptr) bytes.insert(bytes.end(), data, data + items * unit);
    if (data != nullptr) XFree(data);
    // The test for no items stops the loop when a read makes no progress.
    if (after == 0 || items == 0) break;
  }
  return !trap.HadError();
}

// Each new property value is one piece, and reading it deletes it, which asks the owner for the
// next. A zero-length piece marks the end.
bool CX11ClipboardBackend::ReadIncremental(std::vector<std::uint8_t>& bytes) {
  std::int64_t deadline = Deadline();
  XEvent event;
  while (WaitForEvent(PropertyNotify, event, deadline)) {
    // Our own deletions raise notices too, with state PropertyDelete; only new values carry data.
    if (event.xproperty.atom != m_property || event.xproperty.state != PropertyNewValue) continue;
    Atom type = None;
    bool incremental = false;
    const std::size_t before = bytes.size();
    if (!ReadProperty(bytes, type, incremental) || incremental) return false;
    // The notice of the INCR property itself, read late: nothing there yet.
    if (type == None) continue;
    if (bytes.size() == before) return true;
    // Renewed after each piece, so the timeout limits a standstill and not the whole transfer.
    deadline = Deadline();
  }
  return false;
}

bool CX11ClipboardBackend::Convert(Atom target, std::vector<std::uint8_t>& bytes, Atom* type) {
  bytes.clear();
  // Clears leftovers, so that what is read later comes from this request's answer.
  XDeleteProperty(m_display, m_window, m_property);
  XConvertSelection(m_display, m_selection, target, m_property, m_window, m_requestTime);
  XEvent event;
  const std::int64_t deadline = Deadline();
  bool answered = false;
  // Answers to requests given up earlier are passed over.
  while (!answered && WaitForEvent(SelectionNotify, event, deadline))
    answered = event.xselection.target == target &&
               (event.xselection.property == m_property || event.xselection.property == None);
  Atom got = None;
  bool incremental = false;
  // A property of None in the answer is the owner's refusal.
  bool ok = answered && event.xselection.property != None && ReadProperty(bytes, got, incremental);
  if (ok && incremental) ok = ReadIncremental(bytes);
  if (!ok) {
    bytes.clear();
    // An owner may still be writing pieces of what we gave up into the property: the
    // next request uses another.
    if (answered && event.xselection.property != None) {
      // Goes round the eight slots, 0 to 1 and finally 7 back to 0.
      m_nextProperty = (m_nextProperty + 1) % std::size(m_properties);
      m_property = m_properties[m_nextProperty];
    }
    return false;
  }
  if (type != nullptr) *type = got;
  return true;
}

// Serving other clients.

std::vector<Atom> CX11ClipboardBackend::OfferedTargets() {
  std::vector<Atom> targets{Intern(m_display, "TARGETS"), Intern(m_display, "TIMESTAMP")};
  const std::vector<Atom> data = GetDataTargets();
  targets.insert(targets.end(), data.begin(), data.end());
  return targets;
}

// One entry can yield several targets: text gives two and a file list one, so holding both
// announces three.
std::vector<Atom> CX11ClipboardBackend::GetDataTargets() {
  std::vector<Atom> targets;
  for (const CEntry& e : m_entries) {
    if (e.format == kText) {
      for (const char* name : kTextTargets) targets.push_back(Intern(m_display, name));
    } else if (e.format == kFiles) {
      targets.push_back(Intern(m_display, "text/uri-list"));
    } else if (const Atom atom = FormatAtom(e.format)) {
      // FormatAtom gives None, which is 0, for a number that was never registered; such an entry
      // is held but not offered.
      targets.push_back(atom);
    }
  }
  return targets;
}

// Converts stored data to what travels between clients: text to UTF-8, a file list to a URI list,
// and anything else unchanged. An absent format gives an empty block.
std::vector<std::uint8_t> CX11ClipboardBackend::WireData(std::uint32_t format, Atom target) {
  for (const CEntry& e : m_entries) {
    if (e.format != format) continue;
    if (format == kText) {
      const std::string text = Utf8FromTextFormat(e.data.data(), e.data.size());
      return {text.begin(), text.end()};
    }
    if (format == kFiles) {
      std::vector<std::string> paths;
      PathsFromFileListFormat(e.data.data(), e.data.size(), paths);
      const std::string list = UriListFromPaths(paths);
      return {list.begin(), list.end()};
    }
    (void)target;
    return e.data;
  }
  return {};
}

void CX11ClipboardBackend::ServeRequest(const XSelectionRequestEvent& request) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // None means refusal. It is replaced only in the branches that have provided the data, so every
  // other path refuses by default.
  reply.xselection.property = None;
  // Obsolete clients name no property: the target's name is used.
  const Atom property = request.property != None ? request.property : request.target;
  // The requestor's window may vanish at any moment; errors from writing to it end in this trap.
  CX11ErrorTrap trap(m_display);
  const std::string name = AtomName(m_display, request.target);
  // Stays 0 for an unknown target, which matches no entry because SetData refuses format 0.
  std::uint32_t format = 0;
  if (name == kTextTargets[0] || name == kTextTargets[1]) {
    format = kText;
  } else if (name == "text/uri-list") {
    format = kFiles;
  } else if (!name.empty()) {
    for (const auto& [number, text] : m_registered)
      if (text == name) format = number;
  }
  const bool held =
      std::any_of(m_entries.begin(), m_entries.end(), [&](const CEntry& e) { return e.format == format; });
  if (request.selection != m_selection || !OwnsSelection()) {
    // Not ours (any more): refused.
  } else if (name == "TARGETS") {
    const std::vector<Atom> targets = OfferedTargets();
    // Xlib expects items of format 32 as longs, whatever their size in memory.
    std::vector<long> items(targets.begin(), targets.end());
    XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
    reply.xselection.property = property;
  } else if (name == "TIMESTAMP") {
    const long time = static_cast<long>(m_ownedSince);
    XChangeProperty(m_display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
    reply.xselection.property = property;
  } else if (held &&
             StartOutgoing(request.requestor, property, request.target, WireData(format, request.target))) {
    reply.xselection.property = property;
  }
  // Sent after the property is written, since the requestor reads it on this notice. Refusals are
  // sent as well, so that the requestor need not wait in vain.
  XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
  XFlush(m_display);
}

bool CX11ClipboardBackend::StartOutgoing(Window requestor, Atom property, Atom type,
                                         std::vector<std::uint8_t> data) {
  // XMaxRequestSize counts 4-byte units, and 256 bytes are left for the request's own header. With
  // a maximum of 65535 units that is 65535 * 4 - 256 = 261884 bytes, just under the 256 KiB limit.
  const std::size_t chunk = std::min<std::size_t>(256 * 1024, XMaxRequestSize(m_display) * 4 - 256);
  if (data.size() <= chunk) {
    XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace, data.data(),
                    static_cast<int>(data.size()));
    return true;
  }
  // Large data goes in pieces: the requestor deletes the property for each next one.
  XSelectInput(m_display, requestor, PropertyChangeMask | StructureNotifyMask);
  // The mask above is selected before the INCR property appears, so the deletion that asks for the
  // first piece cannot be missed.
  const long size = static_cast<long>(data.size());
  XChangeProperty(m_display, requestor, property, Intern(m_display, "INCR"), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  m_outgoing.push_back({requestor, property, type, std::move(data), 0, NowNs()});
  return true;
}

void CX11ClipboardBackend::EndOutgoing(std::size_t index) {
  // Copied first, because the erase destroys the element. The mask on the window is withdrawn only
  // when no other transfer to the same requestor is left.
  const Window requestor = m_outgoing[index].requestor;
  m_outgoing.erase(m_outgoing.begin() + static_cast<std::ptrdiff_t>(index));
  for (const COutgoing& other : m_outgoing)
    if (other.requestor == requestor) return;
  // A window we also watch for its destruction keeps that mask.
  CX11ErrorTrap trap(m_display);
  const NativeWindowRecord* watched = FindNativeWindow(requestor);
  XSelectInput(m_display, requestor,
               watched != nullptr && !watched->ours ? StructureNotifyMask : NoEventMask);
}

void CX11ClipboardBackend::ContinueOutgoing(const XPropertyEvent& event) {
  for (std::size_t i = 0; i < m_outgoing.size(); ++i) {
    COutgoing& out = m_outgoing[i];
    if (out.requestor != event.window || out.property != event.atom || event.state != PropertyDelete)
      continue;
    const std::size_t chunk = std::min<std::size_t>(256 * 1024, XMaxRequestSize(m_display) * 4 - 256);
    // At a chunk of 261884 bytes, a block of 300000 goes out as 261884, then 38116, then 0. The
    // empty piece comes out of this subtraction once everything is sent.
    const std::size_t size = std::min(chunk, out.data.size() - out.sent);
    CX11ErrorTrap trap(m_display);
    XChangeProperty(m_display, out.requestor, out.property, out.type, 8, PropModeAppend,
                    out.data.data() + out.sent, static_cast<int>(size));
    out.sent += size;
    out.lastActivity = NowNs();
    // The zero-length piece ends the transfer.
    if (size == 0 || trap.HadError()) EndOutgoing(i);
    XFlush(m_display);
    // EndOutgoing may have erased the element that out refers to, so the loop must not go on. One
    // deletion asks for one piece anyway.
    return;
  }
}

// Runs when a new request comes in, not on a timer. Going backwards keeps the remaining indexes
// valid while entries are erased.
void CX11ClipboardBackend::DropStaleOutgoing() {
  const std::int64_t limit = NowNs() - static_cast<std::int64_t>(m_timeoutMs) * 1'000'000;
  for (std::size_t i = m_outgoing.size(); i-- > 0;)
    if (m_outgoing[i].lastActivity < limit) EndOutgoing(i);
}

bool CX11ClipboardBackend::HandleEvent(XEvent& event) {
  // Extension event numbers are assigned at run time, so this one cannot be a case label in the
  // switch.
  if (m_fixesEventBase >= 0 && event.type == m_fixesEventBase + XFixesSelectionNotify) {
    const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
    if (notify.window != m_window) return false;
    if (notify.selection == m_selection) ++m_sequence;
    return true;
  }
  switch (event.type) {
    case SelectionRequest:
      if (event.xselectionrequest.owner != m_window) return false;
      DropStaleOutgoing();
      ServeRequest(event.xselectionrequest);
      return true;
    case SelectionClear:
      if (event.xselectionclear.window != m_window) return false;
      // A notice read late, from before we took the selection back, changes nothing.
      if (event.xselectionclear.selection == m_selection &&
          XGetSelectionOwner(m_display, m_selection) != m_window) {
        m_owner = false;
        m_entries.clear();
      }
      return true;
    case PropertyNotify:
      // Notices about our own window matter only to WaitForEvent; those that reach the loop are
      // consumed here.
      if (event.xproperty.window == m_window) return true;
      for (const COutgoing& out : m_outgoing) {
        if (out.requestor == event.xproperty.window) {
          ContinueOutgoing(event.xproperty);
          return true;
        }
      }
      return false;
    case SelectionNotify:
      // An answer that arrives after Convert gave up is swallowed.
      return event.xselection.requestor == m_window;
    case DestroyNotify:
      // Erased directly and not through EndOutgoing, as there is no window left to reset a mask
      // on. The event is still reported as not taken, so other handlers see it.
      for (std::size_t i = m_outgoing.size(); i-- > 0;)
        if (m_outgoing[i].requestor == event.xdestroywindow.window) m_outgoing.erase(m_outgoing.begin() + i);
      return false;
    default:
      return false;
  }
}

void InstallX11Clipboard(Display* display) {
  // Takes any earlier backend out first, so CClipboard never points at one being destroyed. With a
  // null display nothing is installed afterwards.
  UninstallX11Clipboard();
  if (display == nullptr) return;
  g_installed = std::make_unique<CX11ClipboardBackend>(display);
  System::CClipboard::InstallBackend(g_installed.get());
}

void UninstallX11Clipboard() {
  if (!g_installed) return;
  // The pointer is withdrawn before the object is destroyed. CX11Display::Close calls this before
  // XCloseDisplay, while the destructor can still use the connection.
  System::CClipboard::InstallBackend(nullptr);
  g_installed.reset();
}

CX11ClipboardBackend* GetX11Clipboard() { return g_installed.get(); }

bool HandleX11ClipboardEvent(XEvent& event) { return g_installed && g_installed->HandleEvent(event); }

}  // namespace Wexel::GUI
