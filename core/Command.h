// Commands: callbacks that wrap an object and one of its member functions.
#pragma once

#include <type_traits>
#include <utility>

namespace Wexel::Core {

class ICommand {
 public:
  virtual void Execute() = 0;
  virtual ~ICommand() = default;
};

template <class R>
class TIReturnCommand {
 public:
  virtual R Execute() = 0;
  virtual ~TIReturnCommand() = default;
};

template <class A>
class TIArgCommand {
 public:
  using ArgumentType = A;
  virtual void Execute(A argument) = 0;
  virtual ~TIArgCommand() = default;
};

template <class R, class A>
class TIArgReturnCommand {
 public:
  using ArgumentType = A;
  virtual R Execute(A argument) = 0;
  virtual ~TIArgReturnCommand() = default;
};

// The command templates hold their target (not owned) and a member function of
// it. A command never checks its target: the target must outlive the command.

template <class T>
class TCommand : public virtual ICommand {
 public:
  using Member = void (T::*)();
  TCommand(T* object, Member member) noexcept : m_object(object), m_member(member) {}
  void Execute() override { (m_object->*m_member)(); }

 private:
  T* m_object;
  Member m_member;
};

template <class T>
class TConstCommand : public virtual ICommand {
 public:
  using Member = void (T::*)() const;
  TConstCommand(const T* object, Member member) noexcept : m_object(object), m_member(member) {}
  void Execute() override { (m_object->*m_member)(); }

 private:
  const T* m_object;
  Member m_member;
};

template <class T, class R>
class TReturnCommand : public virtual TIReturnCommand<R> {
 public:
  using Member = R (T::*)();
  TReturnCommand(T* object, Member member) noexcept : m_object(object), m_member(member) {}
  R Execute() override { return (m_object->*m_member)(); }

 private:
  T* m_object;
  Member m_member;
};

template <class T, class A>
class TArgCommand : public virtual TIArgCommand<A> {
 public:
  using Member = void (T::*)(A);
  TArgCommand(T* object, Member member) noexcept : m_object(object), m_member(member) {}
  void Execute(A argument) override { (m_object->*m_member)(std::forward<A>(argument)); }

 private:
  T* m_object;
  Member m_member;
};

template <class T, class A>
class TConstArgCommand : public virtual TIArgCommand<A> {
 public:
  using Member = void (T::*)(A) const;
  TConstArgCommand(const T* object, Member member) noexcept : m_object(object), m_member(member) {}
  void Execute(A argument) override { (m_object->*m_member)(std::forward<A>(argument)); }

 private:
  const T* m_object;
  Member m_member;
};

template <class T, class R, class A>
class TArgReturnCommand : public virtual TIArgReturnCommand<R, A> {
 public:
  using Member = R (T::*)(A);
  TArgReturnCommand(T* object, Member member) noexcept : m_object(object), m_member(member) {}
  R Execute(A argument) override { return (m_object->*m_member)(std::forward<A>(argument)); }

 private:
  T* m_object;
  Member m_member;
};

// A plain command that runs an argument command with a stored argument. It owns
// the argument command. For a pointer argument, an ownership flag of 1 makes the
// wrapper delete the argument with itself.
template <class TArgCmd>
class TArgCommandWrapper : public virtual ICommand {
 public:
  using ArgumentType = typename TArgCmd::ArgumentType;
  using StoredType = std::remove_cvref_t<ArgumentType>;

  TArgCommandWrapper(TArgCmd* command, StoredType argument, int ownership = 0)
      : m_command(command), m_argument(std::move(argument)), m_ownership(ownership) {}
  TArgCommandWrapper(const TArgCommandWrapper&) = delete;
  TArgCommandWrapper& operator=(const TArgCommandWrapper&) = delete;
  ~TArgCommandWrapper() override {
    if constexpr (std::is_pointer_v<StoredType>) {
      if (m_ownership == 1) delete m_argument;
    }
    delete m_command;
  }

  void Execute() override { m_command->Execute(static_cast<ArgumentType>(m_argument)); }

  const StoredType& GetArgument() const noexcept { return m_argument; }

 private:
  TArgCmd* m_command;
  StoredType m_argument;
  int m_ownership;
};

}  // namespace Wexel::Core
