// Mouse cursors as objects that widgets keep: each holder owns its object and hands
// out clones.
#pragma once

namespace Wexel::Graphics {

class ICursor {
 public:
  // The native cursor (an X cursor id); 0 for none.
  virtual unsigned long GetHandle() const = 0;
  // A new cursor of the same kind, owned by the caller.
  virtual ICursor* Clone() const = 0;
  virtual ~ICursor() = default;
};

}  // namespace Wexel::Graphics
