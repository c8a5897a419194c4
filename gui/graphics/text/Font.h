// Fonts: a description (face, pixel size and its reading, quality, weight, style) plus a
// native font made from it when first needed. CFont owns its native font; CSharedFont
// borrows one from the process-wide CFontManager, which keeps one per description.
#pragma once

#include <boost/unordered_map.hpp>

#include <cstdint>
#include <string>

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "gui/graphics/surface/NativeObjects.h"
#include "gui/graphics/surface/SharedHandle.h"

namespace Wexel::Graphics {

enum EFontSizeMode { kFontSizeCell = 0, kFontSizeCharacter = 1 };
enum EFontQuality {
  kFontQualityDefault = 0,
  kFontQualityAntiAlias = 1,
  kFontQualityClearType = 2,
  kFontQualityNoAntiAlias = 3,
};

// Setters store and notify only when the value differs.
class IFontDescription {
 public:
  virtual void SetFaceName(const char* name) = 0;
  // Never null.
  virtual const char* GetFaceName() const = 0;
  virtual void SetSize(int size, int sizeMode) = 0;
  virtual int GetSize() const = 0;
  virtual int GetSizeMode() const = 0;
  virtual void SetQuality(int quality) = 0;
  virtual int GetQuality() const = 0;
  virtual void SetWeight(int weight) = 0;
  virtual int GetWeight() const = 0;
  virtual void SetItalic(bool italic) = 0;
  virtual bool IsItalic() const = 0;
  virtual void SetUnderline(bool underline) = 0;
  virtual bool IsUnderline() const = 0;
  virtual void SetStrikeOut(bool strikeOut) = 0;
  virtual bool IsStrikeOut() const = 0;
  virtual ~IFontDescription() = default;
};

class CFontDescription : public virtual IFontDescription {
 public:
  CFontDescription() = default;
  // Fields only; listeners stay with the original.
  CFontDescription(const CFontDescription& other);
  explicit CFontDescription(const IFontDescription& other);
  CFontDescription& operator=(const CFontDescription&) = delete;

  void SetFaceName(const char* name) override;
  const char* GetFaceName() const override { return m_faceName.c_str(); }
  void SetSize(int size, int sizeMode) override;
  int GetSize() const override { return m_size; }
  int GetSizeMode() const override { return m_sizeMode; }
  void SetQuality(int quality) override;
  int GetQuality() const override { return m_quality; }
  void SetWeight(int weight) override;
  int GetWeight() const override { return m_weight; }
  void SetItalic(bool italic) override;
  bool IsItalic() const override { return m_italic; }
  void SetUnderline(bool underline) override;
  bool IsUnderline() const override { return m_underline; }
  void SetStrikeOut(bool strikeOut) override;
  bool IsStrikeOut() const override { return m_strikeOut; }

  // Copy every field and notify once, unless the two are already equal.
  virtual void Assign(const CFontDescription& other);
  virtual void Assign(const IFontDescription& other);
  void Reset();
  Core::IEventProvider& GetChangeEvents() noexcept { return m_changeEvents; }

  static bool Equals(const IFontDescription& a, const IFontDescription& b);
  // 64-bit FNV-1a over the face name's bytes.
  static std::uint64_t HashFaceName(const IFontDescription& d);

 private:
  template <class T>
  void Store(T& field, const T& value) {
    if (field == value) return;
    field = value;
    m_changeEvents.Notify();
  }

  std::string m_faceName;
  int m_size = 0;
  int m_quality = kFontQualityAntiAlias;
  int m_weight = 400;
  bool m_italic = false;
  bool m_underline = false;
  bool m_strikeOut = false;
  int m_sizeMode = kFontSizeCharacter;
  Core::CEventProvider m_changeEvents;
};

class IFont {
 public:
  virtual const IFontDescription& GetDescription() const = 0;
  // Changing the description through it changes the font.
  virtual IFontDescription& GetDescription() = 0;
  // Character height in pixels (0 without a native font); dc may be null.
  virtual double GetHeight(NativeDC* dc) const = 0;
  // Same class, copied description, no native font yet; owned by the caller.
  virtual IFont* Clone() const = 0;
  virtual NativeFont* GetHandle() const = 0;
  virtual NativeFont* GetHandle() = 0;
  virtual ~IFont() = default;
};

class CFont : public virtual IFont {
 public:
  CFont();
  CFont(const CFont& other);
  explicit CFont(const IFontDescription& description);
  // Adopts the handle: clean, description read from it.
  explicit CFont(NativeFont* handle);
  CFont& operator=(const CFont&) = delete;
  ~CFont() override;

