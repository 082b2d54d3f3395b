// An allocator whose large arrays ask the kernel for huge pages: an array
// read at random across many megabytes then misses the TLB far less often.
// Below a huge page's size it is the plain heap.
#ifndef SETLIB_HUGE_PAGE_ALLOCATOR_H
#define SETLIB_HUGE_PAGE_ALLOCATOR_H

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace setlib {

template <class T>
struct huge_page_allocator {
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  huge_page_allocator() = default;
  template <class U>
  huge_page_allocator(const huge_page_allocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    void* p = nullptr;
    if (bytes < kHugePage) {
      p = std::malloc(bytes == 0 ? 1 : bytes);
    } else {
      const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
      p = std::aligned_alloc(kHugePage, rounded);
      if (p != nullptr) madvise(p, rounded, MADV_HUGEPAGE);
    }
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { std::free(p); }

  template <class U>
  bool operator==(const huge_page_allocator<U>&) const {
    return true;
  }
  template <class U>
  bool operator!=(const huge_page_allocator<U>&) const {
    return false;
  }
};

}  // namespace setlib

#endif
