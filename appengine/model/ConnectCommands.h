// Connections made after the whole file is read: a waiting object and the identifier of
// the object it needs, looked up with the expected kind at the link step (reporting a
// missing object or one of the wrong kind) and handed to a member of the waiting object.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "appengine/model/ObjectLookup.h"

namespace Wexel::AppEngine {

// The member may take the interface const-qualified (TArg).
template <class TTarget, class I, class TArg = I*>
class TConnectCommand : public virtual Core::TIReturnCommand<bool> {
 public:
  using Member = void (TTarget::*)(TArg);
  TConnectCommand(const IAppObjectsDictionary& resolver, TTarget* target, Member member,
                  const char* identifier)
      : m_resolver(resolver),
        m_target(target),
        m_member(member),
        m_identifier(identifier ? identifier : "") {}
  bool Execute() override {
    I* found = FindObjectOrReport<I>(m_resolver, m_identifier.c_str(), true);
    if (!found || !m_target) return false;
    (m_target->*m_member)(found);
    return true;
  }

 private:
  const IAppObjectsDictionary& m_resolver;
  TTarget* m_target;
  Member m_member;
  std::string m_identifier;
};

template <class TTarget, class I, class TArg = I&>
class TConnectByRefCommand : public virtual Core::TIReturnCommand<bool> {
 public:
  using Member = void (TTarget::*)(TArg);
  TConnectByRefCommand(const IAppObjectsDictionary& resolver, TTarget* target, Member member,
                       const char* identifier)
      : m_resolver(resolver),
        m_target(target),
        m_member(member),
        m_identifier(identifier ? identifier : "") {}
  bool Execute() override {
    I* found = FindObjectOrReport<I>(m_resolver, m_identifier.c_str(), true);
    if (!found || !m_target) return false;
    (m_target->*m_member)(*found);
    return true;
  }

 private:
  const IAppObjectsDictionary& m_resolver;
  TTarget* m_target;
  Member m_member;
  std::string m_identifier;
};

// The member also gets a name: the given one, or the identifier without one. The
// member may take the object by reference or by pointer (TMember).
template <class TTarget, class I, class TMember = void (TTarget::*)(const char*, const I&)>
class TConnectByRefWithIdCommand : public virtual Core::TIReturnCommand<bool> {
 public:
  using Member = TMember;
  TConnectByRefWithIdCommand(const IAppObjectsDictionary& resolver, TTarget* target, Member member,
                             const char* identifier, const char* name = nullptr)
      : m_resolver(resolver), m_target(target), m_member(member), m_identifier(identifier ? identifier : "") {
    if (name) m_name = name;
  }
  bool Execute() override {
    I* found = FindObjectOrReport<I>(m_resolver, m_identifier.c_str(), true);
    if (!found || !m_target) return false;
    const char* name = m_name ? m_name->c_str() : m_identifier.c_str();
    if constexpr (std::is_invocable_v<Member, TTarget*, const char*, I&>) {
      (m_target->*m_member)(name, *found);
    } else {
      (m_target->*m_member)(name, found);
    }
    return true;
  }

 private:
  const IAppObjectsDictionary& m_resolver;
  TTarget* m_target;
  Member m_member;
  std::string m_identifier;
  std::optional<std::string> m_name;
};

}  // namespace Wexel::AppEngine