  const IFontDescription& GetDescription() const override { return m_description; }
  IFontDescription& GetDescription() override { return m_description; }
  double GetHeight(NativeDC* dc) const override;
  IFont* Clone() const override { return new CFont(*this); }
  NativeFont* GetHandle() const override;
  NativeFont* GetHandle() override;

  virtual void Assign(const CFont& other);
  virtual void Assign(const IFont& other);
  // Deletes the current native font and adopts handle; the font is clean afterwards.
  virtual void SetHandle(NativeFont* handle);
  // The native font (made when dirty), now owned by the caller.
  virtual NativeFont* DetachHandle();

 private:
  void OnDescriptionChanged() { m_dirty = true; }

  mutable NativeFont* m_handle = nullptr;
  mutable bool m_dirty = true;
  Core::TCommand<CFont> m_changed{this, &CFont::OnDescriptionChanged};
  CFontDescription m_description;
};

class CFontManager;

class CSharedFont : public virtual IFont {
 public:
  explicit CSharedFont(CFontManager* manager);
  CSharedFont(CFontManager* manager, const IFontDescription& description);
  CSharedFont(const CSharedFont& other);
  CSharedFont& operator=(const CSharedFont&) = delete;
  ~CSharedFont() override;

  const IFontDescription& GetDescription() const override { return m_description; }
  IFontDescription& GetDescription() override { return m_description; }
  double GetHeight(NativeDC* dc) const override;
  IFont* Clone() const override { return new CSharedFont(*this); }
  NativeFont* GetHandle() const override;
  NativeFont* GetHandle() override;

  virtual void Assign(const IFont& other);
  virtual void Assign(const IFontDescription& other);
  virtual void Assign(const CSharedFont& other);

 private:
  void OnDescriptionChanged() { m_dirty = true; }
  void GiveBack() const;

  CFontDescription m_description;
  CFontManager* m_manager;
  mutable NativeFont* m_handle = nullptr;
  // The description the reference was acquired with: it goes back to that entry even
  // when the description changed since.
  mutable CFontDescription m_acquired;
  mutable bool m_holds = false;
  mutable bool m_dirty = true;
  Core::TCommand<CSharedFont> m_changed{this, &CSharedFont::OnDescriptionChanged};
};

// One native font per distinct description, counted by its users.
class CFontManager {
 public:
  CFontManager() = default;
  CFontManager(const CFontManager&) = delete;
  CFontManager& operator=(const CFontManager&) = delete;
  // Remaining entries are discarded without deleting their native fonts.
  virtual ~CFontManager();
  virtual NativeFont* Acquire(const IFontDescription& description);
  virtual void Release(const IFontDescription& description);

  // Test view: the count of the entry for the description, 0 when there is none.
  int GetShareCount(const IFontDescription& description);
  std::size_t GetEntryCount();

 private:
  struct Hash {
    std::size_t operator()(const CFontDescription& d) const noexcept {
      return std::size_t(CFontDescription::HashFaceName(d));
    }
  };
  struct Equal {
    bool operator()(const CFontDescription& a, const CFontDescription& b) const noexcept {
      return CFontDescription::Equals(a, b);
    }
  };
  System::CCriticalSection m_lock;
  boost::unordered_map<CFontDescription, CSharedHandle*, Hash, Equal> m_entries;
};

CFontManager& GetFontManager();
// The process-wide default font: "sans-serif", 11 pixels, character height, quality 0.
IFont& GetDefaultGUIFont();
IFontDescription& GetDefaultGUIFontDescription();

}  // namespace Wexel::Graphics
