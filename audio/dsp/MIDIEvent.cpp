#include "audio/dsp/MIDIEvent.h"

#include <algorithm>

namespace Wexel::Audio::MIDI {

CMIDIEvent::CMIDIEvent(const IConstMIDIEvent& other) noexcept {
  m_size = other.GetSize();
  m_time = other.GetTime();
  const std::uint8_t* data = other.GetData();
  if (!data) return;
  // A foreign event may hold fewer than four bytes: read no further than its size.
  const bool ours = dynamic_cast<const CMIDIEvent*>(&other) != nullptr;
  const int bytes = ours ? 4 : std::clamp(m_size, 0, 4);
  for (int i = 0; i < bytes; ++i) m_data[i] = data[i];
}

namespace {

// Stable merge sort. Runs of 8 are insertion-sorted, then runs are merged level by
// level. A merge goes through the fixed cache when the smaller run fits in it;
// otherwise it is split by binary search and rotation (as in a buffer-less merge)
// until the pieces fit. Ties never move an event of the right run in front of one
// of the left run, which keeps equal times in their input order.
constexpr std::int32_t kInsertionRun = 8;

inline bool Before(const CMIDIEvent& a, const CMIDIEvent& b) noexcept { return a.Time() < b.Time(); }

// Exchanges [first, middle) and [middle, last); elements move by assignment only.
void Rotate(CMIDIEvent* first, CMIDIEvent* middle, CMIDIEvent* last) noexcept {
  if (first == middle || middle == last) return;
  std::rotate(first, middle, last);
}

// First event in [first, last) that is not before key.
CMIDIEvent* LowerBound(CMIDIEvent* first, CMIDIEvent* last, const CMIDIEvent& key) noexcept {
  std::int32_t count = std::int32_t(last - first);
  while (count > 0) {
    const std::int32_t half = count / 2;
    if (Before(first[half], key)) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

// First event in [first, last) that key is before.
CMIDIEvent* UpperBound(CMIDIEvent* first, CMIDIEvent* last, const CMIDIEvent& key) noexcept {
  std::int32_t count = std::int32_t(last - first);
  while (count > 0) {
    const std::int32_t half = count / 2;
    if (!Before(key, first[half])) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

void InsertionSort(CMIDIEvent* first, CMIDIEvent* last) noexcept {
  for (CMIDIEvent* i = first + 1; i < last; ++i) {
    if (!Before(*i, i[-1])) continue;
    CMIDIEvent value(*i);
    CMIDIEvent* j = i;
    do {
      *j = j[-1];
      --j;
    } while (j > first && Before(value, j[-1]));
    *j = value;
  }
}

struct Cache {
  CMIDIEvent* events;
  std::int32_t size;
};

// Merges the sorted runs [first, middle) and [middle, last).
void Merge(CMIDIEvent* first, CMIDIEvent* middle, CMIDIEvent* last, const Cache& cache) noexcept {
  if (first == middle || middle == last) return;
  if (!Before(*middle, middle[-1])) return;  // already in order
  if (Before(last[-1], *first)) {            // the right run goes entirely first
    Rotate(first, middle, last);
    return;
  }
  const std::int32_t left = std::int32_t(middle - first);
  const std::int32_t right = std::int32_t(last - middle);
  if (left <= cache.size && left <= right) {
    // Left run into the cache, merge forwards.
    std::copy(first, middle, cache.events);
    const CMIDIEvent* a = cache.events;
    const CMIDIEvent* aEnd = cache.events + left;
    CMIDIEvent* b = middle;
    CMIDIEvent* out = first;
    while (a < aEnd && b < last) *out++ = Before(*b, *a) ? *b++ : *a++;
    while (a < aEnd) *out++ = *a++;
    return;
  }
  if (right <= cache.size) {
    // Right run into the cache, merge backwards.
    std::copy(middle, last, cache.events);
    const CMIDIEvent* b = cache.events + right;
    CMIDIEvent* a = middle;
    CMIDIEvent* out = last;
    while (a > first && b > cache.events) *--out = Before(b[-1], a[-1]) ? *--a : *--b;
    while (b > cache.events) *--out = *--b;
    return;
  }
  CMIDIEvent* firstCut;
  CMIDIEvent* secondCut;
  if (left > right) {
    firstCut = first + left / 2;
    secondCut = LowerBound(middle, last, *firstCut);
  } else {
    secondCut = middle + right / 2;
    firstCut = UpperBound(first, middle, *secondCut);
  }
  Rotate(firstCut, middle, secondCut);
  CMIDIEvent* newMiddle = firstCut + (secondCut - middle);
  Merge(first, firstCut, newMiddle, cache);
  Merge(newMiddle, secondCut, last, cache);
}

template <std::int32_t kCacheSize>
void SortWithCache(CMIDIEvent* events, std::int32_t count) noexcept {
  CMIDIEvent cacheEvents[kCacheSize];
  const Cache cache{cacheEvents, kCacheSize};
  for (std::int32_t start = 0; start < count; start += kInsertionRun)
    InsertionSort(events + start, events + std::min(start + kInsertionRun, count));
  for (std::int64_t width = kInsertionRun; width < count; width *= 2) {
    for (std::int64_t start = 0; start + width < count; start += 2 * width) {
      const std::int64_t end = std::min<std::int64_t>(start + 2 * width, count);
      Merge(events + start, events + start + width, events + end, cache);
    }
  }
}

}  // namespace

void SortMIDIEvents(CMIDIEvent* events, std::int32_t count) noexcept {
  if (!events || count < 2) return;
  if (count <= kInsertionRun) {  // one run: no cache needed
    InsertionSort(events, events + count);
    return;
  }
  // Small arrays use a small cache so that the common case keeps a small stack frame.
  if (count < 64)
    SortWithCache<64>(events, count);
  else if (count < 256)
    SortWithCache<256>(events, count);
  else
    SortWithCache<512>(events, count);
}

}  // namespace Wexel::Audio::MIDI
