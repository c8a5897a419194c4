// Abbreviations that ShortenString tries before it drops characters.
#pragma once

#include "core/CharString.h"

#include <boost/unordered_map.hpp>

namespace Wexel::Core {

// Text -> shorter text, applied in sorted order of the texts while a name is too long.
class CAbbreviationTable : public boost::unordered_map<CCharString, CCharString, CCharStringHash> {
 public:
  using boost::unordered_map<CCharString, CCharString, CCharStringHash>::unordered_map;
};

}  // namespace Wexel::Core
