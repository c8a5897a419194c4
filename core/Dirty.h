// A change mark: one flag that says a value changed since its reader last looked.
#pragma once

#include <cstdint>

namespace Wexel::Core {

class IDirty {
 public:
  virtual bool IsDirty() const = 0;
  virtual void SetClean() = 0;
  virtual void SetDirty() = 0;
  virtual ~IDirty() = default;
};

class CDirty : public IDirty {
 public:
  explicit CDirty(bool dirty = false) noexcept : m_flag(dirty ? 1 : 0) {}
  CDirty(const CDirty& other) noexcept = default;
  CDirty& operator=(const CDirty& other) noexcept = default;

  bool IsDirty() const override { return m_flag != 0; }
  void SetClean() override { m_flag = 0; }
  void SetDirty() override { m_flag = 1; }

 private:
  std::uint8_t m_flag;
};

}  // namespace Wexel::Core
