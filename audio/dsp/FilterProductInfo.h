// The product description of a filter or plug-in: maker, name, display name,
// version, copyright, comment and a category code, as an observable description.
#pragma once

#include <cstdint>

#include "core/CharString.h"
#include "datamodel/ObjectInfo.h"
#include "datamodel/ProductInfo.h"

namespace Wexel::Audio::DSP {

// Category codes.
enum EFilterCategory : std::int32_t {
  kCategoryEffect = 0,
  kCategoryInstrument = 1,
  kCategoryGenerator = 2,
  kCategoryAnalyzer = 3,
  kCategoryDynamics = 4,
  kCategoryEqualizer = 5,
  kCategoryFilter = 6,
  kCategoryDistortion = 7,
  kCategoryDelay = 8,
  kCategoryReverb = 9,
  kCategoryModulation = 10,
  kCategoryGenerator2 = 12,
  kCategoryUnspecified = 13,   // a filter without a better answer
  kCategoryUnclassified = 14,  // the plug-in's own product info
};

class IConstFilterProductInfo : public virtual DataModel::Objects::IConstProductInfo {
 public:
  virtual std::int32_t GetCategory() const = 0;
};

// Every text reads as "" rather than null when unset. The setters notify the change
// events only on a real change.
class CFilterProductInfo : public DataModel::CObjectInfo, public virtual IConstFilterProductInfo {
 public:
  CFilterProductInfo(const char* maker = nullptr, const char* name = nullptr, const char* version = nullptr,
                     const char* copyright = nullptr, const char* comment = nullptr,
                     std::int32_t category = kCategoryUnspecified, const char* displayName = nullptr);
  explicit CFilterProductInfo(const IConstFilterProductInfo& other);
  CFilterProductInfo(const CFilterProductInfo& other)
      : CFilterProductInfo(static_cast<const IConstFilterProductInfo&>(other)) {}
  CFilterProductInfo& operator=(const CFilterProductInfo&) = delete;

  const char* GetManufacturer() const override { return m_maker.CStr(); }
  // The display name, or the object name when it is empty.
  const char* GetDisplayName() const override;
  const char* GetVersion() const override { return m_version.CStr(); }
  const char* GetCopyright() const override { return m_copyright.CStr(); }
  std::int32_t GetCategory() const override { return m_category; }

  void SetManufacturer(const char* maker);
  void SetVersion(const char* version);
  void SetCopyright(const char* copyright);
  void SetCategory(std::int32_t category);

  // Description without notifying; then each differing text and the category with one
  // notification each; then one notification in any case. The other's display name is
  // read through GetDisplayName, so an empty one arrives as its object name.
  using CObjectInfo::Assign;
  void Assign(const IConstFilterProductInfo& other);
  void Assign(const CFilterProductInfo& other) { Assign(static_cast<const IConstFilterProductInfo&>(other)); }

 private:
  // True (and stored) when the text differs.
  static bool Store(Core::CCharString& field, const char* text);

  Core::CCharString m_maker;
  Core::CCharString m_displayName;
  Core::CCharString m_version;
  Core::CCharString m_copyright;
  std::int32_t m_category;
};

// The VST3 sub-category text of a category code ("Fx" for codes without their own).
const char* FilterCategoryToVST3Text(std::int32_t category) noexcept;
// The category code of a hosted VST3 plug-in's category text.
std::int32_t FilterCategoryFromVST3Text(const char* text) noexcept;

}  // namespace Wexel::Audio::DSP
