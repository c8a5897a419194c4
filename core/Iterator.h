// Iterators over the objects of a container, created by the container and owned
// (deleted) by the caller.
#pragma once

namespace Wexel::Containers {

// Current may be asked only while the iterator is not done.
template <class T>
class IConstIterator {
 public:
  virtual bool IsDone() const = 0;
  virtual void End() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual const T* Current() const = 0;
  virtual ~IConstIterator() = default;
};

// Adds writable access to the current object.
template <class T>
class IIterator : public virtual IConstIterator<T> {
 public:
  using IConstIterator<T>::Current;
  virtual T* Current() = 0;
};

// Also walks backwards: Last goes to the final object, Previous steps toward the first.
template <class T>
class I2WaysIterator : public virtual IIterator<T> {
 public:
  virtual void Last() = 0;
  virtual void Previous() = 0;
};

}  // namespace Wexel::Containers
