// The element and attribute names that the skin preprocessor reserves.
#pragma once

namespace Wexel::AppEngine::SkinKeywords {

inline constexpr const char kInclude[] = "INCLUDE";
inline constexpr const char kIncludeOnce[] = "INCLUDE_ONCE";
inline constexpr const char kDefine[] = "DEFINE";
inline constexpr const char kUndefine[] = "UNDEFINE";
inline constexpr const char kTemplate[] = "TEMPLATE";
inline constexpr const char kTemplateInnerContent[] = "TEMPLATE_INNER_CONTENT";
inline constexpr const char kVariable[] = "VARIABLE";
inline constexpr const char kLocalVariable[] = "LOCAL_VARIABLE";
inline constexpr const char kRepeat[] = "REPEAT";

inline constexpr const char kId[] = "id";
inline constexpr const char kValue[] = "value";
inline constexpr const char kIndexName[] = "index_name";
inline constexpr const char kFormula[] = "formula";
inline constexpr const char kScript[] = "script";
inline constexpr const char kOverride[] = "override";
inline constexpr const char kBaseType[] = "base_type";

}  // namespace Wexel::AppEngine::SkinKeywords
