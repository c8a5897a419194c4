// Forward iterators over the values of a standard container or hash map.
#pragma once

#include <iterator>
#include <optional>

#include "core/CharString.h"

namespace Wexel::Containers {

// Created by a container and owned (deleted) by the caller.
template <class V>
class IConstValueIterator {
 public:
  virtual bool IsDone() const = 0;
  virtual void End() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual V Current() const = 0;
  virtual ~IConstValueIterator() = default;
};

namespace Detail {
inline const char* AsText(const char* text) noexcept { return text ? text : ""; }
inline const char* AsText(const Core::TNCDynamicVector<char>& text) noexcept { return text.CStr(); }
}  // namespace Detail

// Access policies: what Current returns for an entry.
template <class V>
struct TStdValueAccess {  // the element itself
  template <class It>
  static V Get(const It& it) {
    return *it;
  }
};
template <class V>
struct TStdPairFirstValueAccess {  // the key of a map entry
  template <class It>
  static V Get(const It& it) {
    return it->first;
  }
};
struct CFirstAdapt {  // the key of a map entry, as text
  template <class It>
  static const char* Get(const It& it) {
    return Detail::AsText(it->first);
  }
};
struct CSecondAdapt {  // the mapped value of a map entry, as text
  template <class It>
  static const char* Get(const It& it) {
    return Detail::AsText(it->second);
  }
};

// Walks a borrowed container; the container must outlive the iterator and stay
// unchanged while it is used.
template <class V, class Container, class Access = TStdValueAccess<V>>
class TStdConstValueIterator : public IConstValueIterator<V> {
 public:
  explicit TStdConstValueIterator(const Container& container) noexcept : m_container(&container) {}

  bool IsDone() const override { return !m_position.has_value(); }
  void End() override { m_position.reset(); }
  void First() override {
    if (m_container->begin() == m_container->end()) {
      m_position.reset();
    } else {
      m_position = m_container->begin();
    }
  }
  void Next() override {
    if (!m_position) return;
    ++*m_position;
    if (*m_position == m_container->end()) m_position.reset();
  }
  V Current() const override { return Access::Get(*m_position); }

 private:
  const Container* m_container;
  std::optional<typename Container::const_iterator> m_position;
};

}  // namespace Wexel::Containers
