/*
 * Reads the stored number of the constant classes, with a fallback chosen by the stream's mode.
 */
#include "math/Constant.h"

namespace Wexel::Math {

bool ReadConstantValue(const IReadDataStream& stream, double& value) {
  // A local target, so a failed read cannot disturb the caller's value.
  double read = 0;
  if (stream.ReadDouble("value", read)) {
    value = read;
    return true;
  }
  if (stream.GetStreamFlag()) return true;
  value = 0;
  return false;
}

}  // namespace Wexel::Math
