/*
 * Keeps a native font in step with an editable description by rebuilding lazily: a change
 * notification only sets a dirty flag, and the next handle request does the work. One font class
 * builds and deletes its own native font, while the other borrows a counted one from a manager
 * keyed by description. The manager creates a missing entry through a temporary owning font and
 * drops the entry with its last reference. Its lock covers the map, not the fonts' own cached
 * handle and flags.
 */
#include "gui/graphics/text/Font.h"

#include <mutex>

#include "gui/graphics/surface/NativeBridge.h"

namespace Wexel::Graphics {

// ---- CFont ----

CFont::CFont() { m_description.GetChangeEvents().AddListener(m_changed); }

// Only the description is copied; the copy starts dirty with no handle, so two fonts never own the
// same native font.
CFont::CFont(const CFont& other) : IFont(), m_description(other.m_description) {
  m_description.GetChangeEvents().AddListener(m_changed);
}

CFont::CFont(const IFontDescription& description) : m_description(description) {
  m_description.GetChangeEvents().AddListener(m_changed);
}

CFont::CFont(NativeFont* handle) {
  SetHandle(handle);
  m_description.GetChangeEvents().AddListener(m_changed);
}

CFont::~CFont() {
  DeleteNativeObject(m_handle);
  m_description.GetChangeEvents().RemoveListener(&m_changed);
}

double CFont::GetHeight(NativeDC* dc) const { return GetNativeFontHeight(GetHandle(), dc); }

// Several changes between two calls cost one rebuild. The rebuild deletes the old native font, so
// a pointer fetched before a description change must not be kept past the next call.
NativeFont* CFont::GetHandle() const {
  if (m_dirty) {
    DeleteNativeObject(m_handle);
    m_handle = CreateNativeFont(m_description);
    m_dirty = false;
  }
  return m_handle;
}
// The cast selects the const overload; without it this would call itself forever.
NativeFont* CFont::GetHandle() { return static_cast<const CFont&>(*this).GetHandle(); }

void CFont::Assign(const CFont& other) { m_description.Assign(other.m_description); }
void CFont::Assign(const IFont& other) { m_description.Assign(other.GetDescription()); }

void CFont::SetHandle(NativeFont* handle) {
  DeleteNativeObject(m_handle);
  m_handle = handle;
  if (handle)
    DescribeNativeFont(handle, m_description);
  else
    m_description.Reset();
  // Must come last: filling or resetting the description can notify the listener, which would mark
  // the adopted handle for replacement.
  m_dirty = false;
}

NativeFont* CFont::DetachHandle() {
  NativeFont* handle = GetHandle();
  // Ownership has moved to the caller, so this font returns null until its description changes.
  m_handle = nullptr;
  m_dirty = false;
  return handle;
}

// ---- CSharedFont ----

CSharedFont::CSharedFont(CFontManager* manager) : m_manager(manager) {
  m_description.GetChangeEvents().AddListener(m_changed);
}

CSharedFont::CSharedFont(CFontManager* manager, const IFontDescription& description)
    : m_description(description), m_manager(manager) {
  m_description.GetChangeEvents().AddListener(m_changed);
}

CSharedFont::CSharedFont(const CSharedFont& other)
    : IFont(), m_description(other.m_description), m_manager(other.m_manager) {
  m_description.GetChangeEvents().AddListener(m_changed);
}

CSharedFont::~CSharedFont() {
  GiveBack();
  m_description.GetChangeEvents().RemoveListener(&m_changed);
}

void CSharedFont::GiveBack() const {
  if (!m_holds) return;
  m_manager->Release(m_acquired);
  m_holds = false;
  m_handle = nullptr;
}

NativeFont* CSharedFont::GetHandle() const {
  if (!m_dirty) return m_handle;
  // Goes first, while m_acquired still names the old entry. For a sole user going from size 11 to
  // 12, the size 11 entry is erased, then size 12 is acquired and recorded.
  GiveBack();
  m_handle = m_manager->Acquire(m_description);
  m_acquired.Assign(m_description);
  m_holds = true;
  m_dirty = false;
  return m_handle;
}
NativeFont* CSharedFont::GetHandle() { return static_cast<const CSharedFont&>(*this).GetHandle(); }

double CSharedFont::GetHeight(NativeDC* dc) const { return GetNativeFontHeight(GetHandle(), dc); }

void CSharedFont::Assign(const IFont& other) { m_description.Assign(other.GetDescription()); }
void CSharedFont::Assign(const IFontDescription& other) { m_description.Assign(other); }
void CSharedFont::Assign(const CSharedFont& other) { m_description.Assign(other.m_description); }

// ---- CFontManager ----

CFontManager::~CFontManager() {
  for (auto& entry : m_entries) entry.second->owns = false;
  for (auto& entry : m_entries) delete entry.second;
}

NativeFont* CFontManager::Acquire(const IFontDescription& description) {
  System::CLockScope scope(m_lock);
  CFontDescription key(description);
  auto it = m_entries.find(key);
  if (it != m_entries.end()) {
    AcquireSharedHandle(it->second);
    return static_cast<NativeFont*>(it->second->handle);
  }
  // Detaching leaves the temporary without a handle, so its destructor cannot delete the font
  // being stored. Holding the lock here stops two threads from creating the same entry twice.
  NativeFont* handle = CFont(description).DetachHandle();
  m_entries.emplace(
      key, NewSharedHandle(handle, [](void* h) { DeleteNativeObject(static_cast<NativeFont*>(h)); }));
  return handle;
}

void CFontManager::Release(const IFontDescription& description) {
  System::CLockScope scope(m_lock);
  auto it = m_entries.find(CFontDescription(description));
  if (it == m_entries.end()) return;
  CSharedHandle* record = it->second;
  // The count is read before the release, which may end the record. At 2 the entry stays for the
  // other user; at 1 it leaves the map first, so no later lookup finds it.
  if (record->count.load() == 1) m_entries.erase(it);
  ReleaseSharedHandle(record);
}

int CFontManager::GetShareCount(const IFontDescription& description) {
  System::CLockScope scope(m_lock);
  auto it = m_entries.find(CFontDescription(description));
  return it == m_entries.end() ? 0 : it->second->count.load();
}

std::size_t CFontManager::GetEntryCount() {
  System::CLockScope scope(m_lock);
  return m_entries.size();
}

CFontManager& GetFontManager() {
  static CFontManager manager;
  return manager;
}

namespace {

CSharedFont& UnresolvedDefaultFont() {
  // The initializer calls GetFontManager(), so the manager is constructed first and destroyed
  // last, and this font can still give back its reference at exit.
  static CSharedFont font = [] {
    CFontDescription d;
    d.SetFaceName("sans-serif");
    d.SetSize(11, kFontSizeCharacter);
    d.SetQuality(kFontQualityDefault);
    return CSharedFont(&GetFontManager(), d);
  }();
  return font;
}

CSharedFont& DefaultFont() {
  CSharedFont& font = UnresolvedDefaultFont();
  // Its entry keeps one reference for the whole process, so its native font never changes.
  static std::once_flag held;
  std::call_once(held, [&font] { font.GetHandle(); });
  return font;
}

}  // namespace

IFont& GetDefaultGUIFont() { return DefaultFont(); }
// Only the description: resolving the native font reads the font library's whole configuration,
// which a plug-in's editor made with its instance must not pay for before it is shown.
IFontDescription& GetDefaultGUIFontDescription() { return UnresolvedDefaultFont().GetDescription(); }

}  // namespace Wexel::Graphics
