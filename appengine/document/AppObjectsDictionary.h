// The dictionary of a skin model's objects by identifier: the data model's dynamic
// objects dictionary that reports an identifier registered twice.
#pragma once

#include "datamodel/DynamicObjectsDictionary.h"
#include "serialization/MessageLog.h"

namespace Wexel::AppEngine {

class IConstAppObjectsDictionary : public virtual Runtime::IConstDynamicObjectsDictionary {};

class IAppObjectsDictionary : public virtual IConstAppObjectsDictionary,
                              public virtual Runtime::IDynamicObjectsDictionary {
 public:
  // Returns the previous log; null silences the duplicate message.
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  virtual Core::IMessageLog* GetMessageLog() const = 0;
};

// Keys are flat texts compared byte for byte ("list[2].value" is one key).
class CAppObjectsDictionary : public Runtime::CDynamicObjectsDictionary,
                              public virtual IAppObjectsDictionary {
 public:
  explicit CAppObjectsDictionary(Core::IMessageLog* log = nullptr) noexcept : m_log(log) {}

  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
  Core::IMessageLog* GetMessageLog() const override { return m_log; }

  // A taken identifier is refused (an owned object destroyed at once) and, with a log,
  // reported as an error; the entry that was there stays.
  bool AddObject(const char* name, Runtime::IDynamicObject* object, int ownership) override;

 private:
  Core::IMessageLog* m_log;
};

}  // namespace Wexel::AppEngine
