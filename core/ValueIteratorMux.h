// Iterators that join the values of other iterators, which they own.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "core/ValueIterator.h"

namespace Wexel::Containers {

// The values of A, then those of B.
template <class V>
class TConstValueIteratorMux : public IConstValueIterator<V> {
 public:
  // Takes both over; neither may be null.
  TConstValueIteratorMux(IConstValueIterator<V>* first, IConstValueIterator<V>* second)
      : m_first(first), m_second(second), m_current(first) {}

  bool IsDone() const override { return m_current->IsDone(); }
  void End() override {
    m_first->End();
    m_second->End();
  }
  void First() override {
    m_first->First();
    m_current = m_first.get();
    if (m_first->IsDone()) {
      m_second->First();
      m_current = m_second.get();
    }
  }
  void Next() override {
    m_current->Next();
    if (m_current == m_first.get() && m_first->IsDone()) {
      m_second->First();
      m_current = m_second.get();
    }
  }
  V Current() const override { return m_current->Current(); }

 private:
  std::unique_ptr<IConstValueIterator<V>> m_first;
  std::unique_ptr<IConstValueIterator<V>> m_second;
  IConstValueIterator<V>* m_current;
};

// The values of a list of iterators, one after the other; members without values are
// skipped.
template <class V>
class TConstValueIteratorStdMux : public IConstValueIterator<V> {
 public:
  TConstValueIteratorStdMux() = default;
  // Takes member over (null is ignored).
  void Add(IConstValueIterator<V>* member) {
    if (member) m_members.emplace_back(member);
    m_position = m_members.size();
  }

  bool IsDone() const override { return m_position >= m_members.size() || m_members[m_position]->IsDone(); }
  void End() override {
    for (auto& m : m_members) m->End();
    m_position = m_members.size();
  }
  void First() override {
    m_position = 0;
    if (m_members.empty()) return;
    m_members[0]->First();
    SkipDone();
  }
  void Next() override {
    if (m_position >= m_members.size()) return;
    m_members[m_position]->Next();
    SkipDone();
  }
  V Current() const override { return m_members[m_position]->Current(); }

 private:
  void SkipDone() {
    while (m_position < m_members.size() && m_members[m_position]->IsDone()) {
      if (++m_position < m_members.size()) m_members[m_position]->First();
    }
  }

  std::vector<std::unique_ptr<IConstValueIterator<V>>> m_members;
  std::size_t m_position = 0;
};

}  // namespace Wexel::Containers
