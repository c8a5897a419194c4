#include "product/filter/variant/ProductVariant.h"

namespace SOLVARAVOCODER {

const ProductVariant& GetProductVariant() noexcept {
  // Identifiers are fixed for the life of the product: hosts store them.
#ifdef SOLVARAVOCODER_MONO_INPUT
  // {5E0B7C43-2F19-4A86-9D3E-7A41C2D86B15}
  static constexpr ProductVariant kVariant{
      "SOLVARA VOCODER LITO MonoIn",
      "SOLVARA VOCODER LITO MonoIn 4",
      "SVLm",
      {0x5E, 0x0B, 0x7C, 0x43, 0x2F, 0x19, 0x4A, 0x86, 0x9D, 0x3E, 0x7A, 0x41, 0xC2, 0xD8, 0x6B, 0x15},
      false};
#else
  // {C2A16E1D-984C-404B-A03A-C12BBB1C4C87}
  static constexpr ProductVariant kVariant{
      "SOLVARA VOCODER LITO",
      "SOLVARA VOCODER LITO 4",
      "SVoL",
      {0xC2, 0xA1, 0x6E, 0x1D, 0x98, 0x4C, 0x40, 0x4B, 0xA0, 0x3A, 0xC1, 0x2B, 0xBB, 0x1C, 0x4C, 0x87},
      true};
#endif
  return kVariant;
}

}  // namespace SOLVARAVOCODER
