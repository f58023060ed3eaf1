// The library's two allocators besides the process heap: the general-purpose
// allocator (slot arrays, node blocks, library-owned buffers) and object
// allocation on top of it. Exhausted memory makes NewObject and NewArray
// throw std::bad_alloc; AllocateGeneral returns null.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace tk {

void* AllocateGeneral(std::size_t bytes) noexcept;
void FreeGeneral(void* memory) noexcept;

template <class T, class... Args>
T* NewObject(Args&&... args) {
  void* memory = AllocateGeneral(sizeof(T));
  if (memory == nullptr) throw std::bad_alloc();
  try {
    return new (memory) T(std::forward<Args>(args)...);
  } catch (...) {
    FreeGeneral(memory);
    throw;
  }
}

template <class T>
void DeleteObject(T* object) noexcept {
  if (object == nullptr) return;
  object->~T();
  FreeGeneral(object);
}

// Arrays of trivially constructible elements, value-initialised (zeroed).
template <class T>
T* NewArray(std::size_t count) {
  if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
  void* memory = AllocateGeneral(count * sizeof(T));
  if (memory == nullptr) throw std::bad_alloc();
  T* items = static_cast<T*>(memory);
  for (std::size_t i = 0; i < count; ++i) new (items + i) T();
  return items;
}

template <class T>
void DeleteArray(T* items) noexcept {
  FreeGeneral(items);
}

}  // namespace tk
