// Script interfaces of the model proxies are registered natively or, where the script
// library is built without native calls (its options name "AS_MAX_PORTABILITY"),
// through generic wrappers. Both forms declare the same members with the same effects;
// the tests force the generic one to keep them equal.
#pragma once

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>

namespace Wexel::AppEngineAngelScript {

using AngelScript::asIScriptEngine;

// True when the library needs the generic form, or it is forced.
bool UsesGenericConvention() noexcept;
// For tests: registrations made afterwards use the generic form too.
void ForceGenericConvention(bool force) noexcept;

}  // namespace Wexel::AppEngineAngelScript

// A member function, by name or with its parameters and result.
#define WZ_METHOD(C, M)                                                                       \
  (::Wexel::AppEngineAngelScript::UsesGenericConvention() ? WRAP_MFN(C, M) : asMETHOD(C, M)), \
      (::Wexel::AppEngineAngelScript::UsesGenericConvention() ? AngelScript::asCALL_GENERIC   \
                                                              : AngelScript::asCALL_THISCALL)
#define WZ_METHOD_PR(C, M, P, R)                                                            \
  (::Wexel::AppEngineAngelScript::UsesGenericConvention() ? WRAP_MFN_PR(C, M, P, R)         \
                                                          : asMETHODPR(C, M, P, R)),        \
      (::Wexel::AppEngineAngelScript::UsesGenericConvention() ? AngelScript::asCALL_GENERIC \
                                                              : AngelScript::asCALL_THISCALL)
