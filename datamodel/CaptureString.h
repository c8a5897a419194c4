// Live texts. The held text belongs to the object and stays valid until the value changes.
#pragma once

#include "core/MTEventProvider.h"
#include "datamodel/CaptureObject.h"

namespace Wexel::DataModel::Objects {

using TCaptureStringBase = TCaptureObject<IConstStringInfo, CStringInfo, System::CMTEventProvider>;
using TSTCaptureStringBase = TCaptureObject<IConstStringInfo, CStringInfo, Core::CEventProvider>;

// Starts with the empty text.
class CMTCaptureString : public virtual TCaptureStringBase {
 public:
  explicit CMTCaptureString(Core::ILock* lock = nullptr) : TCaptureStringBase(lock) {}

  // Stores a different text and notifies; derived classes may store otherwise.
  virtual void StoreText(const char* text) { m_value.SetValue(text); }

 protected:
  void ApplyValue(const char* text) override;
};

// Starts with the given text (the empty text for null).
class CCaptureString : public virtual TSTCaptureStringBase {
 public:
  explicit CCaptureString(const char* text = nullptr);

  // Stores a different text without notifying.
  virtual void StoreText(const char* text) { m_value.StoreValue(text); }

 protected:
  void ApplyValue(const char* text) override;
};

}  // namespace Wexel::DataModel::Objects
